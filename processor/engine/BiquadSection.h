#pragma once

#include <cmath>

/** One second-order filter section in transposed direct form II.

    Coefficients and states are double precision; every output is rounded to single
    precision before the rest of the engine uses it, so all sections of the engine
    hand floats to each other. The coefficient helpers keep every frequency just below
    Nyquist: a 20 kHz corner at 44.1 kHz or below would otherwise make the section
    unstable.
*/
class BiquadSection
{
public:
    /** The highest frequency any section is computed for, as a fraction of the rate. */
    static constexpr double maxFrequencyRatio = 0.45;

    /** The Q of a second-order Butterworth response (1/Q = 1.41421356237). */
    static constexpr double butterworthQ = 1.0 / 1.41421356237;

    /** Second-order high-pass with the given Q (bilinear transform, pre-warped). */
    void setHighPass (double frequency, double q, double sampleRate) noexcept;

    /** Second-order low-pass with the given Q (bilinear transform, pre-warped). */
    void setLowPass (double frequency, double q, double sampleRate) noexcept;

    /** Sets the five coefficients directly (a0 normalised to 1). */
    void setCoefficients (double b0, double b1, double b2, double a1, double a2) noexcept;

    /** Makes the section pass its input unchanged. */
    void setIdentity() noexcept { setCoefficients (1.0, 0.0, 0.0, 0.0, 0.0); }

    /** Clears the two states; the coefficients stay. */
    void reset() noexcept { s1 = s2 = 0.0; }

    bool hasFiniteState() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }

    [[gnu::always_inline]] inline float processSample (double x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return (float) y;
    }

    /** `frequency` limited to just below Nyquist for `sampleRate`. */
    static double limitBelowNyquist (double frequency, double sampleRate) noexcept;

    struct Coefficients { double b0, b1, b2, a1, a2; };
    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    struct State { double s1, s2; };
    State getState() const noexcept { return { s1, s2 }; }
    void setState (State state) noexcept { s1 = state.s1; s2 = state.s2; }

private:
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};
