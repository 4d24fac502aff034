// A host that sets a parameter to NaN, through both built modules loaded as a host loads
// them. JUCE's VST3 client hands a NaN from the host to the parameter as it comes, from
// the edit controller's setParamNormalized (at once, while the transport stands) and from
// the parameter changes of the next block's process data; the CLAP module refuses it.
// Either way every parameter keeps the value it had: nothing plays NaN, not while the
// NaN lasts nor after a valid value returns, the state stores the value it had, and a host
// that reads the values back reads it.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/TestSignals.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

using StoredValues = std::map<juce::String, double>;

class NonFiniteParameterValueTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        isVst3 = juce::String (GetParam()) == "VST3";
        loaded = isVst3 ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize)
                        : pulsotrope::hosting::loadClap (builtClapModule(), sampleRate, blockSize);
        ASSERT_TRUE (loaded) << loaded.error;
        ASSERT_EQ (plugin().getParameters().size(), expectedParameterCount);
        plugin().prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (loaded)
            plugin().releaseResources();
    }

    juce::AudioPluginInstance& plugin() { return *loaded.instance; }

    void set (int index, float normalised) { plugin().getParameters()[index]->setValueNotifyingHost (normalised); }

    /** Plays `numBlocks` blocks of a tone with a click every `clickSpacing` samples, so
        that the dry path, the echoes and the detectors all carry signal, and checks every
        output sample. */
    void playAndExpectFinite (int numBlocks, const juce::String& what)
    {
        constexpr int clickSpacing = 700;
        const auto numSamples = numBlocks * blockSize;
        const auto firstClick = (clickSpacing - playedSamples % clickSpacing) % clickSpacing;
        const auto numClicks = firstClick < numSamples ? (numSamples - 1 - firstClick) / clickSpacing + 1 : 0;
        auto audio = silence (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
        {
            addSine (audio, ch, 440.0, sampleRate, 0.25f);
            addClicks (audio, ch, evenlySpaced (firstClick, clickSpacing, numClicks), 0.9f);
        }

        pulsotrope::hosting::processInBlocks (plugin(), audio, {}, blockSize);
        playedSamples += audio.getNumSamples();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << what << ": channel " << ch << ", sample " << i;
    }

    /** The values the plug-in itself holds, as its own state block stores them. */
    StoredValues storedValues()
    {
        juce::MemoryBlock hostBlock;
        plugin().getStateInformation (hostBlock);
        auto pluginBlock = hostBlock;

        // JUCE's VST3 hosting keeps the component state, in base64, inside its own XML.
        if (isVst3)
        {
            const auto head = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), (int) hostBlock.getSize());

            if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
                return {};

            pluginBlock.reset();
            pluginBlock.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
        }

        StoredValues values;

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getStringAttribute ("value").getDoubleValue();

        return values;
    }

    pulsotrope::hosting::LoadedPlugin loaded;
    bool isVst3 = false;
    int playedSamples = 0;
};

/** A normalised value away from the parameter's default, so that keeping it is told
    apart from falling back to the default or to an end of the range. */
float valueOfItsOwn (const ParameterRow& row)
{
    return expectedNormalisedDefault (row) < 0.5f ? 0.75f : 0.25f;
}

/** The values that differ between two readings, "id: before -> after" each; empty when none. */
std::string changedValues (const StoredValues& before, const StoredValues& after)
{
    std::string changes;

    for (const auto& [id, value] : after)
    {
        const auto old = before.find (id);

        if (old == before.end() || ! (old->second == value))
            changes += id.toStdString() + ": " + (old == before.end() ? "none" : std::to_string (old->second))
                     + " -> " + std::to_string (value) + "\n";
    }

    return changes;
}

std::string formatName (const ::testing::TestParamInfo<const char*>& info) { return info.param; }
} // namespace

TEST_P (NonFiniteParameterValueTest, EveryParameterKeepsItsValueAndTheOutputStaysFinite)
{
    // Mid/side and the glides on: a NaN gain that reached the engine this way also left
    // NaN samples in the echo lines, heard a delay after a valid value had returned.
    for (const auto* id : { "msMode", "slewOnA", "slewOnB" })
        set (expectedIndexOf (id), 1.0f);

    playAndExpectFinite (4, "before any NaN");

    for (int index = 0; index < expectedParameterCount; ++index)
    {
        const auto& row = expectedLayout[index];
        SCOPED_TRACE (row.id);
        const auto starting = plugin().getParameters()[index]->getValue();

        set (index, valueOfItsOwn (row));
        playAndExpectFinite (1, "a value of its own");
        const auto before = storedValues();
        ASSERT_EQ ((int) before.size(), expectedParameterCount);

        // The VST3 module has it through the edit controller at once, the CLAP module
        // with the next block; then the VST3 module has it again in the process data.
        set (index, notANumber);
        EXPECT_EQ (changedValues (before, storedValues()), "") << "right after the host set NaN";
        playAndExpectFinite (8, "while the NaN lasts");
        EXPECT_EQ (changedValues (before, storedValues()), "") << "after the blocks that carried the NaN";

        set (index, starting);
        playAndExpectFinite (16, "after a valid value returned");
    }

    // The host's own view of the values, read back from the plug-in, holds no NaN.
    juce::MemoryBlock state;
    plugin().getStateInformation (state);
    plugin().setStateInformation (state.getData(), (int) state.getSize());
    const auto stored = storedValues();

    for (int index = 0; index < expectedParameterCount; ++index)
    {
        const auto& row = expectedLayout[index];
        const auto hostValue = plugin().getParameters()[index]->getValue();
        ASSERT_TRUE (std::isfinite (hostValue)) << row.id;
        EXPECT_NEAR (hostValue, expectedNormalised (row, (float) stored.at (row.id)), 1.0e-5f) << row.id;
    }
}

INSTANTIATE_TEST_SUITE_P (BothModules, NonFiniteParameterValueTest, ::testing::Values ("VST3", "CLAP"), formatName);
