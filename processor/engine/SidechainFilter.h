#pragma once

/** The band-pass that shapes one channel's sidechain detector signal: a Butterworth
    high-pass followed by a Butterworth low-pass, the low-pass never below the high-pass.
    The range arrives once per block; coefficients are recomputed only when it changes.

    Both sections are state-variable filters in topology-preserving form (as
    juce::dsp::StateVariableTPTFilter, in double precision), not direct-form biquads: their
    states are the band-pass and low-pass values themselves, so a band that jumps from one
    block to the next (a reset, a preset, automation) moves the response without making
    the sections ring far above the signal. The response is the same second-order
    Butterworth one; each section's output is rounded to single precision.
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
        return lowPass.processLowPass (highPass.processHighPass (x));
    }

    /** Filters a stretch of both channels' sidechain signals in the two lanes of SSE2
        registers (in place too): each channel gets exactly what processSample would give
        it, at a fraction of the cost. */
    static void processPair (SidechainFilter& a, SidechainFilter& b, const float* inA, const float* inB,
                             float* outA, float* outB, int numSamples) noexcept;

    float getHighPassFrequency() const noexcept { return highPassFrequency; }
    float getLowPassFrequency() const noexcept  { return lowPassFrequency; }

private:
    /** One second-order Butterworth state-variable section; the caller takes its
        high-pass or its low-pass output. */
    struct Section
    {
        /** k = 1/Q of a Butterworth response. */
        static constexpr double damping = 1.41421356237;

        void setCutoff (double frequency, double sampleRate) noexcept;
        void reset() noexcept { ic1 = ic2 = 0.0; }
        bool hasFiniteState() const noexcept;

        struct Outputs { double band, low; };

        [[gnu::always_inline]] inline float processHighPass (double x) noexcept
        {
            const auto o = step (x);
            return (float) (x - damping * o.band - o.low);
        }

        [[gnu::always_inline]] inline float processLowPass (double x) noexcept
        {
            return (float) step (x).low;
        }

        /** Advances the two integrators. */
        [[gnu::always_inline]] inline Outputs step (double x) noexcept
        {
            const auto v3 = x - ic2;
            const auto v1 = a1 * ic1 + a2 * v3;
            const auto v2 = ic2 + a2 * ic1 + a3 * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            return { v1, v2 };
        }

        double a1 = 1.0, a2 = 0.0, a3 = 0.0; // from g = tan (pi f / fs) and the damping
        double ic1 = 0.0, ic2 = 0.0;         // the integrators' states
    };

    void computeHighPass() noexcept;
    void computeLowPass() noexcept;

    Section highPass, lowPass;
    float highPassFrequency = 20.0f;
    float lowPassFrequency = 20000.0f;
    float sampleRate = 44100.0f;
};
