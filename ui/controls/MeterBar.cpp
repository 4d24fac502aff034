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

    // Only what changed: the bar's end between its old and new length, or all of it when
    // its zone colour changed. A steady or silent meter repaints nothing.
    const auto bar = barFor (level);
    const auto shown = barFor (drawnLevel);

    if (bar.colour != shown.colour)
    {
        repaint();
    }
    else if (std::abs (bar.width - shown.width) >= minimumVisibleChange)
    {
        const auto cap = (float) getHeight(); // the rounded end reaches this far back
        const auto from = juce::jmax (0.0f, juce::jmin (bar.width, shown.width) - cap);
        const auto to = juce::jmax (bar.width, shown.width) + 1.0f;
        repaint (juce::Rectangle<float> (from, 0.0f, to - from, (float) getHeight()).getSmallestIntegerContainer());
    }
    else
    {
        return; // what is drawn stays right: keep comparing with it
    }

    drawnLevel = level;
}

MeterBar::Bar MeterBar::barFor (float shownLevel) const noexcept
{
    if (! (shownLevel > 0.0f))
        return {};

    const auto decibels = 20.0f * std::log10 (shownLevel);
    auto proportion = 0.0f;
    auto colour = colourForDecibels (-60.0f);

    if (decibels > -60.0f)
    {
        proportion = juce::jmin (1.0f, (decibels + 60.0f) / 72.0f);
        colour = colourForDecibels (decibels);
    }

    return { juce::jmax (0.0f, (float) getWidth() * proportion), colour };
}

void MeterBar::paint (juce::Graphics& g)
{
    drawnLevel = level;
    const auto bar = barFor (level);

    if (bar.colour.isTransparent())
        return;

    const auto h = (float) getHeight();
    g.setColour (bar.colour);
    g.fillRoundedRectangle (0.0f, 0.0f, bar.width, h, 0.5f * h);
}
