/*
 * Turns the sample rate and a clamped band into the matrix coefficients of two state-variable
 * sections, then filters the sidechain through the high-pass and then the low-pass. prepare stores
 * the rate that every later setRange uses. processPair loads two filters' coefficients and states
 * into SSE2 lanes, filters both channels together and writes back only the states, so the next
 * block carries on from them.
 */
#include "processor/engine/SidechainFilter.h"

#include "processor/engine/BiquadSection.h"

#include <cmath>
#include <emmintrin.h>

SidechainFilter::SidechainFilter() noexcept
{
    // sampleRate is still the member's default here, so a new filter already holds valid 20 Hz and
    // 20 kHz sections at 44.1 kHz.
    prepare (sampleRate);
}

void SidechainFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;
    computeHighPass();
    computeLowPass();
}

void SidechainFilter::reset() noexcept
{
    highPass.reset();
    lowPass.reset();
}

void SidechainFilter::setRange (float requestedHighPass, float requestedLowPass) noexcept
{
    // The high-pass is capped by the low-pass still in place, then the low-pass is raised to at
    // least the new high-pass: with a low-pass of 5000, requests of 8000 and 12000 give 5000 and
    // 12000.
    auto hp = requestedHighPass < lowPassFrequency ? requestedHighPass : lowPassFrequency;
    hp = hp > 20.0f ? hp : 20.0f;

    auto lp = requestedLowPass < 20000.0f ? requestedLowPass : 20000.0f;
    lp = lp > hp ? lp : hp;

    if (hp != highPassFrequency)
    {
        highPassFrequency = hp;
        computeHighPass();
    }

    if (lp != lowPassFrequency)
    {
        lowPassFrequency = lp;
        computeLowPass();
    }
}

void SidechainFilter::computeHighPass() noexcept { highPass.setCutoff (highPassFrequency, sampleRate, true); }
void SidechainFilter::computeLowPass() noexcept  { lowPass.setCutoff (lowPassFrequency, sampleRate, false); }

void SidechainFilter::Section::setCutoff (double frequency, double rate, bool isHighPass) noexcept
{
    // Pre-warped like the bilinear sections, and kept just below Nyquist the same way.
    constexpr double pi = 3.14159265358979323846;
    // g is the pre-warped integrator gain: at a quarter of the rate it is tan(pi/4) = 1, so h1 =
    // h2 = h3 = 1/(2 + k), about 0.293.
    const auto g = std::tan (pi * BiquadSection::limitBelowNyquist (frequency, rate) / rate);
    const auto k = damping;
    const auto h1 = 1.0 / (1.0 + g * (g + k));
    const auto h2 = g * h1;
    const auto h3 = g * h2;

    // The topology-preserving steps, v3 = x - s2, v1 = h1 s1 + h2 v3, v2 = s2 + h2 s1 + h3 v3,
    // s1' = 2 v1 - s1, s2' = 2 v2 - s2, band-pass v1, low-pass v2, high-pass x - k v1 - v2,
    // written out as one matrix step.
    a11 = 2.0 * h1 - 1.0;
    a12 = -2.0 * h2;
    in1 = 2.0 * h2;
    a21 = 2.0 * h2;
    a22 = 1.0 - 2.0 * h3;
    in2 = 2.0 * h3;

    if (isHighPass)
    {
        // Expanding x - k v1 - v2 with v1 = h2 x + h1 s1 - h2 s2 gives these weights for the input
        // and the two states.
        out0 = 1.0 - k * h2 - h3;
        out1 = -k * h1 - h2;
        out2 = k * h2 - 1.0 + h3;
    }
    else
    {
        out0 = h3;
        out1 = h2;
        out2 = 1.0 - h3;
    }
}

bool SidechainFilter::Section::hasFiniteState() const noexcept
{
    return std::isfinite (s1) && std::isfinite (s2);
}

namespace
{
/** One section's coefficients and states for two channels, lane 0 channel A, lane 1 B;
    the step is SidechainFilter::Section's, operation for operation. */
struct SectionPair
{
    // _mm_set_pd takes the high lane first, so a lands in lane 0 and b in lane 1.
    template <typename Section>
    SectionPair (const Section& a, const Section& b) noexcept
        : a11 (_mm_set_pd (b.a11, a.a11)), a12 (_mm_set_pd (b.a12, a.a12)),
          a21 (_mm_set_pd (b.a21, a.a21)), a22 (_mm_set_pd (b.a22, a.a22)),
          in1 (_mm_set_pd (b.in1, a.in1)), in2 (_mm_set_pd (b.in2, a.in2)),
          out0 (_mm_set_pd (b.out0, a.out0)), out1 (_mm_set_pd (b.out1, a.out1)), out2 (_mm_set_pd (b.out2, a.out2)),
          s1 (_mm_set_pd (b.s1, a.s1)), s2 (_mm_set_pd (b.s2, a.s2))
    {
    }

    template <typename Section>
    void storeStates (Section& a, Section& b) const noexcept
    {
        a.s1 = _mm_cvtsd_f64 (s1);
        a.s2 = _mm_cvtsd_f64 (s2);
        b.s1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
        b.s2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
    }

    [[gnu::always_inline]] inline __m128 process (__m128d x) noexcept
    {
        // Same products and grouping of sums as the scalar step, with y taken from the states
        // before they advance, so each lane follows processSample operation for operation.
        const auto y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (out0, x), _mm_mul_pd (out1, s1)), _mm_mul_pd (out2, s2));
        const auto next1 = _mm_add_pd (_mm_add_pd (_mm_mul_pd (in1, x), _mm_mul_pd (a11, s1)), _mm_mul_pd (a12, s2));
        const auto next2 = _mm_add_pd (_mm_add_pd (_mm_mul_pd (in2, x), _mm_mul_pd (a21, s1)), _mm_mul_pd (a22, s2));
        s1 = next1;
        s2 = next2;
        return _mm_cvtpd_ps (y);
    }

    __m128d a11, a12, a21, a22, in1, in2, out0, out1, out2, s1, s2;
};
} // namespace

void SidechainFilter::processPair (SidechainFilter& a, SidechainFilter& b, const float* inA, const float* inB,
                                   float* outA, float* outB, int numSamples) noexcept
{
    SectionPair highPass (a.highPass, b.highPass);
    SectionPair lowPass (a.lowPass, b.lowPass);

    for (int i = 0; i < numSamples; ++i)
    {
        // Lanes 2 and 3 are filler that _mm_cvtps_pd ignores; both inputs are read before either
        // output is written, so in-place buffers work.
        const auto x = _mm_set_ps (0.0f, 0.0f, inB[i], inA[i]);
        const auto high = highPass.process (_mm_cvtps_pd (x));
        const auto y = lowPass.process (_mm_cvtps_pd (high));
        outA[i] = _mm_cvtss_f32 (y);
        outB[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // With numSamples zero or less the states go back as they came.
    highPass.storeStates (a.highPass, b.highPass);
    lowPass.storeStates (a.lowPass, b.lowPass);
}
