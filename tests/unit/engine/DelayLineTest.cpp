#include "processor/engine/Delay.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** Runs `delay` with a constant delay time over `input`; returns the outputs. */
std::vector<float> run (Delay& line, const std::vector<float>& input, float delaySamples,
                        float fadeLength = 1.0f, float swellLength = 1.0f, float feedback = 0.0f)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (auto x : input)
        out.push_back (line.processSample (x, 0.0f, delaySamples, feedback, fadeLength, swellLength, 0.0f, 0.0f, 0.0f, 0.0f));
    return out;
}

std::vector<float> impulseAtZero (int length)
{
    std::vector<float> input ((size_t) length, 0.0f);
    input[0] = 0.5f;
    return input;
}

size_t loudest (const std::vector<float>& values)
{
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (std::abs (values[i]) > std::abs (values[best]))
            best = i;
    return best;
}

/** Full-scale alternation at 0.1: the 10 Hz DC blocker passes it at unity gain, so the
    output magnitude shows the envelope gain directly. */
std::vector<float> alternating (int length)
{
    std::vector<float> input ((size_t) length);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = i % 2 == 0 ? 0.1f : -0.1f;
    return input;
}

float gainAt (const std::vector<float>& out, size_t i)
{
    return std::atanh (std::abs (out[i])) / 0.1f;
}
} // namespace

TEST (Delay, PrepareSizesTheRingsForTenSecondsPlusOne)
{
    struct Case { double rate; int ring, shortFade; };
    for (const auto& c : { Case { 44100.0, 441001, 275 }, Case { 96000.0, 960001, 600 } })
    {
        Delay line;
        line.prepare (c.rate);
        EXPECT_EQ (line.getBufferSize(), c.ring) << c.rate;
        EXPECT_EQ (line.getShortFadeLength(), c.shortFade) << c.rate;
    }
}

TEST (Delay, EveryDelayTimeReadsInsideTheRing)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr int longest = 480000; // the ring holds 480001 samples at 48 kHz

    struct Case { float delay; size_t echoAt; const char* what; };
    const Case cases[] = {
        { 0.0f,    1,    "delay 0 reads one sample back" },
        { 0.5f,    1,    "below one sample" },
        { -250.0f, 1,    "negative" },
        { std::numeric_limits<float>::quiet_NaN(), 1, "not a number" },
        { 1000.0f, 1000, "inside the ring" },
        { 1000.7f, 1000, "a fraction is dropped without interpolation" },
        { (float) longest, longest, "the longest the ring holds" },
        { 1.0e7f,  longest, "beyond the ring reads the longest" },
        { inf,     longest, "infinity" },
    };

    Delay line;
    line.prepare (rate);

    for (const auto& c : cases)
    {
        line.reset();
        const auto out = run (line, impulseAtZero (longest + 2), c.delay);
        EXPECT_EQ (loudest (out), c.echoAt) << c.what;
        EXPECT_GT (std::abs (out[c.echoAt]), 0.4f) << c.what;
    }
}

TEST (Delay, TheFirstSampleAfterAResetStartsNoEnvelope)
{
    Delay line;
    line.prepare (rate);
    line.processSample (0.5f, 0.0f, 500.0f, 0.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE (line.isEnvelopeRunning());
}

TEST (Delay, AChangeFadesOverTheOldDelayAtMostAndSwellsOverTheNewOneAtMost)
{
    // Fade length 10 with an old delay of 4: the fade lasts 4 samples; swell length 2000
    // with a new delay of 800: the swell lasts 800. (What the line writes is scaled by the
    // same gain, so only the first 800 samples read audio written before the change.)
    Delay line;
    line.prepare (rate);
    run (line, alternating (1000), 4.0f, 10.0f, 2000.0f);

    std::vector<float> out;
    std::vector<bool> running;
    for (const auto x : alternating (806))
    {
        out.push_back (line.processSample (x, 0.0f, 800.0f, 0.0f, 10.0f, 2000.0f, 0.0f, 0.0f, 0.0f, 0.0f));
        running.push_back (line.isEnvelopeRunning());
    }

    EXPECT_NEAR (gainAt (out, 0), 1.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 3), 0.25f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 4), 0.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 4 + 400), 0.5f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 4 + 795), 795.0f / 800.0f, 2.0e-3f);
    EXPECT_TRUE (running[803]);
    EXPECT_FALSE (running[804]); // 4 + 800 + 1 samples in all
}

