/*
 * Scales an interval by the selected numerator/denominator ratio and folds the result by one or
 * two octaves into the sample range, reusing the last in-range value when no fold fits.
 */
#include "processor/Fractions.h"

#include <cmath>

namespace
{
// Clamps an index to 0..count-1, so out-of-range indices pick the first or last table entry.
int limitIndex (int index, int count) noexcept
{
    return index < 0 ? 0 : (index >= count ? count - 1 : index);
}
} // namespace

void Fractions::reset() noexcept
{
    numerator = 5;
    denominator = 4;
    ratio = 1.25f;
    lastUnderMax = 0.0f;
    lastAboveMin = 0.0f;
    output = 0.0f;
}

void Fractions::setNumeratorIndex (int index) noexcept
{
    numerator = numValues[limitIndex (index, numNumerators)];
    ratio = denominator >= 1 ? (float) numerator / (float) denominator : 1.0f;
}

void Fractions::setDenominatorIndex (int index) noexcept
{
    const auto value = denValues[limitIndex (index, numDenominators)];
    denominator = value >= 1 ? value : 1;
    ratio = (float) numerator / (float) denominator;
}

float Fractions::processSample (float interval) noexcept
{
    auto y = interval * ratio;

    // Folding down keeps foldMargin below the maximum; e.g. y = 1250 with maxSamples 1000 and
    // margin 256 becomes 625, since 625 <= 744.
    if (y <= maxSamples)
        lastUnderMax = y;
    else if (y / 2.0f <= maxSamples - foldMargin)
        y = y / 2.0f;
    else if (y / 4.0f <= maxSamples - foldMargin)
        y = y / 4.0f;
    else
        y = lastUnderMax;

    // Checked after the downward fold, so a fold-up may push the value back above maxSamples.
    if (y >= minSamples)
        lastAboveMin = y;
    else if (2.0f * y >= minSamples + foldMargin)
        y = 2.0f * y;
    else if (4.0f * y >= minSamples + foldMargin)
        y = 4.0f * y;
    else
        y = lastAboveMin;

    output = std::round (y);
    return output;
}
