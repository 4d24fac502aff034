/*
 * Draws a two-thumb range slider and turns mouse input into values. mouseDown picks a thumb with
 * thumbToPress and jumps it to the pointer; mouseDrag keeps moving the thumb stored in dragThumb;
 * mouseUp clears it. moveThumbTo converts x with xToVal and clamps against the other thumb before
 * firing that thumb's callback. valToX and xToVal both inset the track by the thumb radius, so a
 * thumb at either end stays whole. dragThumb also drives the drag tooltip, and hoverThumb, set on
 * each mouse move, drives the hover tooltip.
 */
#include "ui/controls/DualHandleSlider.h"

#include <cmath>

namespace
{
struct Palette
{
    juce::uint32 track, outline, range, thumb;
};

constexpr Palette normalPalette { 0xff2c4450, 0xff385460, 0xff4a8a8a, 0xff4a8a8a };
constexpr Palette amberPalette { 0xff3e3418, 0xff8a7030, 0xff8a7030, 0xff8a7030 };
} // namespace

DualHandleSlider::DualHandleSlider() = default;
DualHandleSlider::~DualHandleSlider() = default;

int DualHandleSlider::getThumbRadius() const noexcept
{
    // For example, a height of 20 gives 8, and a height of 5 gives 2, raised to 4.
    return juce::jmax (4, (2 * getHeight()) / 5);
}

float DualHandleSlider::valToX (double value) const noexcept
{
    const auto r = (float) getThumbRadius();
    // On the log scale, 632.5 Hz in 20 to 20000 Hz gives t = ln(31.6) / ln(1000) ≈ 0.5. With width
    // 200 and radius 8, that is x = 8 + 184 × 0.5 = 100.
    const auto t = logScale ? std::log (value / minValue) / std::log (maxValue / minValue)
                            : (value - minValue) / (maxValue - minValue);
    return r + ((float) getWidth() - 2.0f * r) * (float) t;
}

double DualHandleSlider::xToVal (float x) const noexcept
{
    const auto r = (float) getThumbRadius();
    const auto span = (float) getWidth() - 2.0f * r;
    // When the width leaves no room beyond the two radii, every x maps to minValue.
    const auto t = span > 0.0f ? (double) juce::jlimit (0.0f, 1.0f, (x - r) / span) : 0.0;

    return logScale ? minValue * std::pow (maxValue / minValue, t)
                    : minValue + (maxValue - minValue) * t;
}

juce::String DualHandleSlider::valueText (double hertz)
{
    if (hertz >= 1000.0)
        return juce::String (hertz / 1000.0, 1) + " kHz";

    // Hertz are truncated, not rounded, so 999.9 shows as "999 Hz".
    return juce::String ((int) hertz) + " Hz";
}

juce::String DualHandleSlider::textOfThumb (int thumb) const
{
    return valueText (thumb == lowThumb ? lowValue : highValue);
}

//==============================================================================
void DualHandleSlider::setValues (double low, double high, juce::NotificationType notification)
{
    lowValue = juce::jlimit (minValue, maxValue, low);
    highValue = juce::jlimit (minValue, maxValue, high);

    // A crossed pair collapses onto the high value; for example, (5000, 1000) becomes 1000 and
    // 1000.
    if (highValue < lowValue)
        lowValue = highValue;

    repaint();

    // The repaint happens even without notification. With notification, both callbacks fire even
    // if only one value changed.
    if (notification == juce::dontSendNotification)
        return;

    if (onLowChange)
        onLowChange();

    if (onHighChange)
        onHighChange();
}

void DualHandleSlider::applyFafoColors (bool amber)
{
    const auto& palette = amber ? amberPalette : normalPalette;
    trackColour = juce::Colour (palette.track);
    outlineColour = juce::Colour (palette.outline);
    rangeColour = juce::Colour (palette.range);
    thumbColour = juce::Colour (palette.thumb);
    repaint();
}

//==============================================================================
int DualHandleSlider::thumbToPress (float x) const noexcept
{
    const auto xl = valToX (lowValue), xh = valToX (highValue);
    const auto dl = std::abs (x - xl), dh = std::abs (x - xh);

    // Both thumbs on one spot: a press beyond them must take the high thumb, or the low
    // one would be stopped by the high one and the row could never widen that way.
    if (dh == dl && x > xh)
        return highThumb;

    // Otherwise the nearer thumb wins, and a tie goes to the low thumb.
    return dh >= dl ? lowThumb : highThumb;
}

void DualHandleSlider::moveThumbTo (int thumb, float x)
{
    const auto value = xToVal (x);

    if (thumb == lowThumb)
    {
        // A low thumb dragged past the high one stops at the high value, and a high thumb likewise
        // stops at the low value.
        lowValue = juce::jmax (minValue, juce::jmin (highValue, value));

        if (onLowChange)
            onLowChange();
    }
    else
    {
        highValue = juce::jmax (lowValue, juce::jmin (maxValue, value));

        if (onHighChange)
            onHighChange();
    }
}

void DualHandleSlider::mouseMove (const juce::MouseEvent& e)
{
    const auto r = (float) getThumbRadius();
    const auto dl = std::abs (e.position.x - valToX (lowValue));
    const auto dh = std::abs (e.position.x - valToX (highValue));

    // The nearer thumb counts only within one radius of the pointer; on a tie the low thumb is
    // checked.
    if (dl > dh)
        hoverThumb = dh <= r ? highThumb : noThumb;
    else
        hoverThumb = dl <= r ? lowThumb : noThumb;
}

void DualHandleSlider::mouseDown (const juce::MouseEvent& e)
{
    dragThumb = thumbToPress (e.position.x);
    // The press itself moves the thumb and fires its callback before any drag.
    moveThumbTo (dragThumb, e.position.x);
    repaint();
}

void DualHandleSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (dragThumb != noThumb)
        moveThumbTo (dragThumb, e.position.x);

    repaint();
}

void DualHandleSlider::mouseUp (const juce::MouseEvent&)
{
    // Clearing dragThumb ends the drag tooltip, since isDraggingForTooltip then returns false.
    dragThumb = noThumb;
}

//==============================================================================
juce::String DualHandleSlider::getTooltip()
{
    // Outside both thumbs' hover reach, the text set with setTooltip is shown.
    return hoverThumb != noThumb ? textOfThumb (hoverThumb) : juce::SettableTooltipClient::getTooltip();
}

bool DualHandleSlider::isDraggingForTooltip() const
{
    return dragThumb != noThumb;
}

juce::String DualHandleSlider::getDragTooltip() const
{
    return dragThumb != noThumb ? textOfThumb (dragThumb) : juce::String();
}

//==============================================================================
void DualHandleSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto r = (float) getThumbRadius();
    // The track spans the same inset as valToX and covers the middle 60% of the height.
    const juce::Rectangle<float> pill (r, 0.2f * h, w - 2.0f * r, 0.6f * h);

    g.setColour (trackColour);
    g.fillRoundedRectangle (pill, 3.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (pill, 3.0f, 1.0f);

    const auto xl = valToX (lowValue), xh = valToX (highValue);

    // The range is filled only when the thumbs are apart.
    if (xl < xh)
    {
        g.setColour (rangeColour.withAlpha (0.5f));
        g.fillRect (xl, 0.2f * h, xh - xl, 0.6f * h);
    }

    g.setColour (thumbColour);
    g.fillEllipse (xl - r, 0.5f * h - r, 2.0f * r, 2.0f * r);
    g.fillEllipse (xh - r, 0.5f * h - r, 2.0f * r, 2.0f * r);
}
