// The echo engine through the built Pulsotrope.vst3, loaded as a host loads it. A host
// sees only audio and parameters, so these tests read what the audio shows: where the
// echoes land and how loud they are.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

class Vst3EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);
        ASSERT_TRUE (loaded) << loaded.error;
        plugin().prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (loaded)
            plugin().releaseResources();
    }

    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    /** Sets a parameter by identifier to a plain value, through the host's 0..1 scale. */
    void set (const char* id, float plainValue)
    {
        const auto index = expectedIndexOf (id);
        ASSERT_GE (index, 0) << id;
        plugin().getParameters()[index]->setValueNotifyingHost (expectedNormalised (expectedLayout[index], plainValue));
    }

    void play (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi = {})
    {
        pulsotrope::hosting::processInBlocks (plugin(), audio, midi, blockSize);
    }

    /** Echoes only: no dry signal, no repeats. */
    void echoesOnly()
    {
        set ("sendMode", 1.0f);
        set ("feedbackA", 0.0f);
        set ("feedbackB", 0.0f);
    }

    pulsotrope::hosting::LoadedPlugin loaded;
};
} // namespace

TEST_F (Vst3EngineTest, MidiNotesTimeTheEchoesOfBothChannelsByTheirFractions)
{
    // Notes 12001 samples apart measure 12000. A plays 3/4 of it (9000); B 1/16 (750),
    // folded up by one octave into the range above the 25 ms minimum (1500).
    echoesOnly();
    set ("onsetSource", 2.0f);
    set ("numeratorIndex", 2.0f);
    set ("denominatorIndex", 3.0f);
    set ("denominatorIndexB", 6.0f);

    constexpr int click = 20000;
    auto audio = silence (2, click + 12000);
    addClicks (audio, 0, { click }, 0.5f);
    addClicks (audio, 1, { click }, 0.5f);
    play (audio, noteOns (notesForDelay (12000)));

    EXPECT_EQ (peakPosition (audio, 0, click, audio.getNumSamples()), click + 9000);
    EXPECT_EQ (peakPosition (audio, 1, click, audio.getNumSamples()), click + 1500);
}

TEST_F (Vst3EngineTest, ClicksInTheMainInputTimeTheEchoes)
{
    // Clicks 9601 samples apart measure 9600: every click after the first is heard
    // 9600 samples later (the first at the 25 ms minimum, 1200).
    echoesOnly();

    const auto clicks = evenlySpaced (0, 9601, 4);
    auto audio = silence (2, clicks.back() + 10000);
    addClicks (audio, 0, clicks, 0.5f);
    addClicks (audio, 1, clicks, 0.5f);
    play (audio);

    const std::vector<int> expected { 1200, clicks[1] + 9600, clicks[2] + 9600, clicks[3] + 9600 };
    EXPECT_EQ (positionsAbove (audio, 0, 0.1f), expected);
    EXPECT_EQ (positionsAbove (audio, 1, 0.1f), expected);
}

TEST_F (Vst3EngineTest, EchoAndDryLevelsFollowTheGains)
{
    // A click of 0.5: dry at once times the dry gain; its echo after 1200 samples is
    // tanh of the click through the 10 Hz DC blocker, times the wet gain.
    set ("dryGainA", 0.5f);
    set ("wetGainA", 2.0f);
    set ("wetGainB", 0.25f);
    set ("feedbackA", 0.0f);
    set ("feedbackB", 0.0f);

    auto audio = silence (2, 2000);
    addClicks (audio, 0, { 0 }, 0.5f);
    addClicks (audio, 1, { 0 }, 0.5f);
    play (audio);

    const auto echo = std::tanh (dcBlockerFirstGain (sampleRate) * 0.5f);
    EXPECT_NEAR (audio.getSample (0, 0), 0.5f * 0.5f, 1.0e-4f);
    EXPECT_NEAR (audio.getSample (1, 0), 0.7079f * 0.5f, 1.0e-4f);
    EXPECT_NEAR (audio.getSample (0, 1200), 2.0f * echo, 1.0e-3f);
    EXPECT_NEAR (audio.getSample (1, 1200), 0.25f * echo, 1.0e-3f);
}
