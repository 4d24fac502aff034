/*
 * Computes the plot's pixel layout from the row grid once in the constructor, then converts
 * between frequency, level, Q and pixel positions. Frequency runs logarithmically across the inner
 * axis, and Q runs logarithmically to a handle height or a bracket arm length.
 */
#include "ui/controls/OutFilterGeometry.h"

#include "ui/controls/RowGrid.h"

#include <cmath>

namespace
{
// log10 of 20; with three decades the axis spans 20 Hz to 20 kHz.
constexpr float log10Of20 = 1.30103f;
constexpr float decades = 3.0f;
constexpr float minusLog10OfQ0707 = 0.15058057f;   // -log10 0.707
constexpr float log10OfQ10Over0707 = 1.1505805f;   // log10 (10 / 0.707)
constexpr float minusLog10OfQ03 = 0.5228787f;      // -log10 0.3
constexpr float log10OfQRange = 1.7611759f;        // log10 (17.31 / 0.3)
// The bracket arm in pixels at the highest Q.
constexpr float minimumArm = 9.0f;
} // namespace

OutFilterGeometry::OutFilterGeometry (int rowWidth, int rowHeight) noexcept
    : width (rowWidth), height (rowHeight)
{
    const RowGrid grid (rowWidth, rowHeight);
    scale = grid.scale;
    x0 = grid.controlX;
    w = grid.controlWidth;
    ph = rowHeight - top;
    centre = ph / 2 + top;
    half = 0.5f * (float) ph;
    centreLine = (float) top + 0.5f * (float) ph;
}

float OutFilterGeometry::freqToX (float frequency) const noexcept
{
    const auto f = juce::jlimit (20.0f, 20000.0f, frequency);
    const auto left = x0 + 10, right = x0 + w - 10;
    // Example: at scale 1 the axis runs from 145 to 570, and 632 Hz has log10 ≈ 2.80, so t ≈ 0.5
    // and x ≈ 357.5.
    return (float) left + (float) (right - left) * (std::log10 (f) - log10Of20) / decades;
}

float OutFilterGeometry::xToFreq (int x) const noexcept
{
    const auto left = x0 + 10, right = x0 + w - 10;

    // A plot 20 pixels wide or narrower leaves no span, and this keeps it out of the division
    // below.
    if (right <= left) // no axis to speak of
        return x < left ? 20.0f : 20000.0f;

    const auto t = (float) (x - left) / (float) (right - left);

    if (t < 0.0f)
        return 20.0f;

    if (t > 1.0f)
        return 20000.0f;

    // The inverse of freqToX within the axis, with the ends clamped above.
    return std::pow (10.0f, log10Of20 + decades * t);
}

float OutFilterGeometry::hpLpQToY (float q) const noexcept
{
    // Q below 0.3 counts as 0.3; Q 0.707 sits on the centre and Q 10 half the plot height above
    // it. E.g. Q 2 at ph 40 gives 34 - 0.3925 × 20 ≈ 26.2, and the result is clamped to top..top +
    // ph.
    const auto y = (float) (ph / 2 + top)
                 - (std::log10 (juce::jmax (q, 0.3f)) + minusLog10OfQ0707) / log10OfQ10Over0707 * 0.5f * (float) ph;

    return y < (float) top ? (float) top : juce::jmin ((float) (ph + top), y);
}

float OutFilterGeometry::maxArmAt (float bellX) const noexcept
{
    // A third of the distance to the nearer plot edge less 8 pixels, never below 10; e.g. a bell
    // 100 pixels from the left edge allows (100 - 8) / 3 ≈ 30.7.
    return juce::jmax (10.0f, (juce::jmin ((float) (x0 + w) - bellX, bellX - (float) x0) - 8.0f) / 3.0f);
}

int OutFilterGeometry::maxArmAtPixel (int bellX) const noexcept
{
    return juce::jmax (10, (juce::jmin (x0 + w - bellX, bellX - x0) - 8) / 3);
}

juce::Point<int> OutFilterGeometry::bellPixel (float frequency, float gainDb) const noexcept
{
    // 15 dB moves half the plot height; both casts truncate toward zero.
    return { (int) freqToX (frequency), (int) ((float) (ph / 2 + top) - 0.5f * (float) ph * gainDb / 15.0f) };
}

float OutFilterGeometry::qToArmPx (float q, float maxArm) noexcept
{
    // Q 0.3 gives t 0 and the full arm, Q 17.31 gives t 1 and 9 pixels; t is clamped outside that
    // range.
    const auto t = juce::jlimit (0.0f, 1.0f, (std::log10 (q) + minusLog10OfQ03) / log10OfQRange);
    return minimumArm + (maxArm - minimumArm) * (1.0f - t);
}
