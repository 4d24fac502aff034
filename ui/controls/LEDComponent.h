#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** An onset light: flashes to full brightness when a channel's published onset counter
    changes and loses a quarter of its glow on every 33 ms tick after that. It repaints
    only when its colour changes.
*/
class LEDComponent : public juce::Component,
                     public juce::Timer
{
public:
    LEDComponent();
    ~LEDComponent() override;

    const std::atomic<int>* source = nullptr; // published onset counter, owned by the processor
    int lastCount = 0;                        // set to the counter's value when connecting
    juce::Colour lampColour { 0xff3cc850 };
    float glow = 0.0f;                        // 0..1

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::Colour fillColour() const noexcept;

    juce::Colour drawnColour; // the fill last painted (or asked to repaint)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LEDComponent)
};
