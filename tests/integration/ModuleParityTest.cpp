// Both modules are built from the same sources and must behave the same: the same
// parameters, the same output for the same input, parameters and MIDI, and a state
// saved by one instance loads into another of the same format.

#include "tests/helpers/AudioThread.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ClapInstance.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::LoadedPlugin;
using Set = juce::AudioChannelSet;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int length = 9600; // 0.2 s, a few dozen blocks
constexpr float tolerance = 1.0e-6f;

const char* const formats[] = { "VST3", "CLAP" };

LoadedPlugin load (const juce::String& format)
{
    return format == "VST3" ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize)
                            : pulsotrope::hosting::loadClap (builtClapModule(), sampleRate, blockSize);
}

/** A normalised value away from the default for every parameter, on a whole number
    for switches, choices and integers; bypass stays off so that blocks are processed,
    the input, dry and wet gains sit at about -3 dB so that the echoes are audible, and
    the onset source is the one given. */
float testValue (int index, float onsetSourceNormalised)
{
    const auto& row = expectedLayout[index];
    const juce::String id (row.id);

    if (index == expectedBypassIndex)
        return 0.0f;

    if (id == "onsetSource")
        return onsetSourceNormalised;

    if (row.kind == Kind::Float && (id.startsWith ("inGain") || id.startsWith ("dryGain") || id.startsWith ("wetGain")))
        return 0.8f;

    auto value = std::fmod (0.37f + 0.29f * (float) index, 1.0f);

    if (row.kind != Kind::Float)
    {
        const auto steps = row.end - row.start;
        value = std::round (value * steps) / steps;
    }

    return value;
}

int indexOf (const char* id)
{
    for (int i = 0; i < expectedParameterCount; ++i)
        if (std::strcmp (expectedLayout[i].id, id) == 0)
            return i;

    return -1;
}

void setTestValues (juce::AudioProcessor& plugin, float onsetSourceNormalised)
{
    const auto& parameters = plugin.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (testValue (i, onsetSourceNormalised));
}

/** Main input: bursts of a decaying tone, an onset every 2400 samples; sidechain: a
    different click train. Both start with silence so onsets are clear. */
juce::AudioBuffer<float> testInput (int numChannels)
{
    juce::AudioBuffer<float> audio (numChannels, length);
    audio.clear();

    for (int i = 0; i < length; ++i)
    {
        const auto sinceOnset = (i + 1200) % 2400;
        const auto burst = 0.6f * std::exp (-(float) sinceOnset / 300.0f) * std::sin (0.07f * (float) i);
        audio.setSample (0, i, burst);
        audio.setSample (1, i, 0.8f * burst);

        if (numChannels >= 4)
        {
            const auto click = (i % 1700) < 8 ? 0.9f : 0.0f;
            audio.setSample (2, i, click);
            audio.setSample (3, i, -click);
        }
    }

    return audio;
}

juce::MidiBuffer testMidi()
{
    juce::MidiBuffer midi;

    for (const auto position : { 100, 1300, 2555, 4000, 7000 })
    {
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), position + 500);
    }

    // A note-on of velocity 0 must not count.
    midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 0), 5000);
    return midi;
}

juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    juce::AudioBuffer<float> part (audio.getNumChannels(), numSamples);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        part.copyFrom (ch, 0, audio, ch, start, numSamples);

    return part;
}

juce::MidiBuffer sliceMidi (const juce::MidiBuffer& midi, int start, int numSamples)
{
    juce::MidiBuffer part;

    for (const auto metadata : midi)
        if (metadata.samplePosition >= start && metadata.samplePosition < start + numSamples)
            part.addEvent (metadata.getMessage(), metadata.samplePosition - start);

    return part;
}