TEST (Delay, AChangeDuringAnEnvelopeWaitsForItsEnd)
{
    Delay line;
    line.prepare (rate);
    run (line, alternating (2000), 1000.0f, 100.0f, 100.0f);

    // 1000 -> 1200 starts an envelope of 100 + 100 (+ 1) samples; 1400 arrives half way.
    std::vector<float> out;
    for (int i = 0; i < 400; ++i)
    {
        const auto delay = i < 100 ? 1200.0f : 1400.0f;
        out.push_back (line.processSample (i % 2 == 0 ? 0.1f : -0.1f, 0.0f, delay, 0.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    }

    EXPECT_NEAR (gainAt (out, 100), 0.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 150), 0.5f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 200), 1.0f, 2.0e-3f);
    // One sample after the first envelope ended the next one starts at gain 1 and falls.
    EXPECT_NEAR (gainAt (out, 201), 1.0f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 251), 0.5f, 2.0e-3f);
    EXPECT_NEAR (gainAt (out, 301), 0.0f, 2.0e-3f);
}

/** The first echo of a 0.5 impulse 100 samples later, with the filter disabled. */
float firstEcho (bool routeToFeedback, int delta)
{
    Delay line;
    line.prepare (rate);
    line.setRouteToFeedback (routeToFeedback);
    line.setDelta (delta);
    return run (line, impulseAtZero (101), 100.0f)[100];
}

