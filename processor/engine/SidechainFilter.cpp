#include "processor/engine/SidechainFilter.h"

#include <emmintrin.h>

SidechainFilter::SidechainFilter() noexcept
{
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

void SidechainFilter::computeHighPass() noexcept { highPass.setHighPass (highPassFrequency, BiquadSection::butterworthQ, sampleRate); }
void SidechainFilter::computeLowPass() noexcept  { lowPass.setLowPass (lowPassFrequency, BiquadSection::butterworthQ, sampleRate); }

namespace
{
/** One section's coefficients and states for two channels, lane 0 channel A, lane 1 B. */
struct SectionPair
{
    SectionPair (const BiquadSection& a, const BiquadSection& b) noexcept
    {
        const auto ca = a.getCoefficients(), cb = b.getCoefficients();
        const auto sa = a.getState(), sb = b.getState();
        b0 = _mm_set_pd (cb.b0, ca.b0);
        b1 = _mm_set_pd (cb.b1, ca.b1);
        b2 = _mm_set_pd (cb.b2, ca.b2);
        a1 = _mm_set_pd (cb.a1, ca.a1);
        a2 = _mm_set_pd (cb.a2, ca.a2);
        s1 = _mm_set_pd (sb.s1, sa.s1);
        s2 = _mm_set_pd (sb.s2, sa.s2);
    }

    void storeStates (BiquadSection& a, BiquadSection& b) const noexcept
    {
        a.setState ({ _mm_cvtsd_f64 (s1), _mm_cvtsd_f64 (s2) });
        b.setState ({ _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1)), _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2)) });
    }

    /** The section step of BiquadSection::processSample, output rounded to float. */
    [[gnu::always_inline]] inline __m128 process (__m128d x) noexcept
    {
        const auto y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        return _mm_cvtpd_ps (y);
    }

    __m128d b0, b1, b2, a1, a2, s1, s2;
};
} // namespace

void SidechainFilter::processPair (SidechainFilter& a, SidechainFilter& b, const float* inA, const float* inB,
                                   float* outA, float* outB, int numSamples) noexcept
{
    SectionPair highPass (a.highPass, b.highPass);
    SectionPair lowPass (a.lowPass, b.lowPass);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = _mm_set_ps (0.0f, 0.0f, inB[i], inA[i]);
        const auto high = highPass.process (_mm_cvtps_pd (x));
        const auto y = lowPass.process (_mm_cvtps_pd (high));
        outA[i] = _mm_cvtss_f32 (y);
        outB[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    highPass.storeStates (a.highPass, b.highPass);
    lowPass.storeStates (a.lowPass, b.lowPass);
}
