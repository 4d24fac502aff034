// The echo line: feedback, cross-feedback, the fade and swell envelopes, Hold, Lock Time,
// the freeze, Clear, and the glide and overshoot of the delay time.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;

constexpr double rate = 48000.0;

/** MIDI-timed delays and nothing but echoes in the output: no dry, no feedback. */
void midiEchoesOnly (ProcessorHarness& harness)
{
    harness.set ("onsetSource", 2.0f);
    harness.set ("sendMode", 1.0f);
    harness.set ("feedbackA", 0.0f);
    harness.set ("feedbackB", 0.0f);
}

float wetGain (ProcessorHarness& harness, const char* id) { return harness.get (id); }
} // namespace

TEST (EchoLine, FeedbackRepeatsEachEchoOneDelayAndOneSampleLaterThroughATanh)
{
    // A repeat is written one sample after the echo it comes from, so repeats are D + 1
    // apart; the fed-back value is tanh (feedback * echo) before the DC blocker.
    ProcessorHarness harness;
    midiEchoesOnly (harness);
    harness.set ("feedbackA", 0.5f);

    constexpr int delay = 12000, click = 20000;
    auto audio = silence (2, click + 3 * delay + 200);
    addClicks (audio, 0, { click }, 0.5f);
    harness.play (audio, noteOns (notesForDelay (delay)));

    const auto b0 = dcBlockerFirstGain (rate);
    const auto wet = wetGain (harness, "wetGainA");
    const float u[] = { 0.5f, std::tanh (0.25f), std::tanh (0.5f * std::tanh (0.25f)) };

    for (int k = 0; k < 3; ++k)
    {
        const auto at = click + (k + 1) * delay + k;
        EXPECT_EQ (peakPosition (audio, 0, at - 500, at + 500), at) << k;
        EXPECT_NEAR (audio.getSample (0, at), wet * std::tanh (b0 * u[k]), 1.0e-4f) << k;
    }
}

TEST (EchoLine, CrossFeedbackSendsOneChannelsEchoIntoTheOther)
{
    // A's echo reaches B's feedback memory one sample later and B's ring one more sample
    // later, so B repeats it after D_A + D_B + 2.
    for (const auto crossFeedback : { 0.5f, 0.0f })
    {
        ProcessorHarness harness;
        midiEchoesOnly (harness);
        harness.set ("xFeedbackB", crossFeedback);

        constexpr int delay = 12000, click = 20000;
        auto audio = silence (2, click + 2 * delay + 200);
        addClicks (audio, 0, { click }, 0.5f);
        harness.play (audio, noteOns (notesForDelay (delay)));

        const auto b0 = dcBlockerFirstGain (rate);
        const auto expected = wetGain (harness, "wetGainB")
                            * std::tanh (b0 * std::tanh (crossFeedback * std::tanh (b0 * 0.5f)));
        const auto at = click + 2 * delay + 2;

        EXPECT_NEAR (audio.getSample (1, at), expected, 1.0e-4f) << crossFeedback;
        EXPECT_LT (peakIn (audio, 1, 0, at), 1.0e-6f) << crossFeedback;
    }
}

namespace
{
struct EnvelopeCase
{
    bool relative;
    float fadeMs, swellMs;      // absolute lengths
    int fadeIndex, swellIndex;  // relative fractions of the delay
    float fadeCurve, swellCurve;
    int fadeLength, swellLength; // what they come to, in samples
};

/** The gain the line applies `t` samples after a delay change. */
float expectedGain (const EnvelopeCase& c, int t)
{
    if (t <= c.fadeLength)
    {
        const auto g = 1.0f - (float) t / (float) c.fadeLength;
        return std::pow (g, std::exp2 (-c.fadeCurve));
    }

    if (t <= c.fadeLength + c.swellLength)
    {
        const auto g = (float) (t - c.fadeLength) / (float) c.swellLength;
        return std::pow (g, std::exp2 (-c.swellCurve));
    }

    return 1.0f;
}
} // namespace

