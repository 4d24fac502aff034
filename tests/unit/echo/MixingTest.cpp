// Mixing: dry and wet gains, constant-power panning, mid/side, send mode and bypass.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;

// Before the first echo (the 25 ms minimum, 1200 samples at 48 kHz) the output is dry.
constexpr int dryOnly = 1200;

// Fixed seeds 21 and 22 give the same noise on every call, with different noise on each channel.
juce::AudioBuffer<float> stereoNoise (int samples)
{
    auto audio = silence (2, samples);
    addNoise (audio, 0, 0.5f, 21);
    addNoise (audio, 1, 0.5f, 22);
    return audio;
}
} // namespace

TEST (Mixing, DryGainsAndConstantPowerPans)
{
    struct Case { float panA, panB, dryA, dryB; };
    const Case cases[] = {
        { -1.0f, 1.0f, 0.7079f, 0.7079f }, // the defaults: A hard left, B hard right
        { 0.0f, 0.0f, 1.0f, 1.0f },        // both centred: cos (pi/4) = sin (pi/4) on each side
        { 0.5f, -0.3f, 2.0f, 0.25f },
        { 1.0f, -1.0f, 1.0f, 0.5f },       // swapped
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set ("panA", c.panA);
        harness.set ("panB", c.panB);
        harness.set ("dryGainA", c.dryA);
        harness.set ("dryGainB", c.dryB);

        // Only the first dryOnly samples are rendered, so no echo mixes into what is compared.
        const auto input = stereoNoise (dryOnly);
        const auto output = harness.render (input);

        // Maps pan -1..1 to an angle of 0..pi/2. At pan -1 the left gain is cos 0 = 1 and the
        // right is sin 0 = 0; at pan 0 both are about 0.7071.
        const auto angle = [] (float pan) { return (pan + 1.0f) * 0.5f * juce::MathConstants<float>::halfPi; };
        // The expected gains are read back from the parameters rather than taken from the case.
        // Any limiting or rounding by the parameter range is thus included in the expectation.
        const auto gA = harness.get ("dryGainA"), gB = harness.get ("dryGainB");

        for (int i = 0; i < dryOnly; ++i)
        {
            const auto a = input.getSample (0, i) * gA;
            const auto b = input.getSample (1, i) * gB;
            // Channel A carries the input's left and B its right. Each output side is the sum of
            // both channels' panned parts.
            ASSERT_NEAR (output.getSample (0, i), a * std::cos (angle (c.panA)) + b * std::cos (angle (c.panB)), 1.0e-6f) << i;
            ASSERT_NEAR (output.getSample (1, i), a * std::sin (angle (c.panA)) + b * std::sin (angle (c.panB)), 1.0e-6f) << i;
        }
    }
}

TEST (Mixing, WetGainsScaleTheEchoes)
{
    for (const auto wet : { 0.25f, 1.0f, 3.0f })
    {
        ProcessorHarness harness;
        harness.set ("sendMode", 1.0f);
        harness.set ("wetGainA", wet);
        harness.set ("wetGainB", wet * 0.5f);

        auto audio = silence (2, 2000);
        addClicks (audio, 0, { 0 }, 0.5f);
        addClicks (audio, 1, { 0 }, 0.5f);
        harness.play (audio);

        // A single 0.5 click's first echo is the DC blocker's first-sample gain times 0.5, passed
        // through tanh. The wet gain scales it after the tanh, so a wet gain of 3 can exceed 1.
        const auto echo = std::tanh (dcBlockerFirstGain (48000.0) * 0.5f);
        // Sample 1200 holds the first echo at the default 25 ms. With A hard left and B hard right
        // by default, each echo appears on its own side only.
        EXPECT_NEAR (audio.getSample (0, dryOnly), harness.get ("wetGainA") * echo, 1.0e-5f) << wet;
        EXPECT_NEAR (audio.getSample (1, dryOnly), harness.get ("wetGainB") * echo, 1.0e-5f) << wet;
    }
}

