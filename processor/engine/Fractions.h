#pragma once

#include <cmath>

/** Scales one channel's inter-onset interval by the chosen fraction and folds the
    product by one or two octaves into the delay range, giving a whole number of
    samples. A product that no fold brings into range gives the last one that fitted.
*/
class Fractions
{
public:
    static constexpr int numValues[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17 };
    static constexpr int denValues[] = { 1, 2, 3, 4, 8, 12, 16, 27, 32, 48, 64, 7, 11, 13, 17 };
    static constexpr int numNumerators = (int) (sizeof (numValues) / sizeof (numValues[0]));
    static constexpr int numDenominators = (int) (sizeof (denValues) / sizeof (denValues[0]));

    /** Margin kept from both ends of the range when a product is folded into it. */
    static constexpr float foldMargin = 256.0f;

    /** Back to 5/4 with no remembered values; the range stays. */
    void reset() noexcept;

    void setNumeratorIndex (int index) noexcept;
    void setDenominatorIndex (int index) noexcept;
    void setMaximum (float samples) noexcept { maxSamples = samples; }
    void setMinimum (float samples) noexcept { minSamples = samples; }

    [[gnu::always_inline]] inline float processSample (float interval) noexcept
    {
        auto y = interval * ratio;

        if (y <= maxSamples)
            lastUnderMax = y;
        else if (y / 2.0f <= maxSamples - foldMargin)
            y = y / 2.0f;
        else if (y / 4.0f <= maxSamples - foldMargin)
            y = y / 4.0f;
        else
            y = lastUnderMax;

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

    float getRatio() const noexcept      { return ratio; }
    int getNumerator() const noexcept    { return numerator; }
    int getDenominator() const noexcept  { return denominator; }
    float getMaximum() const noexcept    { return maxSamples; }
    float getMinimum() const noexcept    { return minSamples; }
    float getOutput() const noexcept     { return output; }

private:
    int numerator = 5, denominator = 4;
    float ratio = 1.25f;
    float maxSamples = 0.0f, minSamples = 0.0f;
    float lastUnderMax = 0.0f, lastAboveMin = 0.0f;
    float output = 0.0f;
};
