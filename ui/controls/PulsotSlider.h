#pragma once

#include "ui/controls/DragTooltipProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The editor's slider: a horizontal juce::Slider without a text box, bound to its
    parameter by a slider attachment that its owner creates.

    On top of JUCE's slider: a double click sets resetValue; Shift makes a drag fine
    (velocity mode at sensitivity 0.1); an index mode in which presses and drags pick
    one of indexCount evenly spaced positions and report it through onIndexPicked
    without moving the slider; value texts for the tooltips (owner functions, else
    decibels, else a left/right pan percentage, else the plain value); and a marker
    value at which the look-and-feel draws a tick. Its live value is shown by
    DragAwareTooltipWindow while it is dragged.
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

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;

    juce::String getTooltip() override;

    /** The hover tooltip with the mouse at x (slider coordinates); getTooltip() passes
        the current mouse position. */
    juce::String getTooltipForMouseX (float x);

private:
    bool hasValueTextRule() const;
    juce::String getValueText() const;
    void pickIndexAt (float x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotSlider)
};
