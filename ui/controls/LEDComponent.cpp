/*
 * Runs an onset light off a 33 ms timer: each tick reads the published counter, sets glow to 1
 * when it differs from lastCount and otherwise scales glow by 0.75, and calls repaint only when
 * the resulting fill colour differs from the one last drawn.
 */
#include "ui/controls/LEDComponent.h"

LEDComponent::LEDComponent()
{
    startTimer (33);
}

LEDComponent::~LEDComponent()
{
    stopTimer();
}

void LEDComponent::timerCallback()
{
    // Without a source the count always equals lastCount, so the light only fades.
    const auto count = source != nullptr ? source->load (std::memory_order_relaxed) : lastCount;

    if (count != lastCount)
    {
        lastCount = count;
        glow = 1.0f;
    }
    else
    {
        glow *= 0.75f;
    }

    // A light that has faded out (or keeps its colour) repaints nothing.
    if (fillColour() != drawnColour)
    {
        drawnColour = fillColour();
        repaint();
    }
}

juce::Colour LEDComponent::fillColour() const noexcept
{
    // Blends from the lamp at 35% brightness (glow 0) to the full lamp (glow 1); e.g. three quiet
    // ticks after a flash leave glow at 0.42.
    return lampColour.withMultipliedBrightness (0.35f).interpolatedWith (lampColour, glow);
}

void LEDComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto d = juce::jmin (w, h);
    const auto x0 = w / 2.0f - d / 2.0f, y0 = h / 2.0f - d / 2.0f;

    drawnColour = fillColour();
    g.setColour (drawnColour);
    g.fillEllipse (x0, y0, d, d);

    g.setColour (lampColour.withMultipliedBrightness (0.65f));
    g.drawEllipse (x0 + 0.5f, y0 + 0.5f, juce::jmax (0.0f, d - 1.0f), juce::jmax (0.0f, d - 1.0f), 1.0f);
}
