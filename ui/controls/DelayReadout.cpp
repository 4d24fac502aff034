/*
 * Polls a delay value published by the processor on a 33 ms timer and draws it as a rounded box
 * with a caption at its left and the number with its unit centred as one string. While source is
 * null the timer does nothing and the shown value stays at its last setting, 0 at first.
 */
#include "ui/controls/DelayReadout.h"

#include "ui/controls/PulsotLookAndFeel.h"

#include <cmath>

namespace
{
const juce::Colour boxColour { 0xff121820 };
const juce::Colour outlineColour = juce::Colour (0xff2e4450).brighter (0.3f);
const juce::Colour captionColour { 0xffe0f0e8 };
} // namespace

DelayReadout::DelayReadout (const juce::String& labelIn) : label (labelIn)
{
    startTimer (33);
}

DelayReadout::~DelayReadout()
{
    stopTimer();
}

void DelayReadout::timerCallback()
{
    if (source == nullptr)
        return;

    // A non-finite delay reads as 0 rather than sticking.
    auto ms = source->load (std::memory_order_relaxed);

    if (! std::isfinite (ms))
        ms = 0.0f;

    // The threshold keeps jitter under half a millisecond from repainting on every tick.
    if (std::abs (ms - shownMs) > 0.5f)
    {
        shownMs = ms;
        repaint();
    }
}

juce::String DelayReadout::getNumberText() const
{
    // Published delays stay within 10 s; the clamp only keeps the conversion defined.
    return juce::String ((juce::int64) std::trunc (juce::jlimit (-1.0e15, 1.0e15, (double) shownMs)));
}

void DelayReadout::paint (juce::Graphics& g)
{
    const auto bw = juce::jmax (0.0f, (float) getWidth() - 2.0f);
    const auto bh = juce::jmax (0.0f, (float) getHeight() - 2.0f);

    g.setColour (boxColour);
    g.fillRoundedRectangle (1.0f, 1.0f, bw, bh, 3.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (1.0f, 1.0f, bw, bh, 3.0f, 1.0f);

    const auto font = getAveriaFont (0.55f * bh);
    g.setFont (font);

    g.setColour (captionColour.withMultipliedAlpha (0.75f));
    g.drawText (label, juce::Rectangle<float> (5.0f, 1.0f, juce::jmax (0.0f, bw - 8.0f), bh),
                juce::Justification::centredLeft, true);

    const auto number = getNumberText();
    const juce::String unit (" ms");
    // Number and unit are measured apart so they can be centred together yet drawn in two colours:
    // widths 40 and 25 in a 98 px box put x0 at 1 + 49 - 32.5 = 17.5.
    const auto nw = font.getStringWidthFloat (number);
    const auto uw = font.getStringWidthFloat (unit);
    const auto fh = font.getHeight();
    const auto x0 = 1.0f + bw * 0.5f - (nw + uw) * 0.5f;
    const auto y = bh * 0.5f + 1.0f - fh * 0.5f;

    g.setColour (accentColour);
    // One extra pixel beyond the measured width keeps drawText from eliding the last glyph through
    // rounding.
    g.drawText (number, juce::Rectangle<float> (x0, y, nw + 1.0f, fh), juce::Justification::centredLeft, true);
    g.setColour (accentColour.withMultipliedAlpha (0.6f));
    g.drawText (unit, juce::Rectangle<float> (x0 + nw, y, uw + 1.0f, fh), juce::Justification::centredLeft, true);
}
