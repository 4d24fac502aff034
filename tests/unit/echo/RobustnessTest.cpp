// The output stays finite and bounded whatever the rate, the block size and the settings.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace pulsotrope::testing;

/** Gives a few random parameters random values; bypass, feedback and cross-feedback stay,
    and the sidechain monitor stays off (its own test is below). */
void shuffleSomeParameters (PulsotropeProcessor& processor, juce::Random& random)
{
    const auto& parameters = processor.getParameters();

    for (int n = 0; n < 6; ++n)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[random.nextInt (parameters.size())]);
        const auto id = parameter->getParameterID();

        if (id == "bypass" || id == "scMon" || id.startsWith ("feedback") || id.startsWith ("xFeedback"))
            continue;

        parameter->setValueNotifyingHost (random.nextFloat());
    }
}
} // namespace

TEST (Robustness, FiniteAndBoundedForFullScaleNoiseAtFullFeedbackAtEveryRateAndBlockSize)
{
    // The largest the output can be: per side, two channels of a wet signal of at most 2
    // (both tanh'd lines in mid/side) times the top wet gain plus a full-scale input
    // through the top input and dry gains.
    constexpr float topGain = 3.9811f;
    constexpr float bound = 2.0f * (2.0f * topGain + topGain * topGain);

    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto blockSize : { 1, 17, 64, 512, 4096 })
        {
            ProcessorHarness harness (rate, blockSize, true);
            harness.set ("feedbackA", 1.0f);
            harness.set ("feedbackB", 1.0f);
            harness.set ("xFeedbackA", 0.9f);
            harness.set ("xFeedbackB", 0.9f);

            const auto samples = blockSize == 1 ? 2048 : (blockSize == 4096 ? 8 * 4096 : 8192);
            auto audio = silence (4, samples);
            for (int ch = 0; ch < 4; ++ch)
                addNoise (audio, ch, 1.0f, 31 + ch);

            juce::Random random ((juce::int64) rate + blockSize);
            float largestWet = 0.0f;
            harness.play (audio, noteOns (evenlySpaced (0, 997, samples / 997 + 1)), [&] (int start)
            {
                if (start > 0)
                    largestWet = std::max ({ largestWet, harness.processor().meterWetA.load(), harness.processor().meterWetB.load() });
                shuffleSomeParameters (harness.processor(), random);
            });

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < samples; ++i)
                {
                    const auto y = audio.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, blocks of " << blockSize << ", sample " << i;
                    ASSERT_LE (std::abs (y), bound) << rate << " Hz, blocks of " << blockSize << ", sample " << i;
                }

            EXPECT_LE (largestWet, 2.0f * topGain) << rate << " Hz, blocks of " << blockSize;
        }
    }
}

TEST (Robustness, DefaultFiltersStayStableAtLowRatesInFafoMode)
{
    // The 20 kHz defaults are above Nyquist at 22.05 and 32 kHz: the echoes must still be
    // the clean clicks they are at 48 kHz.
    for (const auto rate : { 22050.0, 32000.0 })
    {
        ProcessorHarness harness (rate, 64);
        harness.set ("fafoMode", 1.0f);
        harness.set ("sendMode", 1.0f);
        harness.set ("onsetSource", 1.0f); // the sidechain band runs on the detectors' side

        auto audio = silence (2, (int) rate);
        addClicks (audio, 0, { 0 }, 0.5f);
        harness.play (audio);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (0, i))) << rate << " " << i;

        const auto echoAt = (int) (0.025 * rate);
        EXPECT_EQ (peakPosition (audio, 0, 1, audio.getNumSamples()), echoAt) << rate;
        EXPECT_GT (std::abs (audio.getSample (0, echoAt)), 0.2f) << rate;
    }
}