TEST (EchoLine, ADelayChangeFadesOutAndSwellsInWithItsCurves)
{
    // The delay goes from 4800 to 9600 samples at the note at 14402. The input alternates
    // at +-0.1, which the 10 Hz DC blocker passes at unity, so the output magnitude shows
    // the envelope: tanh (0.1 g) times the wet gain.
    const EnvelopeCase cases[] = {
        { false, 6.25f, 12.5f, 0, 0, 0.0f, 0.0f, 300, 600 },
        { false, 6.25f, 12.5f, 0, 0, 0.5f, -1.0f, 300, 600 },
        { false, 6.25f, 12.5f, 0, 0, -1.0f, 1.0f, 300, 600 },
        // Relative: half and all of the published 100 ms; the fade is limited by the old
        // delay (4800), the swell by the new one (9600).
        { true, 0.0f, 0.0f, 7, 10, 0.0f, 0.0f, 2400, 4800 },
        { true, 0.0f, 0.0f, 15, 5, 0.25f, 0.0f, 4800, 1200 }, // 2/1 of 100 ms, limited to the old delay
    };

    constexpr int change = 14402;

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        midiEchoesOnly (harness);
        harness.set ("wetGainA", 1.0f);

        auto audio = silence (2, change + c.fadeLength + c.swellLength + 600);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, i % 2 == 0 ? 0.1f : -0.1f);

        // The envelope settings take effect shortly before the change, so the first change
        // (at 4801) keeps its very short default envelope.
        harness.play (audio, noteOns ({ 0, 4801, change }), [&] (int start)
        {
            if (start < 10000)
                return;
            harness.set ("fadeRelativeA", c.relative ? 1.0f : 0.0f);
            harness.set ("fadeMsA", c.fadeMs > 0.0f ? c.fadeMs : 6.25f);
            harness.set ("swellMsA", c.swellMs > 0.0f ? c.swellMs : 6.25f);
            harness.set ("fadeFractionA", (float) c.fadeIndex);
            harness.set ("swellFractionA", (float) c.swellIndex);
            harness.set ("fadeCurveA", c.fadeCurve);
            harness.set ("swellCurveA", c.swellCurve);
        });

        const auto wet = harness.get ("wetGainA");
        const auto total = c.fadeLength + c.swellLength;

        for (const auto t : { 0, c.fadeLength / 4, c.fadeLength / 2, c.fadeLength - 1, c.fadeLength,
                              c.fadeLength + 1, c.fadeLength + c.swellLength / 4, c.fadeLength + c.swellLength / 2,
                              total - 1, total, total + 100 })
        {
            const auto measured = std::atanh (std::abs (audio.getSample (0, change + t)) / wet) / 0.1f;
            EXPECT_NEAR (measured, expectedGain (c, t), 2.0e-3f) << "t " << t << ", fade " << c.fadeLength
                                                                  << ", curves " << c.fadeCurve << "/" << c.swellCurve;
        }
    }
}

TEST (EchoLine, HoldWipesTheRingOnEveryOnset)
{
    // Notes 12001 apart hold the delay at 12000; a click 100 samples after a note would
    // echo 99 samples after the next note, which under Hold empties the ring first.
    for (const auto hold : { false, true })
    {
        ProcessorHarness harness;
        midiEchoesOnly (harness);
        harness.set ("holdMode", hold ? 1.0f : 0.0f);

        auto audio = silence (2, 24400);
        addClicks (audio, 0, { 12101 }, 0.5f);
        harness.play (audio, noteOns (notesForDelay (12000, 3)));

        EXPECT_EQ (peakIn (audio, 0, 24000, 24400) > 0.3f, ! hold) << hold;
    }
}

