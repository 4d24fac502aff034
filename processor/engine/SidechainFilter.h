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
    /** One second-order Butterworth state-variable section, high-pass or low-pass. Its two
        states are those of the topology-preserving form (twice the integrators' values);
        the steps of that form are folded into one matrix step, so that each state depends
        on the one before through a single product and sum. */
    struct Section
    {
        /** k = 1/Q of a Butterworth response. */
        static constexpr double damping = 1.41421356237;

        void setCutoff (double frequency, double sampleRate, bool isHighPass) noexcept;
        void reset() noexcept { s1 = s2 = 0.0; }
        bool hasFiniteState() const noexcept;

        [[gnu::always_inline]] inline float processSample (double x) noexcept
        {
            const auto y = out0 * x + out1 * s1 + out2 * s2;
            const auto next1 = (in1 * x + a11 * s1) + a12 * s2;
            const auto next2 = (in2 * x + a21 * s1) + a22 * s2;
            s1 = next1;
            s2 = next2;
            return (float) y;
        }

        double a11 = 1.0, a12 = 0.0, a21 = 0.0, a22 = 1.0; // state to state
        double in1 = 0.0, in2 = 0.0;                       // input to state
        double out0 = 1.0, out1 = 0.0, out2 = 0.0;         // input and states to output
        double s1 = 0.0, s2 = 0.0;
    };

    void computeHighPass() noexcept;
    void computeLowPass() noexcept;

    Section highPass, lowPass;
    float highPassFrequency = 20.0f;
    float lowPassFrequency = 20000.0f;
    float sampleRate = 44100.0f;
};
