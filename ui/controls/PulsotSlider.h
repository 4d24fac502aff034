#pragma once

#include "ui/controls/DoubleClickPresses.h"
#include "ui/controls/DragTooltipProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's slider: a horizontal juce::Slider without a text box, bound to its
    parameter by a slider attachment that its owner creates.

    On top of JUCE's slider: a double click sets resetValue; Shift makes a drag fine
    (velocity mode at sensitivity 0.1), and releasing Shift carries the drag on from the
    value reached; an index mode in which presses and drags pick
    one of indexCount evenly spaced positions and report it through onIndexPicked
    without moving the slider; value texts for the tooltips (owner functions, else
    decibels, else a left/right pan percentage, else the plain value); and a marker
    value at which the look-and-feel draws a tick. Its live value is shown by
    DragAwareTooltipWindow while it is dragged.

    A double click is one undo step wherever it lands: its first press moves the thumb
    (or picks an index) and records the step, its second press is held back, and the
    reset is written within that step (see DoubleClickPresses). In index mode the owner
    records the steps of its picks: it calls presses.pressRecordedStep() when a pick
    records one, and writes the double click's pick within it while
    presses.resetJoinsPressStep() is true.

    JUCE repaints a whole slider whenever its value moves, which host automation does
    many times a second. When nothing but the thumb has moved since the slider last
    asked to be repainted, this one asks only for the band that the thumb and the end
    of the track's fill passed through, and a fully transparent one for nothing.
*/
class PulsotSlider : public juce::Slider,
                     public DragTooltipProvider
{
public:
    PulsotSlider();

    std::function<void (int)> onIndexPicked;            // index mode: the picked index
    std::function<juce::String()> relativeTextFunction; // first choice for the value text
    std::function<juce::String()> valueTextFunction;    // second choice for the value text
    double resetValue = 0.0;                             // set by a double click
    bool showDecibels = false;
    bool showPanPercent = false;
    float markerValue = -1.0f;                           // negative: no marker tick
    bool indexMode = false;
    int indexCount = 7;
    bool dragging = false;                               // from a press until its release
    DoubleClickPresses presses { [this] (const juce::MouseEvent& e) { beginPress (e); } };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    /** In index mode the wheel and the keys leave the slider's own value alone (they
        go to the parent); otherwise JUCE's behaviour. */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;

    juce::String getTooltip() override;

    /** The hover tooltip with the mouse at x (slider coordinates); getTooltip() passes
        the current mouse position. */
    juce::String getTooltipForMouseX (float x);

    /** The index whose thumb, as the look-and-feel draws it at that index's position,
        lies nearest to x (slider coordinates). */
    int indexAt (float x);

    /** Keeps the slider's picture between paints (ComponentImageCache), for a slider that
        lies over something that moves on every tick. */
    void keepPicture();

private:
    class Repaints;

    void beginPress (const juce::MouseEvent&);
    /** JUCE's drag start, which the parameter attachment makes a gesture: one undo step. */
    void startedDragging() override;
    bool hasValueTextRule() const;
    juce::String getValueText() const;
    void pickIndexAt (float x);

    // Added to the x of the events handed to JUCE's drag, so that leaving a fine drag
    // carries on from the value reached instead of jumping to the pointer.
    float dragOffsetX = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotSlider)
};
