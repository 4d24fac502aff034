#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Whether a press is the next click of a multiple click that began on this control.
    JUCE counts the clicks of a multiple click by where and when the button went down,
    whatever lay beneath: a press it counts as a second click may follow a first click
    on another component, and then it is this control's first press after all. */
class OwnPressRepeats
{
public:
    /** Call for every press of the control, in order. */
    bool operator() (const juce::MouseEvent&) noexcept;

private:
    int clicksOfLastPress = 0;
    juce::Time timeOfLastPress;
};

/** The presses of a double click on a control whose double click resets what its presses
    set (such as a slider), so that the whole double click is one undo step.

    JUCE delivers a double click as a press, its release, a second press, its release and
    then the double click. The first press sets a value and records an undo step as any
    press does. A press that JUCE counts as the next click after this control's own press
    is held back: it sets nothing and records nothing, unless JUCE stops counting it as a
    click (it moves a few pixels or stays down too long), when it becomes a press of its
    own after all. The double click's reset then belongs to the step of the press before
    it: while the control resets, resetJoinsPressStep tells its owner so, and the owner
    writes the reset within that step instead of recording another.

    The control hands its mouseDown, mouseDrag and mouseUp to this, which makes the
    control's press through the function given at construction, and brackets its reset
    with a ScopedReset; whoever records the undo step of a press (the owner, or the
    control's own drag gesture) calls pressRecordedStep. Message thread.
*/
class DoubleClickPresses
{
public:
    using MakePress = std::function<void (const juce::MouseEvent&)>;

    explicit DoubleClickPresses (MakePress);

    /** Makes the press unless it is held back. */
    void mouseDown (const juce::MouseEvent&);
    /** False while the press is held back: the control ignores the drag. A held press
        that JUCE now counts as a drag is made first. */
    bool mouseDrag (const juce::MouseEvent&);
    /** False when the release ends a press that was held back throughout: the control has
        nothing to release. A held press that stayed down too long for a double click is
        made now, to be released as any click. */
    bool mouseUp (const juce::MouseEvent&);

    /** The press in progress (or the last one made) recorded an undo step. */
    void pressRecordedStep() noexcept { stepRecorded = true; }

    /** While the control resets: true when the double click followed the release of the
        control's own press and that press recorded an undo step, which holds the values
        from before the double click. The reset is then written within that step. */
    bool resetJoinsPressStep() const noexcept { return joining; }

    /** Brackets the control's double-click reset. */
    class ScopedReset
    {
    public:
        explicit ScopedReset (DoubleClickPresses&) noexcept;
        ~ScopedReset();

    private:
        DoubleClickPresses& presses;

        JUCE_DECLARE_NON_COPYABLE (ScopedReset)
    };

private:
    void makePressNow (const juce::MouseEvent&);

    const MakePress makePress;
    OwnPressRepeats repeatsOwnPress;
    bool held = false, releasedBeforeDoubleClick = false, stepRecorded = false, joining = false;

    JUCE_DECLARE_NON_COPYABLE (DoubleClickPresses)
};
