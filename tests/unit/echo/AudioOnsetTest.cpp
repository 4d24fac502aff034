// Onsets detected in the main input time the echoes.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace pulsotrope::testing;

/** Echoes only: send mode (no dry) and no feedback, so every click is heard once. */
void echoesOnly (ProcessorHarness& harness)
{
    harness.set ("sendMode", 1.0f);
    harness.set ("feedbackA", 0.0f);
    harness.set ("feedbackB", 0.0f);
}
} // namespace

TEST (AudioOnsets, EchoesLandAtTheFractionOfTheMeasuredClickInterval)
{
    // Clicks 9601 samples apart measure 9600 (200 ms at 48 kHz). The first click is heard
    // at the delay in force before any interval is known (the 25 ms minimum, or its
    // fraction); every later one at the measured interval times the fraction.
    struct Case { int numeratorIndex, denominatorIndex; int firstDelay, delay; };
    const Case cases[] = {
        { 0, 0, 1200, 9600 },
        { 2, 3, 1800, 7200 }, // 3/4; before the first interval 1200 * 3/4 = 900 is folded up to 1800
        { 1, 0, 2400, 19200 }, // 2/1
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        echoesOnly (harness);
        harness.set ("numeratorIndex", (float) c.numeratorIndex);
        harness.set ("denominatorIndex", (float) c.denominatorIndex);
        harness.set ("numeratorIndexB", (float) c.numeratorIndex);
        harness.set ("denominatorIndexB", (float) c.denominatorIndex);

        const auto clicks = evenlySpaced (0, 9601, 5);
        auto audio = silence (2, clicks.back() + c.delay + 1000);
        addClicks (audio, 0, clicks, 0.5f);
        addClicks (audio, 1, clicks, 0.5f);
        harness.play (audio);

        // A delay longer than the first interval also reads the first click once more.
        std::vector<int> expected { c.firstDelay };
        if (c.delay > clicks[1])
            expected.push_back (c.delay);
        for (size_t k = 1; k < clicks.size(); ++k)
            expected.push_back (clicks[k] + c.delay);
        std::sort (expected.begin(), expected.end());

        EXPECT_EQ (positionsAbove (audio, 0, 0.1f), expected) << c.delay;
        EXPECT_EQ (positionsAbove (audio, 1, 0.1f), expected) << c.delay;
        EXPECT_EQ (harness.processor().onsetCountA.load(), 5);
        EXPECT_EQ (harness.processor().onsetCountB.load(), 5);
        EXPECT_NEAR (harness.processor().delayMsA.load(), (float) c.delay / 48.0f, 1.0e-3f);
    }
}

TEST (AudioOnsets, AtMostOneOnsetPer256Samples)
{
    // Clicks every 100 samples; with one-sample blocks the onset counter shows the sample
    // of every onset.
    ProcessorHarness harness (48000.0, 1);
    auto audio = silence (2, 4800);
    addClicks (audio, 0, evenlySpaced (0, 100, 48), 0.5f);

    std::vector<int> onsets;
    int lastCount = 0;
    harness.play (audio, {}, [&] (int start)
    {
        const auto count = harness.processor().onsetCountA.load();
        if (count != lastCount)
            onsets.push_back (start - 1);
        lastCount = count;
    });

    ASSERT_GE (onsets.size(), 2u);
    EXPECT_EQ (onsets.front(), 0);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_GE (onsets[i] - onsets[i - 1], 256);

    EXPECT_EQ (harness.processor().onsetCountB.load(), 0); // the right input is silent
}

TEST (AudioOnsets, SensitivitySetsWhatIsDetected)
{
    // Clicks of 0.4 in noise of +-0.02 raise the short-term error energy about 20 times
    // over the long-term one: above the threshold at the highest sensitivity (10.5), below
    // it at the default (about 30) and at the lowest (50).
    struct Case { float sensitivity; int onsets; float delayMs; };
    const Case cases[] = { { 20.0f, 5, 200.0f }, { 10.0f, 0, 25.0f }, { 0.1f, 0, 25.0f } };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set ("sensitivityA", c.sensitivity);
        harness.set ("sensitivityB", c.sensitivity);

        // The noise alone first: its start out of silence is an onset of its own.
        auto preRoll = silence (2, 9600);
        addNoise (preRoll, 0, 0.02f, 11);
        addNoise (preRoll, 1, 0.02f, 12);
        harness.play (preRoll);
        const auto countA = harness.processor().onsetCountA.load();
        const auto countB = harness.processor().onsetCountB.load();

        auto audio = silence (2, 5 * 9601);
        for (int ch = 0; ch < 2; ++ch)
        {
            addNoise (audio, ch, 0.02f, 13 + ch);
            addClicks (audio, ch, evenlySpaced (100, 9601, 5), 0.4f);
        }
        harness.play (audio);

        EXPECT_EQ (harness.processor().onsetCountA.load() - countA, c.onsets) << c.sensitivity;
        EXPECT_EQ (harness.processor().onsetCountB.load() - countB, c.onsets) << c.sensitivity;
        EXPECT_NEAR (harness.processor().delayMsA.load(), c.delayMs, 1.0e-3f) << c.sensitivity;
    }
}

TEST (AudioOnsets, EachChannelListensToItsOwnInput)
{
    ProcessorHarness harness;
    auto audio = silence (2, 30000);
    addClicks (audio, 0, evenlySpaced (0, 9601, 3), 0.5f);
    addClicks (audio, 1, evenlySpaced (0, 4801, 5), 0.5f);
    harness.play (audio);

    EXPECT_NEAR (harness.processor().delayMsA.load(), 200.0f, 1.0e-3f);
    EXPECT_NEAR (harness.processor().delayMsB.load(), 100.0f, 1.0e-3f);
}
