// The engine's limits through both built modules, loaded as a host loads them: what the
// host passes in, however wrong or huge, and however its automation jumps, never makes
// either module play anything but finite, bounded audio.

#include "tests/helpers/AudioThread.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ClapInstance.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace pulsotrope::testing;
using Set = juce::AudioChannelSet;

// At 48 kHz the 4800-sample buffers below last 0.1 s, and a 1 kHz tone has a period of 48 samples.
constexpr double sampleRate = 48000.0;
// Parameter changes land only between 64-sample blocks, so the band-jump test changes automation
// every 64 samples.
constexpr int blockSize = 64;
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

// Each test runs once per format string. SetUp loads that format's built module, and TearDown
// releases it. The tests that loop over cases re-prepare for each case and release at the end of
// each pass.
class ModuleEngineLimitsTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const juce::String format (GetParam());
        // Any string other than "VST3" loads the CLAP module.
        loaded = format == "VST3" ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize)
                                  : pulsotrope::hosting::loadClap (builtClapModule(), sampleRate, blockSize);
        // A failed load ends the test here, printing the loader's error. `loaded` then stays
        // false, so TearDown skips the release.
        ASSERT_TRUE (loaded) << loaded.error;
    }

    void TearDown() override
    {
        if (loaded)
            plugin().releaseResources();
    }

    // This is valid only after SetUp has loaded an instance.
    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    /** Turns the sidechain bus on or off, then prepares. */
    void prepare (bool withSidechain)
    {
        // The layout must be accepted before prepareToPlay, because the second input bus decides
        // whether a 4-channel buffer carries a sidechain.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (Set::stereo());
        layout.inputBuses.add (withSidechain ? Set::stereo() : Set::disabled());
        layout.outputBuses.add (Set::stereo());
        ASSERT_TRUE (plugin().setBusesLayout (layout));
        plugin().prepareToPlay (sampleRate, blockSize);
    }

    /** Sets a parameter by identifier to a plain value, through the host's 0..1 scale. */
    void set (const char* id, float plainValue)
    {
        // An identifier missing from the expected layout gives a negative index. The assertion
        // then returns from this helper only, and the test goes on without that setting.
        const auto index = expectedIndexOf (id);
        ASSERT_GE (index, 0) << id;
        // The plain value is turned into the host's 0..1 value through the expected layout row at
        // the same index as the plugin's parameter.
        plugin().getParameters()[index]->setValueNotifyingHost (expectedNormalised (expectedLayout[index], plainValue));
    }

    void play (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi = {})
    {
        // The whole buffer is processed in place in blockSize chunks, with the MIDI passed
        // alongside.
        pulsotrope::hosting::processInBlocks (plugin(), audio, midi, blockSize);
    }

    pulsotrope::hosting::LoadedPlugin loaded;
};

/** A 1 kHz tone of 0.5 on two channels, with `bad` at sample 1000 of both. */
void addToneWithBadSample (juce::AudioBuffer<float>& audio, int firstChannel, float bad)
{
    // firstChannel 2 puts the tone on the sidechain channels of a 4-channel buffer, and 0 puts it
    // on the main pair.
    for (const auto ch : { firstChannel, firstChannel + 1 })
    {
        addSine (audio, ch, 1000.0, sampleRate, 0.5f);
        // The bad value overwrites the sine after it is drawn, so it is the only non-finite or
        // extreme sample.
        audio.setSample (ch, 1000, bad);
    }
}

void expectFinite (const juce::AudioBuffer<float>& audio, const juce::String& what)
{
    // Only channels 0 and 1, the main output, are checked. The first failing sample stops the loop
    // and reports its channel and index.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << what << ", channel " << ch << ", sample " << i;
}
} // namespace

TEST_P (ModuleEngineLimitsTest, TheSidechainMonitorPlaysANanOrAnInfinityAsSilence)
{
    struct Case { bool bus; float bad; const char* what; };
    const Case cases[] = {
        { true,  notANumber,  "NaN on the sidechain bus" },
        { true,  infinity,  "infinity on the sidechain bus" },
        { false, -infinity, "minus infinity on the main input, the bus off" },
    };

    for (const auto& c : cases)
    {
        // Each case sets its own bus layout before preparing, which is why the loop releases
        // resources at the end of every pass.
        prepare (c.bus);
        set ("onsetSource", 1.0f);
        set ("scMon", 1.0f);

        // The buffer has 4 channels when the sidechain bus is on, so the tone can sit on channels
        // 2 and 3.
        auto audio = silence (c.bus ? 4 : 2, 4800);
        addToneWithBadSample (audio, c.bus ? 2 : 0, c.bad);
        play (audio);

        expectFinite (audio, c.what);
        // Samples 960 to 1100 bracket the bad sample at 1000. A peak above 0.4 there shows the 0.5
        // tone still playing around it.
        EXPECT_GT (peakIn (audio, 0, 960, 1100), 0.4f) << c.what;
        // A peak below 0.6 across the whole buffer shows the bad sample did not come out as a
        // spike above the tone's 0.5.
        EXPECT_LT (peakIn (audio, 0, 0, audio.getNumSamples()), 0.6f) << c.what;
        plugin().releaseResources();
    }
}

