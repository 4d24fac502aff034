#include "processor/OnsetDetectorBurg.h"

#include <cmath>

namespace
{
/** One-pole coefficient for a time constant of `samples`; 1 - 1/e for very short ones. */
float smoothingCoefficient (float samples) noexcept
{
    return samples > 1.0f ? 1.0f - std::exp (-1.0f / samples) : 0.63212055f;
}
} // namespace

void OnsetDetectorBurg::prepare (double sampleRate) noexcept
{
    const auto rate = (float) sampleRate;
    fastCoef = smoothingCoefficient (0.001f * rate);
    slowCoef = smoothingCoefficient (0.15f * rate);
    reset();
}

void OnsetDetectorBurg::reset() noexcept
{
    ring.fill (0.0f);
    writePos = 0;
    frameCounter = 0;
    refractory = 0;
    aboveThreshold = false;
    coeffs.fill (0.0f);
    fastEnergy = 0.0f;
    slowEnergy = 0.0f;
}

void OnsetDetectorBurg::computeBurgCoefficients() noexcept
{
    constexpr int n = frameLength;

    // Forward and backward prediction errors, oldest sample first.
    std::array<float, n> f {}, g {};
    for (int i = 0; i < n; ++i)
        f[(std::size_t) i] = g[(std::size_t) i] = ring[(std::size_t) ((writePos + i) & ringMask)];

    // a[0] is the implicit 1 of the error filter x[n] + sum a_j x[n-j].
    std::array<float, order + 1> a {};

    for (int m = 1; m <= order; ++m)
    {
        float num = 0.0f, den = 0.0f;

        for (int i = m; i < n; ++i)
        {
            const auto fi = f[(std::size_t) i];
            const auto gPrev = g[(std::size_t) i - 1];
            num += fi * gPrev;
            den += fi * fi + gPrev * gPrev;
        }

        auto k = den > 1.0e-30f ? -2.0f * num / den : 0.0f;
        k = k > 0.9999f ? 0.9999f : (k < -0.9999f ? -0.9999f : k);

        // Levinson update on the values before this stage.
        const auto previous = a;
        for (int j = 1; j < m; ++j)
            a[(std::size_t) j] = previous[(std::size_t) j] + k * previous[(std::size_t) (m - j)];
        a[(std::size_t) m] = k;

        // Error update, from the top down so that g[i - 1] is still the previous stage's.
        for (int i = n - 1; i >= m; --i)
        {
            const auto fi = f[(std::size_t) i];
            f[(std::size_t) i] = fi + k * g[(std::size_t) i - 1];
            g[(std::size_t) i] = g[(std::size_t) i - 1] + k * fi;
        }
    }

    for (int j = 1; j <= order; ++j)
        coeffs[(std::size_t) j - 1] = -a[(std::size_t) j];
}
