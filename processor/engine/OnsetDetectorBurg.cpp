#include "processor/engine/OnsetDetectorBurg.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
    state.fastCoef = smoothingCoefficient (0.001f * rate);
    state.slowCoef = smoothingCoefficient (0.15f * rate);
    reset();
}

void OnsetDetectorBurg::reset() noexcept
{
    const auto fastCoef = state.fastCoef, slowCoef = state.slowCoef;
    state = State {};
    state.fastCoef = fastCoef;
    state.slowCoef = slowCoef;
    ring.fill (0.0f);
}

void OnsetDetectorBurg::processPair (OnsetDetectorBurg& a, const float* xA, float thresholdA,
                                     OnsetDetectorBurg& b, const float* xB, float thresholdB,
                                     float* onsetsA, float* onsetsB, int numSamples) noexcept
{
    // Local copies the compiler can keep in registers; the ring stays where it is.
    auto stateA = a.state, stateB = b.state;
    float errorsA[frameLength], errorsB[frameLength];

    // In pieces that end where a frame ends: the predictions of a piece all use the
    // coefficients of its frame.
    for (int start = 0; start < numSamples;)
    {
        const auto count = std::min ({ numSamples - start, frameLength - stateA.frameCounter, frameLength - stateB.frameCounter });
        predict (stateA, a.ring, xA + start, errorsA, count);
        predict (stateB, b.ring, xB + start, errorsB, count);

        for (int i = 0; i < count; ++i)
        {
            onsetsA[start + i] = follow (stateA, errorsA[i], thresholdA);
            onsetsB[start + i] = follow (stateB, errorsB[i], thresholdB);
        }

        start += count;

        // Both frames always end together (the two detectors start and step together),
        // but either may also be due alone.
        const bool dueA = stateA.frameCounter == 0, dueB = stateB.frameCounter == 0;

        if (dueA || dueB)
        {
            a.state = stateA;
            b.state = stateB;

            if (dueA && dueB)
                burg<2> ({ &a, &b });
            else
                (dueA ? a : b).computeBurgCoefficients();

            stateA = a.state;
            stateB = b.state;
        }
    }

    a.state = stateA;
    b.state = stateB;
}

void OnsetDetectorBurg::computeBurgCoefficients() noexcept
{
    burg<1> ({ this });
}

// Burg's method of order 5 over each detector's last 256 samples. With two detectors the
// loops run both side by side; each detector's arithmetic is the same as on its own.
template <std::size_t count>
void OnsetDetectorBurg::burg (const std::array<OnsetDetectorBurg*, count>& detectors) noexcept
{
    constexpr std::size_t n = frameLength;

    // Forward and backward prediction errors, oldest sample first, per detector; each
    // stage writes the next ones into the other pair of arrays (below the stage's first
    // index they are never read again).
    using Errors = std::array<float, n>;
    std::array<std::array<Errors, 4>, count> errors;
    std::array<Errors*, count> f, g, nextF, nextG;

    for (std::size_t c = 0; c < count; ++c)
    {
        f[c] = &errors[c][0];
        g[c] = &errors[c][1];
        nextF[c] = &errors[c][2];
        nextG[c] = &errors[c][3];

        const auto* frame = detectors[c]->ring.data() + detectors[c]->state.writePos;
        std::copy (frame, frame + n, f[c]->begin());
        *g[c] = *f[c];
    }

    // a[0] is the implicit 1 of the error filter x[n] + sum a_j x[n-j].
    std::array<std::array<float, order + 1>, count> a {};

    for (std::size_t m = 1; m <= (std::size_t) order; ++m)
    {
        std::array<float, count> num {}, den {};

        for (std::size_t i = m; i < n; ++i)
        {
            for (std::size_t c = 0; c < count; ++c)
            {
                const auto fi = (*f[c])[i];
                const auto gPrev = (*g[c])[i - 1];
                num[c] += fi * gPrev;
                den[c] += fi * fi + gPrev * gPrev;
            }
        }

        for (std::size_t c = 0; c < count; ++c)
        {
            auto k = den[c] > 1.0e-30f ? -2.0f * num[c] / den[c] : 0.0f;
            k = k > 0.9999f ? 0.9999f : (k < -0.9999f ? -0.9999f : k);

            // Levinson update on the values before this stage.
            const auto previous = a[c];
            for (std::size_t j = 1; j < m; ++j)
                a[c][j] = previous[j] + k * previous[m - j];
            a[c][m] = k;

            // Error update, each new error from the previous stage's (an elementwise loop
            // the compiler vectorises).
            const auto* __restrict fOld = f[c]->data();
            const auto* __restrict gOld = g[c]->data();
            auto* __restrict fNew = nextF[c]->data();
            auto* __restrict gNew = nextG[c]->data();

            for (std::size_t i = m; i < n; ++i)
            {
                fNew[i] = fOld[i] + k * gOld[i - 1];
                gNew[i] = gOld[i - 1] + k * fOld[i];
            }

            std::swap (f[c], nextF[c]);
            std::swap (g[c], nextG[c]);
        }
    }

    for (std::size_t c = 0; c < count; ++c)
        for (std::size_t j = 1; j <= (std::size_t) order; ++j)
            detectors[c]->state.coeffs[j - 1] = -a[c][j];
}