TEST_P (ModuleEngineLimitsTest, TheSidechainMonitorStaysNearItsInputWhenTheBandJumps)
{
    // Full-scale noise through the top sidechain gain; the bands jump between blocks as
    // automation and a reset of the low-pass from the top to the bottom make them.
    constexpr float gain = 15.849f;
    prepare (true);
    set ("onsetSource", 1.0f);
    set ("scMon", 1.0f);
    set ("scGainA", gain);
    set ("scGainB", gain);

    // The input is 64 blocks of 64 samples, 4096 samples in all.
    auto audio = silence (4, 64 * blockSize);
    for (int ch = 0; ch < 4; ++ch)
        addNoise (audio, ch, 1.0f, 7 + ch);

    // The fixed seed makes the sequence of band jumps the same on every run.
    juce::Random random (3);
    auto output = silence (2, audio.getNumSamples());

    // The input is played one block at a time, so every parameter change falls exactly on a block
    // boundary.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        // At sample 2048, both low-pass settings are set once to 20, the bottom of the range.
        // After that the last 32 blocks run with the bands fixed.
        if (start == 32 * blockSize)
        {
            set ("scLpA", 20.0f);
            set ("scLpB", 20.0f);
        }
        else if (start < 32 * blockSize)
        {
            // Before sample 2048, each block gets four new band edges drawn uniformly from 20 to
            // 20000.
            for (auto* id : { "scHpA", "scLpA", "scHpB", "scLpB" })
                set (id, 20.0f + 19980.0f * random.nextFloat());
        }

        // A fresh 4-channel block is filled for each pass because play processes in place. Only
        // its main channels 0 and 1 are copied into `output`.
        juce::AudioBuffer<float> block (4, blockSize);
        for (int ch = 0; ch < 4; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, blockSize);

        play (block);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    expectFinite (output, "jumping bands");
    // The bound is 10 times the gain, about 158.5, for each output channel.
    EXPECT_LE (output.getMagnitude (0, 0, output.getNumSamples()), 10.0f * gain);
    EXPECT_LE (output.getMagnitude (1, 0, output.getNumSamples()), 10.0f * gain);
}

TEST_P (ModuleEngineLimitsTest, AHugeFiniteInputLeavesTheOutputFiniteAndTheEchoesComeBack)
{
    // The huge values sit near the float maximum of about 3.4e38. Two values of 1.8e38 added
    // together would already exceed it.
    struct Case { std::vector<std::pair<const char*, float>> settings; float huge; const char* what; };
    const Case cases[] = {
        { { { "msMode", 1.0f } }, 1.8e38f, "mid/side" },
        { { { "fafoMode", 1.0f }, { "outFiltRouteA", 1.0f }, { "outFiltRouteB", 1.0f } }, 3.4e38f,
          "the filter in the feedback path" },
    };

    for (const auto& c : cases)
    {
        // Every setting that either case changes is reset first, so each case starts from the same
        // state whatever ran before it.
        prepare (false);
        set ("onsetSource", 2.0f);
        set ("sendMode", 1.0f);
        // With feedback at 0, each click should give a single echo, so the peak after the last
        // click is its echo.
        set ("feedbackA", 0.0f);
        set ("feedbackB", 0.0f);
        set ("msMode", 0.0f);
        set ("fafoMode", 0.0f);
        set ("outFiltRouteA", 0.0f);
        set ("outFiltRouteB", 0.0f);
        for (const auto& [id, value] : c.settings)
            set (id, value);

        const auto clicks = evenlySpaced (20000, 9601, 3);
        // The buffer runs 15000 samples past the last click, enough to hold the echo expected 9600
        // samples after it.
        auto audio = silence (2, clicks.back() + 15000);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Samples 100 to 355 carry the huge value on both channels, long before the first
            // click.
            for (int i = 100; i < 356; ++i)
                audio.setSample (ch, i, c.huge);
            addClicks (audio, ch, clicks, 0.5f);
        }

        play (audio, noteOns (clicks));

        expectFinite (audio, c.what);
        // The search starts 100 samples after the last click to skip the click itself. The loudest
        // sample left must fall exactly 9600 samples after that click.
        EXPECT_EQ (peakPosition (audio, 0, clicks.back() + 100, audio.getNumSamples()), clicks.back() + 9600) << c.what;
        plugin().releaseResources();
    }
}

