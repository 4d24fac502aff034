#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A horizontal level bar from -60 dB (empty) to +12 dB (full) in four colour zones,
    drawn behind a row's slider track. It polls a published block peak every 33 ms:
    rises at once, falls by a factor of 0.92 per tick.
*/
class MeterBar : public juce::Component,
                 public juce::Timer
{
public:
    MeterBar();
    ~MeterBar() override;

    const std::atomic<float>* source = nullptr; // published peak (linear), owned by the processor
    float level = 0.0f;                         // displayed level (linear)

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The zone colour of a level in decibels. */
    static juce::Colour colourForDecibels (float decibels) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBar)
};