TEST (EchoLine, LockTimeKeepsTheDelayWhileDetectionGoesOn)
{
    ProcessorHarness harness;
    midiEchoesOnly (harness);

    // 12000 first, then notes 6001 apart; the lock comes on between the two tempos.
    auto audio = silence (2, 40000);
    addClicks (audio, 0, { 24100 }, 0.5f);
    harness.play (audio, noteOns ({ 0, 12001, 18002, 24003, 30004 }), [&] (int start)
    {
        if (start >= 12100)
            harness.set ("lockDelay", 1.0f);
    });

    EXPECT_NEAR (harness.processor().delayMsA.load(), 250.0f, 1.0e-3f);
    EXPECT_EQ (peakPosition (audio, 0, 24101, 40000), 24100 + 12000);

    // Released, the next sample uses the interval measured meanwhile.
    harness.set ("lockDelay", 0.0f);
    auto more = silence (2, 64);
    harness.play (more);
    EXPECT_NEAR (harness.processor().delayMsA.load(), 125.0f, 1.0e-3f);
}

TEST (EchoLine, FreezeLoopsTheRingExactlyForeverWhateverComesIn)
{
    constexpr int delay = 4800, lockAt = 16000;
    const auto periodRms = [] (const juce::AudioBuffer<float>& b, int start) { return rmsIn (b, 0, start, start + delay); };

    juce::AudioBuffer<float> outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        ProcessorHarness harness;
        midiEchoesOnly (harness);

        auto audio = silence (2, lockAt + 50 * delay);
        addNoise (audio, 0, 0.5f, 5);
        juce::Random random (run + 100); // different input after the lock in each run
        for (int i = lockAt; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);

        harness.play (audio, noteOns (notesForDelay (delay)), [&] (int start)
        {
            if (start >= lockAt)
                harness.set ("lockAudio", 1.0f);
        });
        outputs[run] = audio;
    }

    const auto& out = outputs[0];

    // The input after the lock reaches nothing: both runs give the same output.
    for (int i = lockAt; i < out.getNumSamples(); ++i)
        ASSERT_EQ (outputs[0].getSample (0, i), outputs[1].getSample (0, i)) << i;

    // Once the DC blocker has settled on the loop, every period is the same and 9 s later
    // it is as loud as ever.
    const auto settled = lockAt + 10 * delay;
    for (int i = settled; i < settled + delay; ++i)
        ASSERT_NEAR (out.getSample (0, i + delay), out.getSample (0, i), 1.0e-6f) << i;

    EXPECT_GT (periodRms (out, settled), 0.1f);
    EXPECT_NEAR (periodRms (out, lockAt + 48 * delay), periodRms (out, settled), 1.0e-5f);
}

TEST (EchoLine, ClearEmptiesBothLinesAtTheNextBlock)
{
    for (const auto clear : { false, true })
    {
        ProcessorHarness harness;
        midiEchoesOnly (harness);
        harness.set ("feedbackA", 0.9f);
        harness.set ("xFeedbackB", 0.9f);

        auto audio = silence (2, 60000);
        addClicks (audio, 0, { 20000 }, 0.5f);
        harness.play (audio, noteOns (notesForDelay (12000)), [&] (int start)
        {
            if (clear && start == 25024)
                harness.processor().clearRequested = true;
        });

        EXPECT_EQ (peakIn (audio, 0, 25024, 60000) > 0.1f, ! clear) << clear;
        EXPECT_EQ (peakIn (audio, 1, 25024, 60000) > 0.01f, ! clear) << clear;
        EXPECT_FALSE (harness.processor().clearRequested.load());
    }
}

namespace
{
struct GlideCase
{
    bool before, after, relative;
    float speedMs;
    int slewFractionIndex;
    bool throwOn;
    float throwMs;
    int denominatorIndex;
    std::vector<std::pair<int, float>> expected; // (samples after the change, final delay)
    const char* what;
};
} // namespace

