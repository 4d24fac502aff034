#include "processor/engine/OnsetDetectorBurg.h"

#include "processor/engine/FastTanh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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
    using Quad = pulsotrope::simd::Lanes<4>::Floats;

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

        // The four energies in the lanes of one vector (fast A, slow A, fast B, slow B),
        // each lane as stepEnergies() computes it; the decisions fill the time that the
        // energies' recursion leaves.
        Quad energies { stateA.fastEnergy, stateA.slowEnergy, stateB.fastEnergy, stateB.slowEnergy };
        const Quad coefficients { stateA.fastCoef, stateA.slowCoef, stateB.fastCoef, stateB.slowCoef };
        const Quad floor = Quad {} + 1.0e-12f;
        auto decisionsA = beginDecisions (stateA, thresholdA);
        auto decisionsB = beginDecisions (stateB, thresholdB);

        for (int i = 0; i < count; ++i)
        {
            energies += coefficients * (Quad { errorsA[i], errorsA[i], errorsB[i], errorsB[i] } - energies);
            const auto slow = __builtin_shufflevector (energies, energies, 1, 1, 3, 3);
            const auto ratios = energies / (slow > floor ? slow : floor);
            onsetsA[start + i] = decide (decisionsA, ratios[0], i);
            onsetsB[start + i] = decide (decisionsB, ratios[2], i);
        }

        stateA.fastEnergy = energies[0];
        stateA.slowEnergy = energies[1];
        stateB.fastEnergy = energies[2];
        stateB.slowEnergy = energies[3];
        endDecisions (stateA, decisionsA, count);
        endDecisions (stateB, decisionsB, count);
        start += count;

        // Both frames always end together (the two detectors start and step together),
        // but either may also be due alone.
        const bool dueA = stateA.frameCounter == 0, dueB = stateB.frameCounter == 0;

        if (dueA || dueB)
        {
            a.state = stateA;
            b.state = stateB;

            if (dueA && dueB)
                burgPair (a, b);
            else
                (dueA ? a : b).computeBurgCoefficients();

            stateA = a.state;
            stateB = b.state;
        }
    }

    a.state = stateA;
    b.state = stateB;
}

namespace
{
/** One stage's reflection coefficient from its two sums, and the Levinson update of the
    error filter's coefficients a (a[0] is the implicit 1 of x[n] + sum a_j x[n-j]). */
float reflect (float num, float den, std::size_t m, std::array<float, OnsetDetectorBurg::order + 1>& a) noexcept
{
    auto k = den > 1.0e-30f ? -2.0f * num / den : 0.0f;
    k = k > 0.9999f ? 0.9999f : (k < -0.9999f ? -0.9999f : k);

    // On the values before this stage.
    const auto previous = a;
    for (std::size_t j = 1; j < m; ++j)
        a[j] = previous[j] + k * previous[m - j];
    a[m] = k;

    return k;
}
} // namespace

// Burg's method of order 5 over the last 256 samples.
void OnsetDetectorBurg::computeBurgCoefficients() noexcept
{
    constexpr std::size_t n = frameLength;

    // Forward and backward prediction errors, oldest sample first; each stage writes the
    // next ones into the other pair of arrays (below the stage's first index they are
    // never read again).
    using Errors = std::array<float, n>;
    std::array<Errors, 4> errors;
    auto *f = &errors[0], *g = &errors[1], *nextF = &errors[2], *nextG = &errors[3];

    const auto* frame = ring.data() + state.writePos;
    std::copy (frame, frame + n, f->begin());
    *g = *f;

    std::array<float, order + 1> a {};

    for (std::size_t m = 1; m <= (std::size_t) order; ++m)
    {
        float num = 0.0f, den = 0.0f;

        for (std::size_t i = m; i < n; ++i)
        {
            const auto fi = (*f)[i];
            const auto gPrev = (*g)[i - 1];
            num += fi * gPrev;
            den += fi * fi + gPrev * gPrev;
        }

        const auto k = reflect (num, den, m, a);

        // Each new error from the previous stage's (an elementwise loop the compiler
        // vectorises).
        for (std::size_t i = m; i < n; ++i)
        {
            (*nextF)[i] = (*f)[i] + k * (*g)[i - 1];
            (*nextG)[i] = (*g)[i - 1] + k * (*f)[i];
        }

        std::swap (f, nextF);
        std::swap (g, nextG);
    }

    for (std::size_t j = 1; j <= (std::size_t) order; ++j)
        state.coeffs[j - 1] = -a[j];
}

