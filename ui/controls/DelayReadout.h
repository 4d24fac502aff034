#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A boxed readout of one channel's current delay in whole milliseconds, with a caption
    at its left. It polls the published delay every 33 ms and repaints only when the
    value moves by more than 0.5 ms.
*/
class DelayReadout : public juce::Component,
                     public juce::Timer
{
public:
    explicit DelayReadout (const juce::String& label);
    ~DelayReadout() override;

    juce::String label;
    const std::atomic<float>* source = nullptr; // published delay in ms, owned by the processor
    float shownMs = 0.0f;
    juce::Colour accentColour { 0xffe8c840 };

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The number as drawn: shownMs truncated toward zero. */
    juce::String getNumberText() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayReadout)
};
