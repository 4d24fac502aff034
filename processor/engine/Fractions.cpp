/*
 * Holds a numerator and a denominator picked from value tables by clamped indices. It keeps their
 * ratio and clears the stored last input whenever the ratio actually changes.
 */
#include "processor/engine/Fractions.h"

namespace
{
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
    lastInput.reset();
}

void Fractions::setNumeratorIndex (int index) noexcept
{
    numerator = numValues[limitIndex (index, numNumerators)];
    setRatio (denominator >= 1 ? (float) numerator / (float) denominator : 1.0f);
}

void Fractions::setDenominatorIndex (int index) noexcept
{
    const auto value = denValues[limitIndex (index, numDenominators)];
    // The denominator is floored at 1, so the ratio never divides by zero, and an index of -3
    // picks the first table entry.
    denominator = value >= 1 ? value : 1;
    setRatio ((float) numerator / (float) denominator);
}

void Fractions::setRatio (float newRatio) noexcept
{
    if (newRatio != ratio)
    {
        ratio = newRatio;
        lastInput.reset();
    }
}
