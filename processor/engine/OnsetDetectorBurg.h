#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

/** Finds onsets (attacks, hits) in one channel's detector signal, sample by sample.

    Each sample is predicted from the five before it by a linear predictor whose
    coefficients are re-estimated with Burg's method every 256 samples. Steady tones are
    predicted well and leave the error small; attacks are not. An onset is a rise of the
    short-term (1 ms) prediction-error energy above `threshold` times the long-term
    (150 ms) one, crossing from below, at most once per 256 samples.
*/
class OnsetDetectorBurg
{
public:
    static constexpr int frameLength = 256;
    static constexpr int order = 5;

    /** Computes the smoothing coefficients for `sampleRate` and clears everything else. */
    void prepare (double sampleRate) noexcept;

    /** Clears the history, coefficients and energies; keeps the smoothing coefficients. */
    void reset() noexcept;

    /** Steps the detector with one sample; returns 1 on an onset, else 0. */
    float processSample (float x, float threshold) noexcept
    {
        float errorSquared;
        predict (state, ring, &x, &errorSquared, 1);

        auto decisions = beginDecisions (state, threshold);
        const auto onset = decide (decisions, stepEnergies (state, errorSquared), 0);
        endDecisions (state, decisions, 1);

        if (state.frameCounter == 0)
            computeBurgCoefficients();

        return onset;
    }

    /** processSample over a stretch of two detectors' signals at once: each gets exactly
        the onsets it would get sample by sample. Their state stays in registers meanwhile
        and their block computations run side by side, which makes this much faster than
        stepping them one after the other. */
    static void processPair (OnsetDetectorBurg& a, const float* xA, float thresholdA,
                             OnsetDetectorBurg& b, const float* xB, float thresholdB,
                             float* onsetsA, float* onsetsB, int numSamples) noexcept;

    /** Re-estimates the prediction coefficients from the last 256 samples. */
    void computeBurgCoefficients() noexcept;

    /** False once a sample that was not finite reached the energies or the coefficients. */
    bool hasFiniteState() const noexcept
    {
        auto finite = std::isfinite (state.fastEnergy) && std::isfinite (state.slowEnergy);
        for (const auto c : state.coeffs)
            finite = finite && std::isfinite (c);
        return finite;
    }

    const std::array<float, order>& getCoefficients() const noexcept { return state.coeffs; }
    float getFastCoefficient() const noexcept { return state.fastCoef; }
    float getSlowCoefficient() const noexcept { return state.slowCoef; }

private:
    static constexpr int ringMask = frameLength - 1;

    /** Everything a sample reads and writes but the ring. */
    struct State
    {
        float threshold = 0.01f;   // the energy-ratio threshold of the current sample
        int frameCounter = 0;      // samples since the last coefficient computation
        int refractory = 0;        // samples still blocked after the last onset
        bool aboveThreshold = false;
        int writePos = 0;          // where the next sample goes: also the oldest sample
        std::array<float, order> coeffs {}; // c_k weighs the sample k steps back
        float fastEnergy = 0.0f, slowEnergy = 0.0f;
        float fastCoef = 0.0f, slowCoef = 0.0f;
    };

    /** The ring holds every sample twice, a frame apart, so the five previous samples and
        the frame in time order are always contiguous. */
    using Ring = std::array<float, 2 * frameLength>;

    /** Stores `count` samples (no further than the end of the frame) in the ring, predicts
        each from the five before it with the current coefficients and gives each
        prediction error squared. The predictions do not depend on each other, so the
        compiler computes several at once. */
    static void predict (State& s, Ring& ring, const float* x, float* errorsSquared, int count) noexcept
    {
        // The write position steps with the frame counter, so the samples fit before the
        // end of the first copy; in the second, the five samples before them lie just
        // before them.
        std::copy (x, x + count, ring.data() + s.writePos);
        std::copy (x, x + count, ring.data() + s.writePos + frameLength);
        const auto* w = ring.data() + s.writePos + frameLength - order;

        const auto c = s.coeffs;
        for (int j = 0; j < count; ++j)
        {
            // c_k weighs the sample k steps back: w[j + order - k].
            float prediction = 0.0f;
            for (int k = 1; k <= order; ++k)
                prediction += c[(std::size_t) k - 1] * w[j + order - k];

            const auto error = w[j + order] - prediction;
            errorsSquared[j] = error * error;
        }

        s.writePos = (s.writePos + count) & ringMask;
    }

    /** Both energies of one sample; returns the ratio of the fast to the slow one. */
    [[gnu::always_inline]] static inline float stepEnergies (State& s, float errorSquared) noexcept
    {
        s.fastEnergy += s.fastCoef * (errorSquared - s.fastEnergy);
        s.slowEnergy += s.slowCoef * (errorSquared - s.slowEnergy);
        return s.fastEnergy / (s.slowEnergy > 1.0e-12f ? s.slowEnergy : 1.0e-12f);
    }

    /** Where the onset decisions of a piece of a frame stand. An onset blocks the next
        frameLength - 1 samples: the refractory counter is the distance to the first
        sample it no longer blocks. */
    struct Decisions
    {
        float threshold;
        bool wasAbove;
        int unblockedFrom; // counted from the start of the piece
    };

    static Decisions beginDecisions (State& s, float thresholdIn) noexcept
    {
        s.threshold = thresholdIn > 0.01f ? thresholdIn : 0.01f;
        return { s.threshold, s.aboveThreshold, s.refractory };
    }

    /** The decision of sample `i` of the piece from its energy ratio: an onset needs the
        ratio to cross the threshold from below, outside the blocked samples. */
    [[gnu::always_inline]] static inline float decide (Decisions& d, float ratio, int i) noexcept
    {
        const bool above = ratio > d.threshold;
        const bool onset = above && ! d.wasAbove && i >= d.unblockedFrom;
        d.unblockedFrom = onset ? i + frameLength : d.unblockedFrom;
        d.wasAbove = above;
        return onset ? 1.0f : 0.0f;
    }

    /** Afterwards frameCounter is 0 when the coefficients are due. */
    static void endDecisions (State& s, const Decisions& d, int count) noexcept
    {
        s.refractory = std::max (0, d.unblockedFrom - count);
        s.aboveThreshold = d.wasAbove;
        s.frameCounter = (s.frameCounter + count) & ringMask;
    }

    static void burgPair (OnsetDetectorBurg& a, OnsetDetectorBurg& b) noexcept;

    State state;
    Ring ring {};
};