// computeBurgCoefficients for two detectors side by side: their errors interleaved
// (sample i of A at [2i], of B at [2i + 1]), so that one vector holds a sample of both,
// or two samples of both, and one holds the four sums of a stage. Lane by lane the
// arithmetic is that of each detector on its own, in the same order.
void OnsetDetectorBurg::burgPair (OnsetDetectorBurg& detectorA, OnsetDetectorBurg& detectorB) noexcept
{
    constexpr std::size_t n = frameLength;
    using Pair = pulsotrope::simd::Lanes<2>::Floats; // one sample of both
    using Quad = pulsotrope::simd::Lanes<4>::Floats; // two samples of both, or the sums

    const auto load = [] (const float* values, auto vector) noexcept
    {
        std::memcpy (&vector, values, sizeof (vector));
        return vector;
    };

    const auto store = [] (float* values, const auto& vector) noexcept { std::memcpy (values, &vector, sizeof (vector)); };

    // Runs `one (i)` or `two (i)` (samples i and i + 1) over the samples from `first` to
    // the end of the frame, in order.
    const auto forSamples = [] (std::size_t first, auto&& one, auto&& two) noexcept
    {
        auto i = first;
        if ((n - i) % 2 != 0)
            one (i++);

        for (; i < n; i += 2)
            two (i);
    };

    using Errors = std::array<float, 2 * n>;
    std::array<Errors, 4> errors;
    auto *f = &errors[0], *g = &errors[1], *nextF = &errors[2], *nextG = &errors[3];

    const auto* frameA = detectorA.ring.data() + detectorA.state.writePos;
    const auto* frameB = detectorB.ring.data() + detectorB.state.writePos;
    for (std::size_t i = 0; i < n; ++i)
    {
        (*f)[2 * i] = frameA[i];
        (*f)[2 * i + 1] = frameB[i];
    }

    *g = *f;

    std::array<float, order + 1> a {}, b {};

    for (std::size_t m = 1; m <= (std::size_t) order; ++m)
    {
        // The numerators of A and B, then their denominators.
        Quad sums {};

        forSamples (m, [&] (std::size_t i)
        {
            const auto fi = load (f->data() + 2 * i, Pair {});
            const auto gPrev = load (g->data() + 2 * i - 2, Pair {});
            const auto num = fi * gPrev, den = fi * fi + gPrev * gPrev;
            sums += Quad { num[0], num[1], den[0], den[1] };
        },
        [&] (std::size_t i)
        {
            const auto fi = load (f->data() + 2 * i, Quad {});
            const auto gPrev = load (g->data() + 2 * i - 2, Quad {});
            const auto num = fi * gPrev, den = fi * fi + gPrev * gPrev;
            sums += __builtin_shufflevector (num, den, 0, 1, 4, 5);
            sums += __builtin_shufflevector (num, den, 2, 3, 6, 7);
        });

        const auto kA = reflect (sums[0], sums[2], m, a);
        const auto kB = reflect (sums[1], sums[3], m, b);

        const Pair k2 { kA, kB };
        const Quad k4 { kA, kB, kA, kB };

        forSamples (m, [&] (std::size_t i)
        {
            const auto fOld = load (f->data() + 2 * i, Pair {});
            const auto gOld = load (g->data() + 2 * i - 2, Pair {});
            store (nextF->data() + 2 * i, fOld + k2 * gOld);
            store (nextG->data() + 2 * i, gOld + k2 * fOld);
        },
        [&] (std::size_t i)
        {
            const auto fOld = load (f->data() + 2 * i, Quad {});
            const auto gOld = load (g->data() + 2 * i - 2, Quad {});
            store (nextF->data() + 2 * i, fOld + k4 * gOld);
            store (nextG->data() + 2 * i, gOld + k4 * fOld);
        });

        std::swap (f, nextF);
        std::swap (g, nextG);
    }

    for (std::size_t j = 1; j <= (std::size_t) order; ++j)
    {
        detectorA.state.coeffs[j - 1] = -a[j];
        detectorB.state.coeffs[j - 1] = -b[j];
    }
}
