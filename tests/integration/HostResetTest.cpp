// A host's reset between blocks (a transport jump, the start of a render) silences the
// echoes in both built modules, as deactivating and activating them again does: CLAP's
// reset() and stop_processing(), and VST3's setProcessing (false), on which JUCE's VST3
// client resets the processor, in constant time and without a heap operation or a lock.
// Echoes that sound on after it would play into the new position of the song.

#include "tests/helpers/AudioThreadMonitor.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/TestSignals.h"
#include "tools/hosting/ClapPluginInstance.h"
#include "tools/hosting/ModuleHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::LoadedPlugin;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int clickSpacing = 4800; // an onset every 100 ms, which the echoes follow

/** What a host does to reset the plug-in between two blocks. */
struct HostReset
{
    const char* format;
    const char* what;
    std::function<void (juce::AudioPluginInstance&)> apply;
};

void PrintTo (const HostReset& reset, std::ostream* out)
{
    *out << reset.format << " " << reset.what;
}

pulsotrope::hosting::ClapInstance& clapOf (juce::AudioPluginInstance& plugin)
{
    return static_cast<pulsotrope::hosting::ClapPluginInstance&> (plugin).getClap();
}

void setVst3Processing (juce::AudioPluginInstance& plugin, bool processing)
{
    struct ComponentOf : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
        }

        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)),
               Steinberg::kResultOk);
    EXPECT_EQ (processor->setProcessing (processing), Steinberg::kResultOk);
    processor->release();
}

const HostReset resets[] = {
    { "CLAP", "reset", [] (juce::AudioPluginInstance& plugin) { clapOf (plugin).reset(); } },
    // The next block starts processing again.
    { "CLAP", "stop_processing", [] (juce::AudioPluginInstance& plugin) { clapOf (plugin).stopProcessing(); } },
    { "VST3", "setProcessing (false), setProcessing (true)", [] (juce::AudioPluginInstance& plugin)
        {
            setVst3Processing (plugin, false);
            setVst3Processing (plugin, true);
        } },
};

LoadedPlugin load (const juce::String& format)
{
    auto loaded = format == "VST3" ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize)
                                   : pulsotrope::hosting::loadClap (builtClapModule(), sampleRate, blockSize);

    if (loaded)
        loaded.instance->prepareToPlay (sampleRate, blockSize);

    return loaded;
}

/** One second of input whose echoes ring on: clicks every 100 ms, or noise. */
juce::AudioBuffer<float> ringingInput (bool noise)
{
    auto audio = silence (2, (int) sampleRate);

    for (int ch = 0; ch < 2; ++ch)
    {
        if (noise)
            addNoise (audio, ch, 0.5f, 7 + ch);
        else
            addClicks (audio, ch, evenlySpaced (0, clickSpacing, 10), 0.9f);
    }

    return audio;
}

juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float> audio)
{
    pulsotrope::hosting::processInBlocks (plugin, audio, {}, blockSize);
    return audio;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    return std::max (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
}

class HostResetTest : public ::testing::TestWithParam<HostReset> {};

std::string resetName (const ::testing::TestParamInfo<HostReset>& info)
{
    return juce::String (info.param.format + juce::String ("_") + info.param.what).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_").toStdString();
}
} // namespace

TEST_P (HostResetTest, LeavesNothingSoundingAfterClicksOrNoise)
{
    for (const bool noise : { false, true })
    {
        SCOPED_TRACE (noise ? "after noise" : "after clicks");
        auto loaded = load (GetParam().format);
        ASSERT_TRUE (loaded) << loaded.error;
        auto& plugin = *loaded.instance;

        play (plugin, ringingInput (noise));
        ASSERT_GT (peakOf (play (plugin, silence (2, (int) (0.5 * sampleRate)))), 0.01f) << "no echoes to clear";

        // On the audio thread, between blocks: no heap and no lock in the module.
        AudioThreadMonitor::reset();
        {
            const AudioThreadMonitor::Scope watched;
            GetParam().apply (plugin);
        }
        const auto counted = AudioThreadMonitor::attribute (juce::String (GetParam().format) == "VST3" ? PULSOTROPE_VST3_BINARY
                                                                                                      : PULSOTROPE_CLAP_BINARY);
        EXPECT_EQ (counted.inModule.total(), 0u) << counted.describe (1, "reset");

        // Longer than the longest delay (5 s by default) and its fade.
        const auto after = play (plugin, silence (2, (int) (6.0 * sampleRate)));
        EXPECT_EQ (peakOf (after), 0.0f);

        plugin.releaseResources();
    }

    if (! AudioThreadMonitor::isCounting)
        GTEST_SKIP() << AudioThreadMonitor::notCounting << "; the rest was checked";
}

TEST_P (HostResetTest, TheNextInputSoundsAsAfterDeactivatingAndActivating)
{
    auto reset = load (GetParam().format);
    auto reactivated = load (GetParam().format);
    ASSERT_TRUE (reset) << reset.error;
    ASSERT_TRUE (reactivated) << reactivated.error;

    for (auto* plugin : { reset.instance.get(), reactivated.instance.get() })
        play (*plugin, ringingInput (true));

    GetParam().apply (*reset.instance);
    reactivated.instance->releaseResources();
    reactivated.instance->prepareToPlay (sampleRate, blockSize);

    // Onsets at other times than before: the delay follows only the new ones.
    auto next = silence (2, (int) sampleRate);

    for (int ch = 0; ch < 2; ++ch)
        addClicks (next, ch, evenlySpaced (1000, 3000, 12), 0.8f);

    const auto expected = play (*reactivated.instance, next);
    const auto actual = play (*reset.instance, next);
    ASSERT_GT (peakOf (expected), 0.1f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;

    reset.instance->releaseResources();
    reactivated.instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BothModules, HostResetTest, ::testing::ValuesIn (resets), resetName);