TEST (Robustness, TheSidechainMonitorStaysNearItsInputWhateverTheBandDoes)
{
    // The monitor has no saturation of its own: full-scale noise through the top gain and
    // a band that jumps (every block, or once from one end of the range to the other, as
    // a double-click reset or a preset does) must stay within a small multiple of the
    // input times the gain. (Direct-form sections rang at hundreds and, automated every
    // sample, thousands of times that; these stay below about 8 even then, and below 3
    // for jumps between blocks.)
    constexpr float gain = 15.849f;
    constexpr float bound = 10.0f * gain;

    struct Jump { const char* id; float from, to; };
    struct Case { double rate; int blockSize; std::vector<Jump> jumps; const char* what; };
    const Case cases[] = {
        { 22050.0,  1,  {}, "random bands every sample" },
        { 48000.0,  1,  {}, "random bands every sample" },
        { 192000.0, 1,  {}, "random bands every sample" },
        { 48000.0,  64, {}, "random bands every block" },
        { 48000.0,  64, { { "scLpA", 20000.0f, 20.0f }, { "scLpB", 20000.0f, 20.0f } }, "low-pass reset from the top" },
        { 48000.0,  64, { { "scHpA", 20.0f, 19000.0f }, { "scHpB", 20.0f, 19000.0f } }, "high-pass to the top" },
        { 44100.0,  32, { { "scHpA", 15000.0f, 20.0f }, { "scLpB", 25.0f, 20000.0f } }, "high-pass down, low-pass up" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (c.rate, c.blockSize, true);
        harness.set ("onsetSource", 1.0f);
        harness.set ("scMon", 1.0f);
        harness.set ("scGainA", gain);
        harness.set ("scGainB", gain);

        for (const auto& jump : c.jumps)
            harness.set (jump.id, jump.from);

        const auto length = c.jumps.empty() ? 8192 : 16384;
        auto audio = silence (4, length);
        for (int ch = 0; ch < 4; ++ch)
            addNoise (audio, ch, 1.0f, 41 + ch);

        juce::Random random (5);
        harness.play (audio, {}, [&] (int start)
        {
            if (c.jumps.empty())
            {
                for (auto* id : { "scHpA", "scLpA", "scHpB", "scLpB" })
                    harness.set (id, 20.0f + 19980.0f * random.nextFloat());
            }
            else if (start == length / 2 - length / 2 % c.blockSize)
            {
                for (const auto& jump : c.jumps)
                    harness.set (jump.id, jump.to);
            }
        });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << c.what << ", " << c.rate << " Hz, sample " << i;
                ASSERT_LE (std::abs (audio.getSample (ch, i)), bound) << c.what << ", " << c.rate << " Hz, sample " << i;
            }
    }
}

TEST (Robustness, ANanOrAnInfinityFromTheHostIsForgottenAtOnce)
{
    // One bad sample must not silence the echoes or blind the detectors for the rest of
    // the session: afterwards clicks still time the echoes and the output stays finite.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { float source; int firstChannel; float bad; const char* what; };
    const Case cases[] = {
        { 0.0f, 0, nan,  "NaN on the main input" },
        { 0.0f, 0, inf,  "infinity on the main input" },
        { 1.0f, 2, nan,  "NaN on the sidechain" },
        { 1.0f, 2, -inf, "minus infinity on the sidechain" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (48000.0, 64, true);
        harness.set ("onsetSource", c.source);

        const auto clicks = evenlySpaced (20000, 9601, 3);
        auto audio = silence (4, clicks.back() + 15000);

        for (const auto ch : { c.firstChannel, c.firstChannel + 1 })
        {
            audio.setSample (ch, 100, c.bad);
            addClicks (audio, ch, clicks, 0.5f);
        }

        harness.play (audio);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << c.what << ", sample " << i;

        EXPECT_NEAR (harness.processor().delayMsA.load(), 200.0f, 0.1f) << c.what;
        EXPECT_NEAR (harness.processor().delayMsB.load(), 200.0f, 0.1f) << c.what;

        // The lines carry echoes again: the last click comes back one interval later.
        if (c.firstChannel == 0)
        {
            EXPECT_EQ (peakPosition (audio, 0, clicks.back() + 100, audio.getNumSamples()), clicks.back() + 9600) << c.what;
        }
    }
}

TEST (Robustness, TheSidechainMonitorPlaysANanOrAnInfinityAsSilence)
{
    // The monitored signal is the sidechain bus, or the main input while the bus is off.
    // A bad sample in it counts as silence: the block it comes in stays finite and the
    // monitor carries on with the rest of the tone.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case { bool bus; float bad; const char* what; };
    const Case cases[] = {
        { true,  nan,  "NaN on the sidechain bus" },
        { true,  -inf, "minus infinity on the sidechain bus" },
        { false, nan,  "NaN on the main input, the bus off" },
        { false, inf,  "infinity on the main input, the bus off" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (48000.0, 64, c.bus);
        harness.set ("onsetSource", 1.0f);
        harness.set ("scMon", 1.0f);

        auto audio = silence (harness.numChannels(), 4800);
        const auto first = c.bus ? 2 : 0;
        for (const auto ch : { first, first + 1 })
        {
            addSine (audio, ch, 1000.0, 48000.0, 0.5f);
            audio.setSample (ch, 1000, c.bad);
        }

        const auto clean = [&]
        {
            ProcessorHarness reference (48000.0, 64, c.bus);
            reference.set ("onsetSource", 1.0f);
            reference.set ("scMon", 1.0f);
            auto input = silence (harness.numChannels(), 4800);
            for (const auto ch : { first, first + 1 })
            {
                addSine (input, ch, 1000.0, 48000.0, 0.5f);
                input.setSample (ch, 1000, 0.0f);
            }
            return reference.render (input);
        }();

        harness.play (audio);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), clean.getSample (ch, i)) << c.what << ", sample " << i;

        EXPECT_GT (peakIn (audio, 0, 960, 1100), 0.4f) << c.what;
    }
}

