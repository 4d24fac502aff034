/*
 * Turns the output filter's settings into section coefficients. Each setter limits its inputs,
 * compares them with the stored values and recomputes only the section whose values changed.
 * prepare recomputes every section, including the fixed DC blocker, for a new rate. The high-pass
 * and low-pass limit each other, so the high-pass frequency never ends above the low-pass one.
 */
#include "processor/engine/OutputFilter.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.28318530717958647692;
constexpr float dcBlockFrequency = 10.0f;

/** 20 Hz to 20 kHz: above the top the top, not above the bottom the bottom. */
float limitAudible (float frequency) noexcept
{
    // A NaN fails both comparisons and becomes 20 Hz; 25000 gives 20000.
    return frequency > 20000.0f ? 20000.0f : (frequency > 20.0f ? frequency : 20.0f);
}

float limitGain (float gainDb) noexcept
{
    // A NaN gain becomes -12 dB.
    return gainDb > 12.0f ? 12.0f : (gainDb > -12.0f ? gainDb : -12.0f);
}

float limitHpLpQ (float q) noexcept
{
    return q > OutputFilter::HP_LP_Q_MAX ? OutputFilter::HP_LP_Q_MAX
                                         : (q > OutputFilter::HP_LP_Q_MIN ? q : OutputFilter::HP_LP_Q_MIN);
}

float limitBellQ (float q) noexcept
{
    return q > 17.31f ? 17.31f : (q > 0.3f ? q : 0.3f);
}
} // namespace

//==============================================================================
void OutTwoPolePeak::setCoefficients (float freq, float gainDb, float q, float sampleRate) noexcept
{
    const double fs = sampleRate;
    const auto a = std::pow (10.0, (double) gainDb / 40.0);
    const auto w = twoPi * limitBelowNyquist (freq, fs) / fs;
    const auto alpha = std::sin (w) / (2.0 * (double) q);
    const auto cosW = std::cos (w);
    // Everything is divided by a0 = 1 + alpha / A. At 0 dB A is 1, so numerator and denominator
    // match and the section passes its input unchanged.
    const auto n = 1.0 + alpha / a;

    setCoefficients ((1.0 + alpha * a) / n, -2.0 * cosW / n, (1.0 - alpha * a) / n,
                     -2.0 * cosW / n, (1.0 - alpha / a) / n);
}

void OutTiltBiquad::setCoefficients (float freq, float gainDb, float sampleRate) noexcept
{
    // Skipping the formula here gives an exact identity rather than one that is only nearly flat.
    if (std::abs (gainDb) < 0.01f)
    {
        setIdentity();
        return;
    }

    const double fs = sampleRate;
    const auto a = std::pow (10.0, (double) gainDb / 20.0);
    const auto w = twoPi * limitBelowNyquist (freq, fs) / fs;
    const auto c = std::cos (w);
    // With A = 10^(gain/20), the shelf itself lifts the lows by 2 × gain dB. Dividing its
    // numerator by A then centres it: for 6 dB, A ≈ 1.995, which gives +6 dB at 0 Hz and -6 dB
    // towards Nyquist.
    const auto beta = 2.0 * std::sqrt (a) * 0.70710678118 * std::sin (w);

    const auto a0 = (a + 1.0) + (a - 1.0) * c + beta;
    const auto shelfB0 = a * ((a + 1.0) - (a - 1.0) * c + beta);
    const auto shelfB1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
    const auto shelfB2 = a * ((a + 1.0) - (a - 1.0) * c - beta);
    const auto shelfA1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
    const auto shelfA2 = (a + 1.0) + (a - 1.0) * c - beta;

    setCoefficients (shelfB0 / (a * a0), shelfB1 / (a * a0), shelfB2 / (a * a0), shelfA1 / a0, shelfA2 / a0);
}

//==============================================================================
OutputFilter::OutputFilter() noexcept
{
    // Runs with the default 44.1 kHz, so every section has valid coefficients before the first
    // prepare.
    prepare (sampleRate);
}

void OutputFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;

    computeHighPass();
    computeBell();
    computeLowPass();
    computeBassTilt();
    computeTrebleTilt();
    // The DC blocker is a Butterworth high-pass whose frequency never changes, so it is only
    // recomputed here with the rate.
    dcBlock.setHighPass (dcBlockFrequency, BiquadSection::butterworthQ, sampleRate);
}

void OutputFilter::reset() noexcept
{
    hp.reset();
    bell.reset();
    lp.reset();
    bassTilt.reset();
    trebleTilt.reset();
    dcBlock.reset();
}

//==============================================================================
void OutputFilter::setHighPass (float frequency, float q) noexcept
{
    // Capped by the stored low-pass frequency, then raised to 20 Hz. With the low-pass at 1 kHz, a
    // request for 5 kHz gives 1 kHz, even if a later setLowPass call in the same block raises the
    // low-pass.
    auto f = frequency < lpFreq ? frequency : lpFreq;
    f = f > 20.0f ? f : 20.0f;
    const auto limitedQ = limitHpLpQ (q);

    // Exact comparison: any change in the limited values triggers a recomputation, and an
    // unchanged value triggers none.
    if (f != hpFreq || limitedQ != hpQ)
    {
        hpFreq = f;
        hpQ = limitedQ;
        computeHighPass();
    }
}

void OutputFilter::setBell (float frequency, float gainDb, float q) noexcept
{
    const auto f = limitAudible (frequency);
    const auto g = limitGain (gainDb);
    const auto limitedQ = limitBellQ (q);

    if (f != midFreq || g != midGain || limitedQ != midQ)
    {
        midFreq = f;
        midGain = g;
        midQ = limitedQ;
        computeBell();
    }
}

void OutputFilter::setLowPass (float frequency, float q) noexcept
{
    auto f = frequency < 20000.0f ? frequency : 20000.0f;
    // Capped at 20 kHz, then raised to the high-pass frequency, the mirror of setHighPass.
    f = f > hpFreq ? f : hpFreq;
    const auto limitedQ = limitHpLpQ (q);

    if (f != lpFreq || limitedQ != lpQ)
    {
        lpFreq = f;
        lpQ = limitedQ;
        computeLowPass();
    }
}

void OutputFilter::setModeX (bool shouldUseModeX) noexcept
{
    // Repeating the current mode must not clear the active sections.
    if (shouldUseModeX == eqModeX)
        return;

    eqModeX = shouldUseModeX;

    // The sections that become active start from silence; the bell carries on.
    if (eqModeX)
    {
        hp.reset();
        lp.reset();
    }
    else
    {
        bassTilt.reset();
        trebleTilt.reset();
    }
}

void OutputFilter::setBassTilt (float frequency, float gainDb) noexcept
{
    if (updateTilt (bassTiltFreq, bassTiltGain, frequency, gainDb))
        computeBassTilt();
}

void OutputFilter::setTrebleTilt (float frequency, float gainDb) noexcept
{
    if (updateTilt (trebleTiltFreq, trebleTiltGain, frequency, gainDb))
        computeTrebleTilt();
}

bool OutputFilter::updateTilt (float& storedFrequency, float& storedGain, float frequency, float gainDb) noexcept
{
    const auto f = limitAudible (frequency);
    const auto g = limitGain (gainDb);

    // Compares the limited values, so requests beyond the limits that limit to the stored values
    // change nothing.
    if (f == storedFrequency && g == storedGain)
        return false;

    storedFrequency = f;
    storedGain = g;
    return true;
}

//==============================================================================
void OutputFilter::computeHighPass() noexcept   { hp.setHighPass (hpFreq, hpQ, sampleRate); }
void OutputFilter::computeLowPass() noexcept    { lp.setLowPass (lpFreq, lpQ, sampleRate); }
void OutputFilter::computeBell() noexcept       { bell.setCoefficients (midFreq, midGain, midQ, sampleRate); }
void OutputFilter::computeBassTilt() noexcept   { bassTilt.setCoefficients (bassTiltFreq, bassTiltGain, sampleRate); }
void OutputFilter::computeTrebleTilt() noexcept { trebleTilt.setCoefficients (trebleTiltFreq, trebleTiltGain, sampleRate); }
