// Onsets from the sidechain bus through its band-pass, the fallback to the main input
// and the sidechain monitor.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;

constexpr double rate = 48000.0;

// The band-pass spreads a click over a few samples, and the predictor, trained on the
// smooth tails between clicks, may find the onset a sample or two into it.
constexpr float twoSamplesMs = 2.0f * 1000.0f / 48000.0f + 1.0e-3f;

/** The gain of a second-order Butterworth high-pass or low-pass at `f` (bilinear with a
    pre-warped corner, so the analog magnitude holds at tan (pi f / rate)). */
float butterworthGain (double f, double corner, bool highPass)
{
    const auto ratio = std::tan (juce::MathConstants<double>::pi * f / rate)
                     / std::tan (juce::MathConstants<double>::pi * corner / rate);
    return (float) (1.0 / std::sqrt (1.0 + std::pow (highPass ? 1.0 / ratio : ratio, 4.0)));
}

float bandGain (double f, double highPass, double lowPass)
{
    return butterworthGain (f, highPass, true) * butterworthGain (f, lowPass, false);
}
} // namespace

TEST (Sidechain, OnsetsComeFromTheSidechainBusWhenItIsTheSource)
{
    struct Case { float source; float delayMsA, delayMsB; const char* what; };
    const Case cases[] = {
        { 1.0f, 200.0f, 100.0f, "sidechain: its clicks time the echoes" },
        { 0.0f, 25.0f, 25.0f,   "main input: the sidechain is not listened to" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (rate, 64, true);
        harness.set ("onsetSource", c.source);

        auto audio = silence (4, 30000);
        addClicks (audio, 2, evenlySpaced (0, 9601, 3), 0.5f);
        addClicks (audio, 3, evenlySpaced (0, 4801, 5), 0.5f);
        harness.play (audio);

        EXPECT_NEAR (harness.processor().delayMsA.load(), c.delayMsA, twoSamplesMs) << c.what;
        EXPECT_NEAR (harness.processor().delayMsB.load(), c.delayMsB, twoSamplesMs) << c.what;
    }
}

TEST (Sidechain, WithoutTheBusTheMainInputFeedsTheSidechainPath)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 1.0f);

    auto clicks = silence (2, 30000);
    addClicks (clicks, 0, evenlySpaced (0, 9601, 3), 0.5f);
    harness.play (clicks);
    EXPECT_NEAR (harness.processor().delayMsA.load(), 200.0f, twoSamplesMs);

    // The monitor plays the main input through the sidechain gain and band.
    harness.set ("scMon", 1.0f);
    harness.set ("scGainA", 2.0f);
    harness.set ("scHpA", 1000.0f);

    auto tone = silence (2, 19200);
    addSine (tone, 0, 100.0, rate, 0.5f);
    harness.play (tone);

    const auto expected = 2.0f * 0.5f / std::sqrt (2.0f) * bandGain (100.0, 1000.0, 20000.0);
    EXPECT_NEAR (rmsIn (tone, 0, 9600, 19200), expected, 0.02f * expected);
}

TEST (Sidechain, TheMonitorPlaysTheFilteredSidechainWhileItIsTheSource)
{
    // A 100 Hz tone on the left sidechain and a 3 kHz tone on the right, through a band
    // from 1 kHz to 5 kHz: the 100 Hz tone is two octaves-and-more below the Butterworth
    // high-pass (about -40 dB), the 3 kHz tone passes; "SC Gain" doubles both.
    ProcessorHarness harness (rate, 64, true);
    harness.set ("onsetSource", 1.0f);
    harness.set ("scMon", 1.0f);
    harness.set ("scGainA", 2.0f);
    harness.set ("scGainB", 2.0f);
    harness.set ("scHpA", 1000.0f);
    harness.set ("scLpA", 5000.0f);
    harness.set ("scHpB", 1000.0f);
    harness.set ("scLpB", 5000.0f);

    auto audio = silence (4, 19200);
    addNoise (audio, 0, 0.5f, 3); // the main input is not heard
    addSine (audio, 2, 100.0, rate, 0.5f);
    addSine (audio, 3, 3000.0, rate, 0.5f);
    harness.play (audio);

    const auto toneRms = 0.5f / std::sqrt (2.0f);
    const auto expectedLeft = 2.0f * toneRms * bandGain (100.0, 1000.0, 5000.0);
    const auto expectedRight = 2.0f * toneRms * bandGain (3000.0, 1000.0, 5000.0);

    EXPECT_NEAR (rmsIn (audio, 0, 9600, 19200), expectedLeft, 0.02f * expectedLeft);
    EXPECT_NEAR (rmsIn (audio, 1, 9600, 19200), expectedRight, 0.02f * expectedRight);
    EXPECT_NEAR (harness.processor().meterScB.load(), expectedRight * std::sqrt (2.0f), 0.03f);
}

TEST (Sidechain, TheMonitorDoesNothingUnlessTheSidechainIsTheSource)
{
    for (const auto source : { 0.0f, 2.0f })
    {
        juce::AudioBuffer<float> outputs[2];

        for (const auto monitor : { 0.0f, 1.0f })
        {
            ProcessorHarness harness (rate, 64, true);
            harness.set ("onsetSource", source);
            harness.set ("scMon", monitor);

            auto audio = silence (4, 4096);
            addNoise (audio, 0, 0.5f, 1);
            addNoise (audio, 1, 0.5f, 2);
            addNoise (audio, 2, 0.5f, 3);
            addNoise (audio, 3, 0.5f, 4);
            harness.play (audio);
            outputs[(int) monitor] = audio;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (outputs[0].getSample (ch, i), outputs[1].getSample (ch, i)) << source;
    }
}
