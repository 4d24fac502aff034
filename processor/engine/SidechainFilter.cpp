#include "processor/engine/SidechainFilter.h"

#include "processor/engine/BiquadSection.h"

#include <cmath>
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

void SidechainFilter::computeHighPass() noexcept { highPass.setCutoff (highPassFrequency, sampleRate); }
void SidechainFilter::computeLowPass() noexcept  { lowPass.setCutoff (lowPassFrequency, sampleRate); }

void SidechainFilter::Section::setCutoff (double frequency, double rate) noexcept
{
    // Pre-warped like the bilinear sections, and kept just below Nyquist the same way.
    constexpr double pi = 3.14159265358979323846;
    const auto g = std::tan (pi * BiquadSection::limitBelowNyquist (frequency, rate) / rate);
    a1 = 1.0 / (1.0 + g * (g + damping));
    a2 = g * a1;
    a3 = g * a2;
}

bool SidechainFilter::Section::hasFiniteState() const noexcept
{
    return std::isfinite (ic1) && std::isfinite (ic2);
}

namespace
{
/** One section's coefficients and states for two channels, lane 0 channel A, lane 1 B;
    the steps are those of SidechainFilter::Section, operation for operation. */
struct SectionPair
{
    template <typename Section>
    SectionPair (const Section& a, const Section& b) noexcept
        : a1 (_mm_set_pd (b.a1, a.a1)), a2 (_mm_set_pd (b.a2, a.a2)), a3 (_mm_set_pd (b.a3, a.a3)),
          ic1 (_mm_set_pd (b.ic1, a.ic1)), ic2 (_mm_set_pd (b.ic2, a.ic2))
    {
    }

    template <typename Section>
    void storeStates (Section& a, Section& b) const noexcept
    {
        a.ic1 = _mm_cvtsd_f64 (ic1);
        a.ic2 = _mm_cvtsd_f64 (ic2);
        b.ic1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (ic1, ic1));
        b.ic2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (ic2, ic2));
    }

    /** Advances both integrators; returns the band-pass value, `low` gets the low-pass. */
    [[gnu::always_inline]] inline __m128d step (__m128d x, __m128d& low) noexcept
    {
        const auto two = _mm_set1_pd (2.0);
        const auto v3 = _mm_sub_pd (x, ic2);
        const auto v1 = _mm_add_pd (_mm_mul_pd (a1, ic1), _mm_mul_pd (a2, v3));
        const auto v2 = _mm_add_pd (_mm_add_pd (ic2, _mm_mul_pd (a2, ic1)), _mm_mul_pd (a3, v3));
        ic1 = _mm_sub_pd (_mm_mul_pd (two, v1), ic1);
        ic2 = _mm_sub_pd (_mm_mul_pd (two, v2), ic2);
        low = v2;
        return v1;
    }

    [[gnu::always_inline]] inline __m128 processHighPass (__m128d x, __m128d damping) noexcept
    {
        __m128d low;
        const auto band = step (x, low);
        return _mm_cvtpd_ps (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (damping, band)), low));
    }

    [[gnu::always_inline]] inline __m128 processLowPass (__m128d x) noexcept
    {
        __m128d low;
        step (x, low);
        return _mm_cvtpd_ps (low);
    }

    __m128d a1, a2, a3, ic1, ic2;
};
} // namespace

void SidechainFilter::processPair (SidechainFilter& a, SidechainFilter& b, const float* inA, const float* inB,
                                   float* outA, float* outB, int numSamples) noexcept
{
    SectionPair highPass (a.highPass, b.highPass);
    SectionPair lowPass (a.lowPass, b.lowPass);
    const auto damping = _mm_set1_pd (Section::damping);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = _mm_set_ps (0.0f, 0.0f, inB[i], inA[i]);
        const auto high = highPass.processHighPass (_mm_cvtps_pd (x), damping);
        const auto y = lowPass.processLowPass (_mm_cvtps_pd (high));
        outA[i] = _mm_cvtss_f32 (y);
        outB[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    highPass.storeStates (a.highPass, b.highPass);
    lowPass.storeStates (a.lowPass, b.lowPass);
}
