// Which presses of a control's double click are made and which are held back, as JUCE
// delivers the mouse: a press, its release, a press JUCE counts as the second click, its
// release and then the double click itself; presses that turn into drags or stay down too
// long, presses that JUCE counts as second clicks after a first click elsewhere, and a
// release that an owner hands the control to end a press.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/DoubleClickPresses.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pulsotrope::testing;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

/** A control whose press writes a value and whose owner records an undo step for it. */
struct Control
{
    juce::Component component;
    std::vector<float> pressesMadeAt;
    bool recordsSteps = true;
    // Logs where each press was made. Unless recordsSteps is off, it also reports back that a step
    // was recorded, which is what later lets a double-click reset join that step.
    DoubleClickPresses presses { [this] (const juce::MouseEvent& e)
                                 {
                                     pressesMadeAt.push_back (e.position.x);

                                     if (recordsSteps)
                                         presses.pressRecordedStep();
                                 } };
    // One entry per mouseDrag, mouseUp or double-click reset, in the order they happen.
    std::vector<bool> dragsPassed, releasesPassed;
    std::vector<bool> resetsJoined;
};

/** A mouse event as JUCE makes it: `dragged` once the press moved a few pixels or stayed
    down too long for a double click (JUCE then counts it as a single click). */
juce::MouseEvent eventAt (juce::Component& c, float x, int clicks, bool dragged, float pressedAtX, juce::Time time)
{
    // The mouse-down position is the last press's x, and the event time doubles as the mouse-down
    // time. Only atMs, clicks and dragged distinguish one step from another.
    return { juce::Desktop::getInstance().getMainMouseSource(), { x, 5.0f }, leftButton,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, time, { pressedAtX, 5.0f }, time, clicks, dragged };
}

struct Step
{
    enum Kind
    {
        press,
        drag,
        release,
        doubleClick
    } kind;
    float x;
    int clicks;
    // Set as JUCE would for a press that moved or stayed down too long; in that case JUCE also
    // drops the click count to 1.
    bool dragged;
    /** Milliseconds after the sequence began. */
    int atMs;
};

struct Case
{
    const char* what;
    std::vector<Step> steps;
    std::vector<float> expectedPressesAt;
    std::vector<bool> expectedDrags, expectedReleases, expectedResetJoins;
    // When false, a press records no step, so a later reset has none to join.
    bool recordsSteps = true;
};

void run (Control& control, const std::vector<Step>& steps)
{
    const auto start = juce::Time::getCurrentTime();
    // Drags and releases report the latest press's x as their mouse-down position, as JUCE does.
    float pressedAt = 0.0f;

    for (const auto& step : steps)
    {
        const auto time = start + juce::RelativeTime::milliseconds (step.atMs);

        if (step.kind == Step::press)
            pressedAt = step.x;

        const auto e = eventAt (control.component, step.x, step.clicks, step.dragged, pressedAt, time);

        switch (step.kind)
        {
            case Step::press:
                control.presses.mouseDown (e);
                break;
            case Step::drag:
                control.dragsPassed.push_back (control.presses.mouseDrag (e));
                break;
            case Step::release:
                control.releasesPassed.push_back (control.presses.mouseUp (e));
                break;
            case Step::doubleClick:
            {
                // Outside a ScopedReset the answer must be false, so a reset's state cannot leak
                // beyond its scope.
                EXPECT_FALSE (control.presses.resetJoinsPressStep()) << "only while resetting";
                // The reset lasts for this block only, and its answer is sampled while it is
                // active.
                const DoubleClickPresses::ScopedReset resetting (control.presses);
                control.resetsJoined.push_back (control.presses.resetJoinsPressStep());
                break;
            }
        }
    }

    // No reset may still be active after the last step.
    EXPECT_FALSE (control.presses.resetJoinsPressStep());
}
} // namespace

TEST (DoubleClickPresses, HoldsBackTheLaterClicksOfTheControlsOwnDoubleClick)
{
    using S = Step;
    // One case places its second press 200 ms past this timeout, so it is no longer part of the
    // first click's double click.
    const auto timeout = juce::MouseEvent::getDoubleClickTimeout();

    // Each row lists the steps, the x of every press made, what each mouseDrag and mouseUp
    // returned, and whether each reset joined a step. In the plain double click, the press at 11
    // with clicks 2 is held back. Only 10 is made, that press's drag and release return false, and
    // the reset joins the step of the press at 10.
    const Case cases[] = {
        { "a click", { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 50 } }, { 10 }, {}, { true }, {} },
        { "a drag", { { S::press, 10, 1, false, 0 }, { S::drag, 40, 1, true, 50 }, { S::release, 40, 1, true, 90 } },
          { 10 }, { true }, { true }, {} },
        { "a double click: its second press is held back and the reset joins the first press's step",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 11, 2, false, 120 },
            { S::drag, 11, 2, false, 150 }, { S::release, 11, 2, false, 180 }, { S::doubleClick, 11, 2, false, 180 } },
          { 10 }, { false }, { true, false }, { true } },
        { "a double click whose first press recorded no step: the reset records its own",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 10, 2, false, 120 },
            { S::release, 10, 2, false, 180 }, { S::doubleClick, 10, 2, false, 180 } },
          { 10 }, {}, { true, false }, { false }, false },
        { "a triple click: both later presses held back, each double click joins",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 10, 2, false, 120 },
            { S::release, 10, 2, false, 180 }, { S::doubleClick, 10, 2, false, 180 }, { S::press, 10, 3, false, 240 },
            { S::release, 10, 3, false, 300 }, { S::doubleClick, 10, 3, false, 300 } },
          { 10 }, {}, { true, false, false }, { true, true } },
        { "a second press that moves: made where it went down, then dragged",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 11, 2, false, 120 },
            { S::drag, 30, 1, true, 160 }, { S::release, 30, 1, true, 200 } },
          { 10, 11 }, { true }, { true, true }, {} },
        { "a second press held down too long: made at its release",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 11, 2, false, 120 },
            { S::release, 11, 1, true, 900 } },
          { 10, 11 }, {}, { true, true }, {} },
        { "a second press that an owner ends: dropped",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 10, 2, false, 120 },
            { S::release, 0, 1, false, 150 } },
          { 10 }, {}, { true, false }, {} },
        { "a second click after a first click elsewhere: made, and the reset joins its step",
          { { S::press, 10, 2, false, 0 }, { S::release, 10, 2, false, 60 }, { S::doubleClick, 10, 2, false, 60 } },
          { 10 }, {}, { true }, { true } },
        { "a second click long after this control's own click: made",
          { { S::press, 10, 1, false, 0 }, { S::release, 10, 1, false, 60 }, { S::press, 10, 2, false, timeout + 200 },
            { S::release, 10, 2, false, timeout + 260 }, { S::doubleClick, 10, 2, false, timeout + 260 } },
          { 10, 10 }, {}, { true, true }, { true } },
        { "a double-click event with no press before it: the reset records its own step",
          { { S::doubleClick, 10, 2, false, 0 } }, {}, {}, {}, { false } },
    };

    for (const auto& c : cases)
    {
        // Labels every failure below with the case it came from.
        SCOPED_TRACE (c.what);
        Control control;
        // Set before the run, so the callback sees it from the first press.
        control.recordsSteps = c.recordsSteps;
        run (control, c.steps);

        EXPECT_EQ (control.pressesMadeAt, c.expectedPressesAt);
        EXPECT_EQ (control.dragsPassed, c.expectedDrags);
        EXPECT_EQ (control.releasesPassed, c.expectedReleases);
        EXPECT_EQ (control.resetsJoined, c.expectedResetJoins);
    }
}