TEST_P (ModuleEngineLimitsTest, HoldWipesTheRingsOnEveryNoteEvenOnAWholeBlockOfThem)
{
    // Notes 12001 apart hold the delay at 12000. A click at 24102 would echo at 36102,
    // but a block of 64 note-ons (36003 to 36066) wipes the rings first, 64 times; a
    // click after them echoes one delay later.
    std::vector<int> notes { 0, 12001, 24002 };
    for (int i = 0; i < 64; ++i)
        notes.push_back (36003 + i);

    // The same notes and clicks are played without and then with Hold, so only holdMode differs
    // between the two passes.
    for (const auto hold : { false, true })
    {
        prepare (false);
        set ("onsetSource", 2.0f);
        set ("sendMode", 1.0f);
        set ("feedbackA", 0.0f);
        set ("feedbackB", 0.0f);
        set ("holdMode", hold ? 1.0f : 0.0f);

        auto audio = silence (2, 50000);
        for (int ch = 0; ch < 2; ++ch)
            addClicks (audio, ch, { 24102, 36100 }, 0.5f);
        play (audio, noteOns (notes));

        expectFinite (audio, hold ? "Hold" : "no Hold");
        EXPECT_EQ (peakIn (audio, 0, 36067, 36200) > 0.3f, ! hold) << hold;
        // Sample 48100 is one 12000-sample delay after the click at 36100. That echo must be heard
        // in both passes.
        EXPECT_GT (peakIn (audio, 0, 48099, 48101), 0.3f) << hold;
        plugin().releaseResources();
    }
}

// Every TEST_P above runs twice, once with "VST3" and once with "CLAP".
INSTANTIATE_TEST_SUITE_P (BothModules, ModuleEngineLimitsTest, ::testing::Values ("VST3", "CLAP"));

// Some CLAP hosts pass no sidechain buffer at all, whatever ports a plug-in declares: the
// monitor then plays the main input, and a bad sample in it is silence too.
TEST (ClapModuleEngineLimits, WithoutASidechainBufferTheMonitoredMainInputIsGuarded)
{
    // This drives the built CLAP module directly, not through the fixture, so each process call
    // below can be given just one input port.
    std::string error;
    auto module = pulsotrope::hosting::ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
    ASSERT_NE (module, nullptr) << error;
    auto instance = pulsotrope::hosting::ClapInstance::create (module, pulsotrope::hosting::ClapHost::Extensions::none, error);
    ASSERT_NE (instance, nullptr) << error;

    pulsotrope::hosting::ClapInputEvents values;
    pulsotrope::hosting::ClapOutputEvents answers;
    // Both parameters are sent with the plain value 1.0 through their host identifiers and flushed
    // before activation.
    values.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 1.0).header);
    values.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("scMon"), 1.0).header);
    instance->flushParams (values, answers);
    // Activation allows between 1 and blockSize frames per process call.
    ASSERT_TRUE (instance->activate (sampleRate, 1, blockSize));

    auto audio = silence (2, 4800);
    addToneWithBadSample (audio, 0, notANumber);

    runOnAudioThread ([&]
    {
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            pulsotrope::hosting::ClapInputEvents in;
            pulsotrope::hosting::ClapOutputEvents out;
            // One buffer serves as both the single input port and the single output port, so
            // processing happens in place and no sidechain buffer is given.
            pulsotrope::hosting::ClapPortBuffers io;
            io.numChannels = 2;
            io.channels[0] = audio.getWritePointer (0, start);
            io.channels[1] = audio.getWritePointer (1, start);
            // 4800 samples make exactly 75 full blocks, so every call processes blockSize frames.
            ASSERT_EQ (instance->process ((uint32_t) blockSize, &io, 1, &io, 1, in, out), CLAP_PROCESS_CONTINUE);
        }

        // Processing is stopped on the audio thread inside the callback, before deactivate runs on
        // the test thread.
        instance->stopProcessing();
    });

    expectFinite (audio, "no sidechain buffer");
    EXPECT_GT (peakIn (audio, 0, 960, 1100), 0.4f);
    instance->deactivate();
}
