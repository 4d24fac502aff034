// prepareToPlay and releaseResources: what the engine keeps and what starts over.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;
}

TEST (EnginePreparation, DelaysFollowTheRateOfTheLastPrepare)
{
    // The 25 ms minimum delay: 1200 samples at 48 kHz, 2400 at 96 kHz, 551 at 22.05 kHz.
    struct Case { double rate; int echoAt; };
    ProcessorHarness harness;
    harness.set ("sendMode", 1.0f);

    for (const auto& c : { Case { 96000.0, 2400 }, Case { 22050.0, 551 }, Case { 48000.0, 1200 } })
    {
        harness.prepare (c.rate, 64);
        auto audio = silence (2, 3000);
        addClicks (audio, 0, { 0 }, 0.5f);
        harness.play (audio);
        EXPECT_EQ (peakPosition (audio, 0, 1, 3000), c.echoAt) << c.rate;
    }
}

TEST (EnginePreparation, AfterReleaseAndPrepareTheLinesStartEmpty)
{
    ProcessorHarness harness;
    harness.set ("sendMode", 1.0f);
    harness.set ("feedbackA", 0.9f);

    auto audio = silence (2, 640);
    addClicks (audio, 0, { 0 }, 0.5f);
    harness.play (audio);

    harness.processor().releaseResources();
    harness.prepare (48000.0, 64);

    auto after = silence (2, 4800);
    harness.play (after);
    EXPECT_EQ (peakIn (after, 0, 0, 4800), 0.0f);
}

TEST (EnginePreparation, ReleaseAloneEmptiesTheLinesToo)
{
    ProcessorHarness harness;
    harness.set ("sendMode", 1.0f);

    auto audio = silence (2, 640);
    addClicks (audio, 0, { 0 }, 0.5f);
    harness.play (audio);

    harness.processor().releaseResources();
    auto after = silence (2, 1200);
    harness.play (after);
    EXPECT_EQ (peakIn (after, 0, 0, 1200), 0.0f);
}

TEST (EnginePreparation, BeforeTheFirstPrepareAudioPassesThrough)
{
    PulsotropeProcessor processor;
    auto audio = silence (2, 512);
    addNoise (audio, 0, 0.5f, 1);
    addNoise (audio, 1, 0.5f, 2);
    const auto input = audio;

    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (audio.getSample (ch, i), input.getSample (ch, i));
}

TEST (EnginePreparation, BlocksLongerThanPreparedAreProcessedInPiecesWithTheSameResult)
{
    // The same audio and notes in 8192-sample blocks after a prepare for 64, and in the
    // 64-sample blocks that prepare promised: the long blocks are processed in pieces,
    // and note-ons on both sides of a piece's border must land where they belong. The
    // fades are absolute, so no setting depends on where a block starts.
    juce::AudioBuffer<float> outputs[2];

    for (int run = 0; run < 2; ++run)
    {
        ProcessorHarness harness (48000.0, run == 0 ? 8192 : 64);
        if (run == 0)
            harness.processor().prepareToPlay (48000.0, 64);
        harness.set ("onsetSource", 2.0f);
        harness.set ("fadeRelativeA", 0.0f);
        harness.set ("fadeRelativeB", 0.0f);

        auto audio = silence (2, 4 * 8192);
        addNoise (audio, 0, 0.5f, 3);
        addNoise (audio, 1, 0.5f, 4);
        harness.play (audio, noteOns ({ 5, 127, 128, 1023, 1024, 4000, 8191, 8192, 9300, 20000 }));
        outputs[run] = audio;
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < outputs[0].getNumSamples(); ++i)
            ASSERT_EQ (outputs[0].getSample (ch, i), outputs[1].getSample (ch, i)) << ch << " " << i;
}
