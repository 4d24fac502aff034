#pragma once

#include "processor/engine/BiquadSection.h"

/** The band-pass that shapes one channel's sidechain detector signal: a Butterworth
    high-pass followed by a Butterworth low-pass, the low-pass never below the high-pass.
    The range arrives once per block; coefficients are recomputed only when it changes.
*/
class SidechainFilter
{
public:
    SidechainFilter() noexcept;

    /** Recomputes both sections for the new rate; the states carry on. */
    void prepare (double sampleRate) noexcept;

    /** Clears both states. */
    void reset() noexcept;

    bool hasFiniteState() const noexcept { return highPass.hasFiniteState() && lowPass.hasFiniteState(); }

    /** The high-pass follows the requested frequency up to the previous block's low-pass
        (and no lower than 20 Hz); the low-pass goes up to 20 kHz and no lower than the
        new high-pass. */
    void setRange (float requestedHighPass, float requestedLowPass) noexcept;

    [[gnu::always_inline]] inline float processSample (float x) noexcept
    {
        return lowPass.processSample (highPass.processSample (x));
    }

    /** Filters a stretch of both channels' sidechain signals in the two lanes of SSE2
        registers (in place too): each channel gets exactly what processSample would give
        it, at a fraction of the cost. */
    static void processPair (SidechainFilter& a, SidechainFilter& b, const float* inA, const float* inB,
                             float* outA, float* outB, int numSamples) noexcept;

    float getHighPassFrequency() const noexcept { return highPassFrequency; }
    float getLowPassFrequency() const noexcept  { return lowPassFrequency; }

private:
    void computeHighPass() noexcept;
    void computeLowPass() noexcept;

    BiquadSection highPass, lowPass;
    float highPassFrequency = 20.0f;
    float lowPassFrequency = 20000.0f;
    float sampleRate = 44100.0f;
};
