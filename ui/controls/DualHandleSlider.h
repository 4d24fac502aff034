#pragma once

#include "ui/controls/DragTooltipProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A horizontal range slider with two round thumbs (a low and a high value) on a
    logarithmic scale, for one channel's band of the sidechain range row. It knows no
    parameter: its owner sets onLowChange and onHighChange and moves it with setValues.

    A press makes the nearer thumb jump to the pointer at once (a tie goes to the low
    thumb, unless both thumbs sit on one spot and the press lies beyond them, where only
    the high thumb can follow); dragging moves it on. The low value never passes the high.
*/
class DualHandleSlider : public juce::Component,
                         public juce::SettableTooltipClient,
                         public DragTooltipProvider
{
public:
    enum Thumb
    {
        noThumb = 0,
        lowThumb = 1,
        highThumb = 2
    };

    DualHandleSlider();
    ~DualHandleSlider() override;

    /** Called after the low or high value was set by the mouse or by setValues with
        notification. */
    std::function<void()> onLowChange, onHighChange;

    double minValue = 20.0, maxValue = 20000.0;
    double lowValue = 20.0, highValue = 20000.0; // minValue <= lowValue <= highValue <= maxValue
    bool logScale = true;

    juce::Colour trackColour { 0xff2c4450 }, outlineColour { 0xff385460 },
                 rangeColour { 0xff4a8a8a }, thumbColour { 0xff4a8a8a };

    int dragThumb = noThumb;
    int hoverThumb = noThumb; // under the mouse at the last mouse move

    /** Clamps both values into the range (low no higher than high), repaints, and unless
        `notification` is dontSendNotification calls onLowChange and then onHighChange. */
    void setValues (double low, double high, juce::NotificationType notification);

    /** The amber palette of the FAFO-only rows, or the normal one. */
    void applyFafoColors (bool amber);

    /** The x of a value. */
    float valToX (double value) const noexcept;
    /** The value at an x (clamped into the range). */
    double xToVal (float x) const noexcept;

    /** Thumb radius: max(4, 2h / 5) in integer division. */
    int getThumbRadius() const noexcept;

    /** "2.5 kHz" from 1000 Hz on, else whole hertz ("440 Hz"). */
    static juce::String valueText (double hertz);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String getTooltip() override;
    bool isDraggingForTooltip() const override;
    juce::String getDragTooltip() const override;

private:
    int thumbToPress (float x) const noexcept;
    void moveThumbTo (int thumb, float x);
    juce::String textOfThumb (int thumb) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualHandleSlider)
};
