// What the audio thread publishes for the editor at the end of every block.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;
}

TEST (PublishedValues, MetersShowTheBlockPeaks)
{
    ProcessorHarness harness (48000.0, 2400);
    harness.set ("inGainA", 2.0f);
    harness.set ("dryGainB", 0.5f);
    harness.set ("wetGainA", 1.5f);
    harness.set ("scGainA", 3.0f);
    harness.set ("feedbackA", 0.0f);
    harness.set ("feedbackB", 0.0f);

    // Blocks of 1 kHz tones (0.3 left, 0.4 right; 48 samples a period, so the peak is
    // sampled); the echoes start at 1200. The meters show the second block, after the
    // filters' start-up.
    auto audio = silence (2, 4800);
    addSine (audio, 0, 1000.0, 48000.0, 0.3f);
    addSine (audio, 1, 1000.0, 48000.0, 0.4f);
    harness.play (audio);

    const auto& p = harness.processor();
    const auto inA = 0.3f * harness.get ("inGainA");

    EXPECT_NEAR (p.meterInA.load(), inA, 1.0e-6f);
    EXPECT_NEAR (p.meterInB.load(), 0.4f, 1.0e-6f);
    EXPECT_NEAR (p.meterDryA.load(), inA * harness.get ("dryGainA"), 1.0e-6f);
    EXPECT_NEAR (p.meterDryB.load(), 0.4f * harness.get ("dryGainB"), 1.0e-6f);
    EXPECT_NEAR (p.meterWetA.load(), std::tanh (inA) * harness.get ("wetGainA"), 0.01f);
    EXPECT_NEAR (p.meterWetB.load(), std::tanh (0.4f) * harness.get ("wetGainB"), 0.01f);
    // The sidechain path (the main input here) through its gain and its 20 Hz to 20 kHz band.
    EXPECT_NEAR (p.meterScA.load(), 0.3f * harness.get ("scGainA"), 0.01f);
    EXPECT_NEAR (p.meterScB.load(), 0.4f, 0.01f);
}

TEST (PublishedValues, SidechainMetersReadZeroWithMidiAsTheSource)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 2.0f);
    auto audio = silence (2, 640);
    addNoise (audio, 0, 0.5f, 1);
    harness.play (audio);

    EXPECT_EQ (harness.processor().meterScA.load(), 0.0f);
    EXPECT_EQ (harness.processor().meterScB.load(), 0.0f);
    EXPECT_GT (harness.processor().meterInA.load(), 0.4f);
}

TEST (PublishedValues, DelaysInMillisecondsKeepTheirLastPositiveValue)
{
    ProcessorHarness harness;
    auto& p = harness.processor();
    EXPECT_EQ (p.delayMsA.load(), 0.0f);

    harness.set ("onsetSource", 2.0f);
    auto audio = silence (2, 9700);
    harness.play (audio, noteOns (notesForDelay (9600)));
    EXPECT_NEAR (p.delayMsA.load(), 200.0f, 1.0e-4f);

    // 1/64 of a 1200-sample interval has no fold into the range and gives 0 samples from
    // a fresh fraction stage: the published value stays.
    p.prepareToPlay (48000.0, 64);
    harness.set ("denominatorIndex", 10.0f);
    harness.play (audio);
    EXPECT_NEAR (p.delayMsA.load(), 200.0f, 1.0e-4f);
}

TEST (PublishedValues, OnsetCountersCountBlocksWithAnOnset)
{
    // Two notes in one block count once; a block without any none.
    ProcessorHarness harness (48000.0, 512);
    harness.set ("onsetSource", 2.0f);

    auto audio = silence (2, 4 * 512);
    harness.play (audio, noteOns ({ 10, 300, 1100, 1600 }));

    EXPECT_EQ (harness.processor().onsetCountA.load(), 3);
    EXPECT_EQ (harness.processor().onsetCountB.load(), 3);
}