TEST (Robustness, AHugeFiniteInputIsHeldAtTheLimitAndTheEngineRecovers)
{
    // Samples near the top of the float range overflowed the mid/side sum or the filter in
    // the feedback path, and the non-finite state they left turned every later sample
    // into NaN, even with feedback 0 and clean input. Held at 80 dB above full scale, they
    // leave the output finite, and the lines play the echoes of clicks afterwards again.
    // (Notes time the echoes: the detectors' long-term energy needs seconds to forget
    // such a burst, as it would any loud one.)
    constexpr float limit = 1.0e4f;

    struct Case { std::vector<std::pair<const char*, float>> settings; float huge; const char* what; };
    const Case cases[] = {
        { { { "msMode", 1.0f } }, 1.8e38f, "mid/side, the sum overflows" },
        { { { "fafoMode", 1.0f }, { "outFiltRouteA", 1.0f }, { "outFiltRouteB", 1.0f } }, 3.4e38f,
          "the filter in the feedback path" },
        { { { "fafoMode", 1.0f }, { "outFiltMidGainA", 12.0f }, { "outFiltMidQA", 17.31f }, { "inGainA", 3.9811f } },
          -3.4e38f, "a resonant bell at the output and the top input gain" },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness (48000.0, 64);
        harness.set ("onsetSource", 2.0f);
        harness.set ("sendMode", 1.0f);
        harness.set ("feedbackA", 0.0f);
        harness.set ("feedbackB", 0.0f);
        for (const auto& [id, value] : c.settings)
            harness.set (id, value);

        const auto clicks = evenlySpaced (20000, 9601, 3);
        auto audio = silence (2, clicks.back() + 15000);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 100; i < 356; ++i)
                audio.setSample (ch, i, c.huge);
            addClicks (audio, ch, clicks, 0.5f);
        }

        harness.play (audio, noteOns (clicks));

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << c.what << ", sample " << i;

        EXPECT_LE (harness.processor().meterInA.load(), limit) << c.what;
        EXPECT_NEAR (harness.processor().delayMsA.load(), 200.0f, 0.1f) << c.what;
        EXPECT_EQ (peakPosition (audio, 0, clicks.back() + 100, audio.getNumSamples()), clicks.back() + 9600) << c.what;
    }
}

TEST (Robustness, AHugeSidechainIsMonitoredNoLouderThanTheLimit)
{
    // DC at 1e6 on the sidechain bus and on the main input while the bus is off.
    constexpr float limit = 1.0e4f;

    for (const auto bus : { true, false })
    {
        ProcessorHarness harness (48000.0, 64, bus);
        harness.set ("onsetSource", 1.0f);
        harness.set ("scMon", 1.0f);

        auto audio = silence (harness.numChannels(), 4800);
        for (int ch = bus ? 2 : 0; ch < harness.numChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 1.0e6f);

        harness.play (audio);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_LE (audio.getMagnitude (ch, 0, audio.getNumSamples()), 1.25f * limit) << "bus " << bus;
            EXPECT_GT (audio.getMagnitude (ch, 0, audio.getNumSamples()), 0.5f * limit) << "bus " << bus;
        }
    }
}
