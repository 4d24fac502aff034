/*
 * Band-limits the sidechain with a Butterworth high-pass and low-pass section. prepare()
 * recomputes both for a rate, and setRange() clamps the corners and recomputes only a corner that
 * moved. reset() clears the filter states but keeps the coefficients.
 */
#include "processor/SidechainFilter.h"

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
    // The high-pass is capped by the current low-pass corner, and the low-pass is then kept at or
    // above the new high-pass: requesting 500 and 200 Hz while the low-pass sits at 1000 Hz gives
    // 500 and 500.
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