TEST (Delay, DeltaModeAndRouteChooseWhatTheUnlockedLineOutputs)
{
    // U is the delayed sample (0.5), F the same through the disabled filter, i.e. the 10 Hz
    // DC blocker, whose first output is b0 times its first input.
    const auto k = std::tan (juce::MathConstants<double>::pi * 10.0 / rate);
    const auto f = (float) (0.5 / (1.0 + k * 1.41421356237 + k * k));
    const auto u = 0.5f;

    struct Case { bool route; int delta; float expected; };
    const Case cases[] = {
        { false, 0, f }, { false, 1, f - u }, { false, 2, -f },
        { true,  0, u }, { true,  1, u },     { true,  2, -u },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (firstEcho (c.route, c.delta), std::tanh (c.expected), 1.0e-6f) << c.route << " " << c.delta;
}

TEST (Delay, ALockedLoopRepeatsWithoutInputOrFeedbackAndSendsNoCrossFeedback)
{
    std::vector<float> passes[3];

    for (int delta = 0; delta < 3; ++delta)
    {
        Delay line;
        line.prepare (rate);
        line.setDelta (delta);
        run (line, impulseAtZero (1), 100.0f);
        line.setLocked (true);

        // Loud input and full feedback must not reach the frozen ring. The lock dip lasts
        // min (6.25 ms, 100 samples) down and as long up, so from 300 on every pass is whole.
        for (int i = 1; i < 2000; ++i)
        {
            const auto out = line.processSample (i % 7 == 0 ? 0.9f : -0.3f, 1.0f, 100.0f, 1.0f, 50.0f, 50.0f,
                                                 0.0f, 0.0f, 0.9f, 0.9f);
            ASSERT_EQ (line.getCrossOut(), 0.0f);
            if (i % 100 == 0 && i >= 300)
                passes[delta].push_back (out);
        }
    }

    for (size_t p = 0; p < passes[0].size(); ++p)
    {
        // U is 0.5 on every pass; F is U through the DC blocker.
        const auto filtered = std::atanh (passes[0][p]);
        EXPECT_NEAR (filtered, 0.5f, 0.01f) << p;
        EXPECT_NEAR (passes[1][p], std::tanh (filtered - 0.5f), 1.0e-6f) << p;
        EXPECT_NEAR (passes[2][p], std::tanh (2.0f * 0.5f - filtered), 1.0e-6f) << p;
    }
}

TEST (Delay, ALoopFrozenBetweenTwoSamplesRepeatsExactlyAndKeepsItsLevel)
{
    // Frozen while its delay glides, the line reads 480.5 samples back, between two
    // samples: the loop still repeats every whole 480 samples, unchanged, for ever.
    constexpr float frozenDelay = 480.5f;
    constexpr int period = 480;

    Delay line;
    line.prepare (rate);
    line.setInterpolate (true);

    juce::Random random (7);
    for (int i = 0; i < 4 * period; ++i)
        line.processSample (random.nextFloat() - 0.5f, 0.0f, frozenDelay, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    line.setLocked (true);

    // 20 s of frozen loop; the first 2 s cover the lock dip and let the DC blocker settle.
    constexpr int passes = 2000, settled = 200;
    std::vector<float> first, last;
    for (int pass = 0; pass < passes; ++pass)
    {
        for (int i = 0; i < period; ++i)
        {
            const auto out = line.processSample (0.0f, 0.0f, frozenDelay, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
            if (pass == settled)
                first.push_back (out);
            else if (pass == passes - 1)
                last.push_back (out);
        }
    }

    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR (last[i], first[i], 1.0e-6f) << i;
}

TEST (Delay, ALineThatLostItsFiniteStateStartsAfreshWhenAskedToRecover)
{
    // The processor guards what enters the lines; should anything not finite reach one
    // all the same, the check at the end of the block empties it, so clean input plays.
    Delay line;
    line.prepare (rate);
    line.setFilterEnabled (true);
    line.getFilter().setBell (1000.0f, 12.0f, 17.31f);

    std::vector<float> input (200, 0.0f);
    input[10] = std::numeric_limits<float>::quiet_NaN();
    run (line, input, 100.0f, 1.0f, 1.0f, 0.5f);

    line.recoverIfNotFinite();
    const auto out = run (line, impulseAtZero (300), 100.0f, 1.0f, 1.0f, 0.5f);

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << i;
    EXPECT_EQ (loudest (out), 100u);
    EXPECT_TRUE (std::isfinite (line.getCrossOut()));

    // A line in a finite state is left as it is.
    Delay untouched, recovered;
    for (auto* l : { &untouched, &recovered })
    {
        l->prepare (rate);
        run (*l, impulseAtZero (50), 100.0f);
    }
    recovered.recoverIfNotFinite();
    EXPECT_EQ (run (untouched, std::vector<float> (100, 0.0f), 100.0f), run (recovered, std::vector<float> (100, 0.0f), 100.0f));
}

TEST (Delay, AfterAWipeEverythingOlderReadsAsSilenceAtEveryDistance)
{
    // A wipe costs no more than a sample: the ring is not cleared but read as silence
    // beyond what was written since. Against a plain model of a ring that is cleared on
    // every wipe, with interpolated reads at delays that sweep the whole ring, before and
    // after it wraps (at 100 Hz the ring holds 1001 samples).
    constexpr double smallRate = 100.0;
    Delay line;
    line.prepare (smallRate);
    line.setHold (true);
    line.setInterpolate (true);

    const auto size = line.getBufferSize();
    std::vector<float> model ((size_t) size, 0.0f);
    int modelWrite = 0;
    OutputFilter filter;
    filter.prepare (smallRate);

    const std::vector<int> wipes { 300, 1500, 1502, 2900, 4400 };
    for (int n = 0; n < 5000; ++n)
    {
        const auto onset = std::find (wipes.begin(), wipes.end(), n) != wipes.end() ? 1.0f : 0.0f;
        const auto delay = 0.5f + (float) ((n * 37) % 2100) * 0.4999f; // 0.5 .. beyond the ring
        const auto in = 0.001f * (float) (n % 613) - 0.3f;

        if (onset > 0.5f)
        {
            std::fill (model.begin(), model.end(), 0.0f);
            modelWrite = 0;
        }

        const auto d = juce::jlimit (1.0f, (float) (size - 1), delay);
        const auto whole = (int) d;
        const auto index = (modelWrite - whole + size) % size;
        const auto fraction = d - (float) whole;
        const auto heard = (1.0f - fraction) * model[(size_t) index] + fraction * model[(size_t) ((index - 1 + size) % size)];
        model[(size_t) modelWrite] = in;
        modelWrite = (modelWrite + 1) % size;

        float filtered;
        filter.processSample (heard, false, filtered);
        const auto expected = pulsotrope::fastTanh (filtered);

        ASSERT_EQ (line.processSample (in, onset, delay, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f), expected) << n;
    }
}
