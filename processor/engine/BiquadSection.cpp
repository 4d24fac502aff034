/*
 * Derives normalised second-order high- and low-pass coefficients by the pre-warped bilinear
 * transform. Both share the denominator d, and dividing by it makes a0 one. Every corner is first
 * capped at 0.45 of the rate.
 */
#include "processor/engine/BiquadSection.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** tan (pi f / fs) for the bilinear transform, with f kept below Nyquist. */
double prewarp (double frequency, double sampleRate) noexcept
{
    // The argument equals pi f / fs: a 20 kHz request at 48 kHz is capped to 21.6 kHz, giving k =
    // tan(0.45 pi), about 6.31.
    return std::tan (2.0 * pi * BiquadSection::limitBelowNyquist (frequency, sampleRate) / sampleRate * 0.5);
}
} // namespace

double BiquadSection::limitBelowNyquist (double frequency, double sampleRate) noexcept
{
    const auto limit = maxFrequencyRatio * sampleRate;
    return frequency < limit ? frequency : limit;
}

void BiquadSection::setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
{
    b0 = newB0;
    b1 = newB1;
    b2 = newB2;
    a1 = newA1;
    a2 = newA2;
}

void BiquadSection::setHighPass (double frequency, double q, double sampleRate) noexcept
{
    const auto k = prewarp (frequency, sampleRate);
    const auto d = 1.0 + k / q + k * k;
    setCoefficients (1.0 / d, -2.0 / d, 1.0 / d, 2.0 * (k * k - 1.0) / d, (1.0 - k / q + k * k) / d);
}

void BiquadSection::setLowPass (double frequency, double q, double sampleRate) noexcept
{
    const auto k = prewarp (frequency, sampleRate);
    const auto d = 1.0 + k / q + k * k;
    const auto k2 = k * k;
    // Numerator and denominator coefficients both sum to 4k²/d, so the gain at DC is exactly one.
    setCoefficients (k2 / d, 2.0 * k2 / d, k2 / d, 2.0 * (k2 - 1.0) / d, (1.0 - k / q + k2) / d);
}