TEST (EchoLine, InertiaGlidesAndMomentumOvershootsBeforeOrAfterTheFraction)
{
    // The interval goes from 4800 to 9600 samples at the note at 14402; a glide of n
    // samples makes its first step on the change itself. With one-sample blocks the
    // published delay is the final delay of every sample.
    const GlideCase cases[] = {
        { false, true, false, 100.0f, 0, false, 0.0f, 0,
          { { 0, 4801.0f }, { 1000, 5801.0f }, { 4798, 9599.0f }, { 4799, 9600.0f }, { 6000, 9600.0f } },
          "after, 100 ms: one sample per sample" },
        { false, true, false, 100.0f, 0, true, 50.0f, 0,
          { { 4799, 9600.0f }, { 4800, 9601.0f }, { 5999, 10800.0f }, { 6000, 10799.0f }, { 7199, 9600.0f }, { 8000, 9600.0f } },
          "after with a 50 ms throw: 1200 samples on along the slope and 1200 back" },
        { true, false, false, 100.0f, 0, false, 0.0f, 1,
          { { 0, 2401.0f }, { 1, 2401.0f }, { 2, 2402.0f }, { 1000, 2901.0f }, { 4799, 4800.0f } },
          "before a 1/2 fraction: the glided interval is halved and rounded" },
        { false, true, true, 0.0f, 7, false, 0.0f, 0,
          { { 0, 4802.0f }, { 1199, 7200.0f }, { 2399, 9600.0f }, { 3000, 9600.0f } },
          "relative: half of the published 100 ms" },
    };

    constexpr int change = 14402;

    for (const auto& c : cases)
    {
        ProcessorHarness harness (rate, 1);
        harness.set ("onsetSource", 2.0f);
        harness.set ("slewOnA", 1.0f);
        harness.set ("slewBeforeA", c.before ? 1.0f : 0.0f);
        harness.set ("slewAfterA", c.after ? 1.0f : 0.0f);
        harness.set ("slewRelativeA", c.relative ? 1.0f : 0.0f);
        harness.set ("slewSpeedA", c.speedMs);
        harness.set ("slewFractionA", (float) c.slewFractionIndex);
        harness.set ("throwOnA", c.throwOn ? 1.0f : 0.0f);
        harness.set ("throwDistA", c.throwMs);
        harness.set ("denominatorIndex", (float) c.denominatorIndex);

        auto audio = silence (2, change + 8100);
        std::vector<float> finalDelay ((size_t) audio.getNumSamples(), 0.0f);
        harness.play (audio, noteOns ({ 0, 4801, change }), [&] (int start)
        {
            if (start > 0)
                finalDelay[(size_t) start - 1] = harness.processor().delayMsA.load() * 48.0f;
        });

        for (const auto& [t, expected] : c.expected)
            EXPECT_NEAR (finalDelay[(size_t) (change + t)], expected, 0.01f) << c.what << ", t " << t;

        // Channel B has no glide: its delay jumps at the change.
        EXPECT_NEAR (harness.processor().delayMsB.load(), 200.0f, 1.0e-3f) << c.what;
    }
}

TEST (EchoLine, AnAbsoluteGlideLastsAtLeastAHundredAndTwentyEighthOfTheDelay)
{
    // "slewSpeedA" 0 with a published 1280 ms: the glide takes 10 ms (480 samples).
    ProcessorHarness harness (rate, 1);
    harness.set ("onsetSource", 2.0f);
    harness.set ("maxDelayMs", 5000.0f);
    harness.set ("slewOnA", 1.0f);
    harness.set ("slewBeforeA", 0.0f);
    harness.set ("slewAfterA", 1.0f);
    harness.set ("slewRelativeA", 0.0f);
    harness.set ("slewSpeedA", 0.0f);

    constexpr int first = 61440, change = 61441 + 30721; // 1280 ms, then 640 ms
    auto audio = silence (2, change + 600);
    std::vector<float> finalDelay ((size_t) audio.getNumSamples(), 0.0f);
    harness.play (audio, noteOns ({ 0, first + 1, change }), [&] (int start)
    {
        if (start > 0)
            finalDelay[(size_t) start - 1] = harness.processor().delayMsA.load() * 48.0f;
    });

    EXPECT_NEAR (finalDelay[(size_t) change + 239], 61440.0f - 30720.0f * 240.0f / 480.0f, 0.05f);
    EXPECT_NEAR (finalDelay[(size_t) change + 479], 30720.0f, 0.05f);
}
