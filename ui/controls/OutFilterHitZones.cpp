/*
 * Finds which control of the filter row's plot lies under a point by testing zones in a fixed
 * priority order. zoneFor picks the pass-mode or tilt-mode search from the channel's settings, and
 * both searches end in the shared bell test. Handle positions come from OutFilterGeometry, so a
 * hit always matches where the handle is drawn for the same settings and size.
 */
#include "ui/controls/OutFilterHitZones.h"

#include <cmath>

namespace
{
constexpr int handleRadiusSquared = 225;   // 15 pixels
// About 7 pixels (7 × 7 = 49), so the bell disc is a much smaller target than a cutoff handle.
constexpr int bellRadiusSquared = 50;
constexpr float pivotRadiusSquared = 576.0f; // 24 pixels
// The Q bracket is hit within 12 pixels above or below the bell's row.
constexpr int bracketHalfHeight = 12;
// Tilt mode's gain sliders are hit in a strip this wide inside each side of the plot.
constexpr int edgeStripWidth = 18;

int squaredDistance (juce::Point<int> a, juce::Point<int> b) noexcept
{
    const auto dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

juce::Point<int> OutFilterHitZones::cutoffPixel (const OutFilterGeometry& geometry, float frequency, float q) noexcept
{
    // Whole pixels so the squared distances stay in integers; the fractions are dropped by
    // truncation.
    return { (int) geometry.freqToX (frequency), (int) geometry.hpLpQToY (q) };
}

bool OutFilterHitZones::isNear (juce::Point<int> a, juce::Point<int> b) noexcept
{
    return squaredDistance (a, b) <= handleRadiusSquared;
}

bool OutFilterHitZones::isNearPivot (juce::Point<int> p, const OutFilterGeometry& geometry, float pivotFrequency) noexcept
{
    const auto dx = (float) p.x - geometry.freqToX (pivotFrequency);
    // Pivot markers sit on the plot's top edge, so only the x position depends on the frequency.
    const auto dy = (float) p.y - (float) OutFilterGeometry::top;
    return dx * dx + dy * dy <= pivotRadiusSquared;
}

OutFilterHitZones::HitZone OutFilterHitZones::bellZone (juce::Point<int> p, const OutFilterGeometry& geometry,
                                                       float f, float g, float q) noexcept
{
    const auto bell = geometry.bellPixel (f, g);

    // Strictly less than 50, so a point at squared distance 50 falls through to the bracket test.
    if (squaredDistance (p, bell) < bellRadiusSquared)
        return bellHandle;

    if (std::abs (p.y - bell.y) <= bracketHalfHeight)
    {
        // The arm is the bracket's horizontal reach, derived from Q and limited by what fits at
        // the bell's column.
        const auto arm = OutFilterGeometry::qToArmPx (q, (float) geometry.maxArmAtPixel (bell.x));

        // One span from xb - arm to xb + arm, split at the bell only for the comparison. For
        // example, with the bell at x 200 and an arm of 30, x from 170 to 230 hits.
        if ((p.x < bell.x && p.x >= (int) ((float) bell.x - arm)) || (p.x >= bell.x && p.x <= (int) ((float) bell.x + arm)))
            return bellQBracket;
    }

    return nothing;
}

OutFilterHitZones::HitZone OutFilterHitZones::hitZone (juce::Point<int> p, const OutFilterGeometry& geometry, float hp,
                                                      float lp, float f, float g, float q, float hpQ, float lpQ) noexcept
{
    if (! geometry.containsInPlot (p))
        return nothing;

    const auto toHighPass = squaredDistance (p, cutoffPixel (geometry, hp, hpQ));
    const auto toLowPass = squaredDistance (p, cutoffPixel (geometry, lp, lpQ));

    // Ties go to the high-pass handle. With both handles at squared distance 100, 100 <= min(100,
    // 225) holds, so the high-pass handle wins.
    if (toHighPass <= juce::jmin (toLowPass, handleRadiusSquared))
        return highPassHandle;

    if (toLowPass <= handleRadiusSquared)
        return lowPassHandle;

    return bellZone (p, geometry, f, g, q);
}

OutFilterHitZones::HitZone OutFilterHitZones::hitZoneModeX (juce::Point<int> p, const OutFilterGeometry& geometry,
                                                           float bassTiltF, float f, float g, float q,
                                                           float trebleTiltF) noexcept
{
    // The pivots are tested before the plot bounds, so a press just above the top edge still grabs
    // a marker.
    if (isNearPivot (p, geometry, bassTiltF))
        return bassPivot;

    if (isNearPivot (p, geometry, trebleTiltF))
        return treblePivot;

    if (! geometry.containsInPlot (p))
        return nothing;

    // The bell and its brackets take priority over the edge strips they may overlap.
    if (const auto bell = bellZone (p, geometry, f, g, q); bell != nothing)
        return bell;

    if (p.x <= geometry.x0 + edgeStripWidth)
        return leftEdgeSlider;

    // geometry.x0 + geometry.w is the plot's right edge.
    if (p.x >= geometry.x0 + geometry.w - edgeStripWidth)
        return rightEdgeSlider;

    return nothing;
}

OutFilterHitZones::HitZone OutFilterHitZones::zoneFor (juce::Point<int> p, const OutFilterGeometry& geometry,
                                                      const OutFilterSettings& s) noexcept
{
    if (s.tiltMode)
        return hitZoneModeX (p, geometry, s.bassTiltFrequency, s.bellFrequency, s.bellGain, s.bellQ, s.trebleTiltFrequency);

    return hitZone (p, geometry, s.highPass, s.lowPass, s.bellFrequency, s.bellGain, s.bellQ, s.highPassQ, s.lowPassQ);
}
