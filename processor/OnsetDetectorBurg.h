#pragma once

#include <array>
#include <cstddef>

/** Finds onsets (attacks, hits) in one channel's detector signal, sample by sample.

    Each sample is predicted from the five before it by a linear predictor whose
    coefficients are re-estimated with Burg's method every 256 samples. Steady tones are
    predicted well and leave the error small; attacks are not. An onset is a rise of the
    short-term (1 ms) prediction-error energy above `threshold` times the long-term
    (150 ms) one, crossing from below, at most once per 256 samples.
*/
class OnsetDetectorBurg
{
public:
    static constexpr int frameLength = 256;
    static constexpr int order = 5;

    /** Computes the smoothing coefficients for `sampleRate` and clears everything else. */
    void prepare (double sampleRate) noexcept;

    /** Clears the history, coefficients and energies; keeps the smoothing coefficients. */
    void reset() noexcept;

    /** Steps the detector with one sample; returns 1 on an onset, else 0. */
    [[gnu::always_inline]] inline float processSample (float x, float thresholdIn) noexcept
    {
        threshold = thresholdIn > 0.01f ? thresholdIn : 0.01f;

        float prediction = 0.0f;
        for (int k = 1; k <= order; ++k)
            prediction += coeffs[(std::size_t) k - 1] * ring[(std::size_t) ((writePos - k) & ringMask)];

        ring[(std::size_t) writePos] = x;
        writePos = (writePos + 1) & ringMask;

        const auto error = x - prediction;
        const auto errorSquared = error * error;
        fastEnergy += fastCoef * (errorSquared - fastEnergy);
        slowEnergy += slowCoef * (errorSquared - slowEnergy);

        const auto ratio = fastEnergy / (slowEnergy > 1.0e-12f ? slowEnergy : 1.0e-12f);
        const bool above = ratio > threshold;
        float onset = 0.0f;

        if (above && ! aboveThreshold && refractory == 0)
        {
            onset = 1.0f;
            refractory = frameLength - 1;
        }
        else if (refractory > 0)
        {
            --refractory;
        }

        aboveThreshold = above;

        if (++frameCounter > frameLength - 1)
        {
            frameCounter = 0;
            computeBurgCoefficients();
        }

        return onset;
    }

    /** Re-estimates the prediction coefficients from the last 256 samples. */
    void computeBurgCoefficients() noexcept;

    const std::array<float, order>& getCoefficients() const noexcept { return coeffs; }
    float getFastCoefficient() const noexcept { return fastCoef; }
    float getSlowCoefficient() const noexcept { return slowCoef; }

private:
    static constexpr int ringMask = frameLength - 1;

    float threshold = 0.01f;
    int frameCounter = 0;
    int refractory = 0;
    bool aboveThreshold = false;
    std::array<float, frameLength> ring {};
    int writePos = 0;
    std::array<float, order> coeffs {};
    float fastEnergy = 0.0f, slowEnergy = 0.0f;
    float fastCoef = 0.0f, slowCoef = 0.0f;
};
