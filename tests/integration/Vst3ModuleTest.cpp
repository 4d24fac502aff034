// Loads the built Pulsotrope.vst3 through JUCE's VST3 hosting and checks what a host sees.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;
using Set = juce::AudioChannelSet;

// The same rate and size are used to load the module and to prepare it in the tests, so 1200
// samples equal the 25 ms minimum delay.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

class Vst3ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);
        // On failure the test prints the error text that LoadedPlugin carries, and gtest skips the
        // test body.
        ASSERT_TRUE (loaded) << loaded.error;
    }

    // This dereferences the instance without a check, so it is valid only inside tests whose SetUp
    // passed.
    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    pulsotrope::hosting::LoadedPlugin loaded;
};

// The buses are added in the plug-in's own order: main input, sidechain input, output. A layout is
// matched by position, so swapping the first two arguments would test a different bus.
juce::AudioProcessor::BusesLayout layout (Set main, Set sidechain, Set output)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (main);
    result.inputBuses.add (sidechain);
    result.outputBuses.add (output);
    return result;
}
} // namespace

TEST_F (Vst3ModuleTest, DescribesItself)
{
    const auto& d = loaded.description;

    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Pulsotrope");
    EXPECT_EQ (d.manufacturerName, "Velmoran");
    EXPECT_EQ (d.version, "0.9.8");
    EXPECT_EQ (d.category, "Fx|Delay");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_EQ (plugin().getName(), "Pulsotrope");
}

// getDefaultValue and getValue are both normalized to 0..1. The starting value is checked
// separately from the default because expectedStartingValue may differ from the layout's default.
TEST_F (Vst3ModuleTest, ShowsExactlyTheParametersInOrderWithTheirDefaults)
{
    const auto& parameters = plugin().getParameters();
    ASSERT_EQ (parameters.size(), expectedParameterCount);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = expectedLayout[i];
        EXPECT_EQ (parameters[i]->getName (128), row.name) << "position " << i + 1;
        EXPECT_NEAR (parameters[i]->getDefaultValue(), expectedNormalisedDefault (row), 1.0e-5f) << row.id;
        EXPECT_NEAR (parameters[i]->getValue(), expectedNormalised (row, expectedStartingValue (row)), 1.0e-5f) << row.id;
    }
}

TEST_F (Vst3ModuleTest, FlagsBypassAsTheHostsBypass)
{
    auto* bypass = plugin().getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (128), "Bypass");
    // The comparison is by pointer identity, so the host's bypass must be the very object at
    // expectedBypassIndex, not merely one with the same name.
    EXPECT_EQ (bypass, plugin().getParameters()[expectedBypassIndex]);
}

TEST_F (Vst3ModuleTest, BusesAndTheLayoutsItNegotiates)
{
    ASSERT_EQ (plugin().getBusCount (true), 2);
    ASSERT_EQ (plugin().getBusCount (false), 1);
    EXPECT_EQ (plugin().getBus (true, 0)->getName(), "Main");
    EXPECT_EQ (plugin().getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (plugin().getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (plugin().getBus (true, 0)->isEnabled());
    // The sidechain starts disabled. Stereo main and output are accepted with the sidechain stereo
    // or disabled, while a mono main, a mono output or a mono sidechain is refused.
    EXPECT_FALSE (plugin().getBus (true, 1)->isEnabled());

    EXPECT_TRUE (plugin().checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin().checkBusesLayoutSupported (layout (Set::stereo(), Set::disabled(), Set::stereo())));
    EXPECT_FALSE (plugin().checkBusesLayoutSupported (layout (Set::mono(), Set::disabled(), Set::stereo())));
    EXPECT_FALSE (plugin().checkBusesLayoutSupported (layout (Set::stereo(), Set::disabled(), Set::mono())));
    EXPECT_FALSE (plugin().checkBusesLayoutSupported (layout (Set::stereo(), Set::mono(), Set::stereo())));
}

TEST_F (Vst3ModuleTest, HostAnswers)
{
    EXPECT_TRUE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());
    EXPECT_FALSE (plugin().supportsDoublePrecisionProcessing());
    EXPECT_TRUE (plugin().hasEditor());

    // The module offers one program; JUCE's hosting lists programs only behind a
    // program-change parameter, which a single program does not get.
    EXPECT_EQ (plugin().getNumPrograms(), 0);
    // The current program reads 0 even though no programs are listed.
    EXPECT_EQ (plugin().getCurrentProgram(), 0);

    plugin().prepareToPlay (sampleRate, blockSize);
    // The tail is asked for only after prepareToPlay. An infinite tail tells a host never to cut
    // the output off.
    EXPECT_TRUE (std::isinf (plugin().getTailLengthSeconds()));
    plugin().releaseResources();
}

TEST_F (Vst3ModuleTest, PlaysTheDryInputBeforeTheFirstEcho)
{
    plugin().prepareToPlay (sampleRate, blockSize);

    // The first echo comes after the 25 ms minimum delay (1200 samples at 48 kHz); before
    // it the output is the input at the default dry gain (0.7079), A panned left, B right.
    juce::AudioBuffer<float> audio (2, 1024);
    // The channels differ in phase by one radian, so a swapped or duplicated channel would fail
    // the comparison.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i + (float) ch));

    // The input is copied first because processInBlocks writes its output over the same buffer.
    const auto input = audio;
    pulsotrope::hosting::processInBlocks (plugin(), audio, {}, blockSize);

    // All 1024 samples lie before the 1200-sample first echo, so the whole buffer must be dry.
    // ASSERT stops at the first wrong sample rather than reporting up to 2048.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_NEAR (audio.getSample (ch, i), 0.7079f * input.getSample (ch, i), 1.0e-4f) << ch << " " << i;

    plugin().releaseResources();
}
