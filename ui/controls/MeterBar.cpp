#include "ui/controls/MeterBar.h"

#include <cmath>

MeterBar::MeterBar()
{
    startTimer (33);
}

MeterBar::~MeterBar()
{
    stopTimer();
}

juce::Colour MeterBar::colourForDecibels (float decibels) noexcept
{
    if (decibels < -12.0f)
        return juce::Colour (0xff28522e);

    if (decibels < -6.0f)
        return juce::Colour (0xff88882e);

    if (decibels < 0.0f)
        return juce::Colour (0xff885028);

    return juce::Colour (0xff882828);
}

void MeterBar::timerCallback()
{
    if (source == nullptr)
        return;

    // A non-finite peak shows as silence rather than freezing the bar.
    auto peak = source->load (std::memory_order_relaxed);

    if (! std::isfinite (peak))
        peak = 0.0f;

    level = peak > level ? peak : 0.92f * level + 0.08f * peak;
    repaint();
}

void MeterBar::paint (juce::Graphics& g)
{
    if (! (level > 0.0f))
        return;

    const auto decibels = 20.0f * std::log10 (level);
    auto proportion = 0.0f;
    auto colour = colourForDecibels (-60.0f);

    if (decibels > -60.0f)
    {
        proportion = juce::jmin (1.0f, (decibels + 60.0f) / 72.0f);
        colour = colourForDecibels (decibels);
    }

    const auto h = (float) getHeight();
    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, juce::jmax (0.0f, (float) getWidth() * proportion), h, 0.5f * h);
}
