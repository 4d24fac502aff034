#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** A horizontal level bar from -60 dB (empty) to +12 dB (full) in four colour zones,
    drawn behind a row's slider track. It polls a published block peak every 33 ms:
    rises at once, falls by a factor of 0.92 per tick. It repaints only the part of the
    bar that changed visibly.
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
    struct Bar
    {
        float width = 0.0f;
        juce::Colour colour; // transparent: nothing drawn
    };

    /** A change of the bar's length smaller than this (in pixels) does not show. */
    static constexpr float minimumVisibleChange = 0.25f;

    Bar barFor (float shownLevel) const noexcept;

    float drawnLevel = 0.0f; // the level the bar was last painted (or asked to repaint) at

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBar)
};