TEST (Mixing, MidSideSendsTheSumToAAndTheDifferenceToB)
{
    // Channel A delays the mid (L + R) / 2, channel B the side (L - R) / 2; their echoes are
    // decoded back to left = A + B and right = A - B.
    struct Case { float left, right; float expectedLeft, expectedRight; const char* what; };
    // With 0.5 on both sides, the mid is 0.5 and the side 0, so left = right = echo. With 0.5 and
    // -0.5, the side is 0.5, giving left = echo and right = -echo.
    const auto echo = std::tanh (dcBlockerFirstGain (48000.0) * 0.5f);
    const Case cases[] = {
        { 0.5f, 0.5f, echo, echo, "identical: only the mid, B receives silence" },
        { 0.5f, -0.5f, echo, -echo, "opposite: only the side" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set ("msMode", 1.0f);
        harness.set ("sendMode", 1.0f);
        // Both wet gains are 1, so the decoded outputs equal the bare echo.
        harness.set ("wetGainA", 1.0f);
        harness.set ("wetGainB", 1.0f);

        auto audio = silence (2, 2000);
        addClicks (audio, 0, { 0 }, c.left);
        addClicks (audio, 1, { 0 }, c.right);
        harness.play (audio);

        EXPECT_NEAR (audio.getSample (0, dryOnly), c.expectedLeft, 1.0e-5f) << c.what;
        EXPECT_NEAR (audio.getSample (1, dryOnly), c.expectedRight, 1.0e-5f) << c.what;
    }
}

TEST (Mixing, SendModeAndTheDeltaModesMuteTheDry)
{
    struct Case { float sendMode; float deltaA; bool dryA, dryB; };
    // Send mode mutes both dries. A delta mode on A, with send mode off, mutes only A's dry, and
    // B's dry stays.
    const Case cases[] = { { 1.0f, 0.0f, false, false }, { 0.0f, 1.0f, false, true }, { 0.0f, 2.0f, false, true } };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set ("sendMode", c.sendMode);
        harness.set ("outFiltDeltaA", c.deltaA);

        auto audio = stereoNoise (dryOnly);
        harness.play (audio);

        // The 0.1 threshold separates 0.5-amplitude noise from a muted path.
        EXPECT_EQ (peakIn (audio, 0, 0, dryOnly) > 0.1f, c.dryA);
        EXPECT_EQ (peakIn (audio, 1, 0, dryOnly) > 0.1f, c.dryB);
        // The dry meters read above zero exactly when that dry path is heard.
        EXPECT_EQ (harness.processor().meterDryA.load() > 0.0f, c.dryA);
        EXPECT_EQ (harness.processor().meterDryB.load() > 0.0f, c.dryB);
    }
}

TEST (Mixing, BypassPassesTheInputAndFreezesTheEngine)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 2.0f);

    // An echo is on its way when bypass comes on.
    auto before = silence (2, 640);
    addClicks (before, 0, { 0 }, 0.5f);
    harness.play (before, noteOns ({ 0 }));

    auto& p = harness.processor();
    // These snapshots must not change while bypassed, even though notes at 100 and 2000 arrive.
    const auto meter = p.meterInA.load();
    const auto delay = p.delayMsA.load();
    const auto onsets = p.onsetCountA.load();

    harness.set ("bypass", 1.0f);
    const auto input = stereoNoise (4800);
    const auto bypassed = harness.render (input, noteOns ({ 100, 2000 }));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (ch, i), input.getSample (ch, i));

    EXPECT_EQ (p.meterInA.load(), meter);
    EXPECT_EQ (p.delayMsA.load(), delay);
    EXPECT_EQ (p.onsetCountA.load(), onsets);

    // Back on, the engine carries on where it stopped: the echo of the click at 0 comes
    // 1200 processed samples after it.
    harness.set ("bypass", 0.0f);
    auto after = silence (2, 1000);
    harness.play (after);
    // 640 samples were processed before bypass. The bypassed 4800 do not advance the delay line,
    // so the echo lands 560 samples into this block.
    EXPECT_EQ (peakPosition (after, 0, 0, 1000), 1200 - 640);
}
