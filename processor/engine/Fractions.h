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
    void setMaximum (float samples) noexcept
    {
        if (samples != maxSamples)
        {
            maxSamples = samples;
            lastInput.reset();
        }
    }

    void setMinimum (float samples) noexcept
    {
        if (samples != minSamples)
        {
            minSamples = samples;
            lastInput.reset();
        }
    }

    [[gnu::always_inline]] inline float processSample (float interval) noexcept
    {
        // The same interval under the same settings takes the same path through the folds
        // and stores the same values again, so the last output stands. Intervals change
        // only at onsets: this is nearly every sample.
        if (lastInput.matches (interval))
            return output;

        lastInput.set (interval);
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

        output = roundHalfAwayFromZero (y);
        return output;
    }

    /** True while processSample (interval) returns getOutput() and changes nothing. */
    bool repeatsFor (float interval) const noexcept { return lastInput.matches (interval); }

    /** std::round for a float, inline: the nearest whole number, halves away from zero. */
    static float roundHalfAwayFromZero (float y) noexcept
    {
        // From 2^23 up every float is whole (and a NaN or an infinity stays what it is).
        if (! (std::abs (y) < 8388608.0f))
            return y;

        const auto whole = (float) (int) y;
        const auto rest = y - whole; // exact
        const auto rounded = rest >= 0.5f ? whole + 1.0f : (rest <= -0.5f ? whole - 1.0f : whole);
        return std::copysign (rounded, y);
    }

    float getRatio() const noexcept      { return ratio; }
    int getNumerator() const noexcept    { return numerator; }
    int getDenominator() const noexcept  { return denominator; }
    float getMaximum() const noexcept    { return maxSamples; }
    float getMinimum() const noexcept    { return minSamples; }
    float getOutput() const noexcept     { return output; }

private:
    /** The interval of the last step, while it may stand for the next one. */
    struct LastInput
    {
        bool matches (float x) const noexcept { return valid && x == value; }
        void set (float x) noexcept { value = x; valid = true; }
        void reset() noexcept { valid = false; }

        float value = 0.0f;
        bool valid = false;
    };

    void setRatio (float newRatio) noexcept;

    LastInput lastInput;
    int numerator = 5, denominator = 4;
    float ratio = 1.25f;
    float maxSamples = 0.0f, minSamples = 0.0f;
    float lastUnderMax = 0.0f, lastAboveMin = 0.0f;
    float output = 0.0f;
};