/** Plays the input through a prepared plug-in in two halves, with a parameter change
    between them, and returns the main output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> output (2, length);
    const auto half = length / 2;

    for (const auto start : { 0, half })
    {
        if (start == half)
            plugin.getParameters()[indexOf ("feedbackA")]->setValueNotifyingHost (0.9f);

        auto part = slice (input, start, half);
        pulsotrope::hosting::processInBlocks (plugin, part, sliceMidi (midi, start, half), blockSize);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, part, ch, 0, half);
    }

    return output;
}

void expectSameAudio (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual, const char* what)
{
    ASSERT_EQ (expected.getNumSamples(), actual.getNumSamples());
    EXPECT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.1f) << what << ": silent output";

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_NEAR (actual.getSample (ch, i), expected.getSample (ch, i), tolerance)
                << what << ", channel " << ch << ", sample " << i;
}

juce::AudioProcessor::BusesLayout layout (Set sidechain)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (Set::stereo());
    result.inputBuses.add (sidechain);
    result.outputBuses.add (Set::stereo());
    return result;
}

class ModuleParityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vst3 = load ("VST3");
        ASSERT_TRUE (vst3) << vst3.error;
        clap = load ("CLAP");
        ASSERT_TRUE (clap) << clap.error;
    }

    LoadedPlugin vst3, clap;
};
} // namespace

TEST_F (ModuleParityTest, TheSameParametersWithTheSameIdsValuesAndTexts)
{
    const auto& a = vst3.instance->getParameters();
    const auto& b = clap.instance->getParameters();
    ASSERT_EQ (a.size(), expectedParameterCount);
    ASSERT_EQ (b.size(), expectedParameterCount);
    EXPECT_EQ (clap.instance->getBypassParameter(), b[expectedBypassIndex]);

    for (int i = 0; i < expectedParameterCount; ++i)
    {
        SCOPED_TRACE (expectedLayout[i].id);
        auto& inVst3 = *dynamic_cast<juce::HostedAudioProcessorParameter*> (a[i]);
        auto& inClap = *dynamic_cast<juce::HostedAudioProcessorParameter*> (b[i]);

        EXPECT_EQ (inClap.getParameterID(), inVst3.getParameterID());
        EXPECT_EQ (inClap.getName (128), inVst3.getName (128));
        EXPECT_NEAR (inClap.getDefaultValue(), inVst3.getDefaultValue(), tolerance);
        EXPECT_EQ (inClap.getText (inClap.getValue(), 128), inVst3.getText (inVst3.getValue(), 128));

        const auto value = testValue (i, 1.0f);
        inVst3.setValueNotifyingHost (value);
        inClap.setValueNotifyingHost (value);

        EXPECT_NEAR (inClap.getValue(), inVst3.getValue(), tolerance);
        EXPECT_EQ (inClap.getText (inClap.getValue(), 128), inVst3.getText (inVst3.getValue(), 128));
    }
}

TEST_F (ModuleParityTest, SameOutputForTheSameInputParametersAndMidi)
{
    for (auto* plugin : { vst3.instance.get(), clap.instance.get() })
    {
        ASSERT_TRUE (plugin->setBusesLayout (layout (Set::stereo())));
        setTestValues (*plugin, 1.0f); // onsets from MIDI notes
        plugin->prepareToPlay (sampleRate, blockSize);
    }

    const auto input = testInput (4);
    const auto midi = testMidi();
    const auto fromVst3 = render (*vst3.instance, input, midi);
    const auto fromClap = render (*clap.instance, input, midi);
    expectSameAudio (fromVst3, fromClap, "MIDI onsets, sidechain present");

    for (auto* plugin : { vst3.instance.get(), clap.instance.get() })
        plugin->releaseResources();
}

// The VST3 module's sidechain is off unless the host turns it on. A CLAP host that
// deactivates the port, or passes no sidechain buffer at all, gets the same.
TEST_F (ModuleParityTest, WithoutASidechainBothBehaveAsTheVst3ModuleWithItsSidechainOff)
{
    ASSERT_FALSE (vst3.instance->getBus (true, 1)->isEnabled());
    setTestValues (*vst3.instance, 0.5f); // onsets from the (missing) sidechain
    vst3.instance->prepareToPlay (sampleRate, blockSize);

    const auto input = testInput (2);
    const auto expected = render (*vst3.instance, input, {});

    // The port deactivated through audio-ports-activation.
    ASSERT_TRUE (clap.instance->setBusesLayout (layout (Set::disabled())));
    setTestValues (*clap.instance, 0.5f);
    clap.instance->prepareToPlay (sampleRate, blockSize);
    expectSameAudio (expected, render (*clap.instance, input, {}), "sidechain port deactivated");

    // No sidechain buffer at all, as some hosts do whatever ports a plug-in declares.
    std::string error;
    auto module = pulsotrope::hosting::ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
    ASSERT_NE (module, nullptr) << error;
    auto bare = pulsotrope::hosting::ClapInstance::create (module, pulsotrope::hosting::ClapHost::Extensions::none, error);
    ASSERT_NE (bare, nullptr) << error;

    pulsotrope::hosting::ClapInputEvents values;
    pulsotrope::hosting::ClapOutputEvents answers;
    const auto infos = bare->getParameterInfos();

    for (int i = 0; i < expectedParameterCount; ++i)
    {
        const auto normalised = testValue (i, 0.5f);
        const auto& info = infos[(size_t) i];
        auto plain = info.min_value + (double) normalised * (info.max_value - info.min_value);

        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            plain = std::round (plain);

        values.add (pulsotrope::hosting::makeParamValueEvent (0, info.id, plain).header);
    }

    bare->flushParams (values, answers);
    ASSERT_TRUE (bare->activate (sampleRate, 1, blockSize));

    auto audio = input;
    const auto half = length / 2;

    runOnAudioThread ([&]
    {
        // The same blocks as render(): each half on its own, the second starting with the
        // same feedback change.
        for (const auto halfStart : { 0, half })
        {
            for (int offset = 0; offset < half; offset += blockSize)
            {
                pulsotrope::hosting::ClapInputEvents in;
                pulsotrope::hosting::ClapOutputEvents out;

                if (halfStart == half && offset == 0)
                    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("feedbackA"), 0.9).header);

                const auto start = halfStart + offset;
                pulsotrope::hosting::ClapPortBuffers io;
                io.numChannels = 2;
                io.channels[0] = audio.getWritePointer (0, start);
                io.channels[1] = audio.getWritePointer (1, start);
                const auto frames = (uint32_t) juce::jmin (blockSize, half - offset);
                ASSERT_EQ (bare->process (frames, &io, 1, &io, 1, in, out), CLAP_PROCESS_CONTINUE);
            }
        }

        bare->stopProcessing();
    });

    expectSameAudio (expected, audio, "no sidechain buffer");
    bare->deactivate();
}

TEST_F (ModuleParityTest, AStateSavedByOneInstanceLoadsIntoAnotherOfTheSameFormat)
{
    juce::MemoryBlock processorState;
    clap.instance->getStateInformation (processorState);

    if (processorState.isEmpty())
        GTEST_SKIP() << "the processor saves no state yet";

    for (const auto* format : formats)
    {
        SCOPED_TRACE (format);
        auto first = load (format);
        auto second = load (format);
        ASSERT_TRUE (first && second);

        setTestValues (*first.instance, 1.0f);
        juce::MemoryBlock state;
        first.instance->getStateInformation (state);
        second.instance->setStateInformation (state.getData(), (int) state.getSize());

        // The state holds plain values, which the restoring side rounds to each
        // parameter's step: compare plain values within half a step.
        for (int i = 0; i < expectedParameterCount; ++i)
        {
            const auto& row = expectedLayout[i];
            const auto restored = expectedPlainValue (row, second.instance->getParameters()[i]->getValue());
            const auto saved = expectedPlainValue (row, first.instance->getParameters()[i]->getValue());
            EXPECT_NEAR (restored, saved, row.interval * 0.5f + std::abs (saved) * 1.0e-5f + 1.0e-6f) << row.id;
        }
    }
}
