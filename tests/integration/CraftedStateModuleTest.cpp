// States a host may hand over that are filled up to the largest size taken with what is
// no part of a state, through both built modules: each restores what it holds of a state
// (old versions migrated), the module plays on, and its next save carries nothing else.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/HangWatchdog.h"
#include "tests/helpers/HostStateBlocks.h"
#include "tests/helpers/MalformedTexts.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Close to the 16 MB the modules take, with room for the rest of the state.
constexpr int craftedBytes = 15 * 1024 * 1024;

class CraftedStateModuleTest : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }

    pulsotrope::hosting::LoadedPlugin load() const
    {
        auto loaded = isVst3() ? pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize)
                               : pulsotrope::hosting::loadClap (builtClapModule(), sampleRate, blockSize);

        if (loaded)
            loaded.instance->prepareToPlay (sampleRate, blockSize);

        return loaded;
    }

    static juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock block;
        plugin.getStateInformation (block);
        return block;
    }

    /** The XML text of the plug-in's own state inside what the host keeps. */
    juce::String pluginTextOf (const juce::MemoryBlock& hostBlock) const
    {
        if (isVst3())
        {
            const auto xml = pluginStateXml (hostBlock);
            return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
        }

        return juce::String::fromUTF8 (static_cast<const char*> (hostBlock.getData()) + 8, (int) hostBlock.getSize() - 9);
    }

    /** Hands the plug-in a state of the given text, the way its host hands over states. */
    void restoreText (juce::AudioPluginInstance& plugin, const juce::String& text) const
    {
        auto block = pluginBlockWithText (text);

        if (isVst3())
            block = withComponentState (hostStateOf (plugin), block);

        plugin.setStateInformation (block.getData(), (int) block.getSize());
    }

    static float valueOf (juce::AudioPluginInstance& plugin, const char* id)
    {
        return plugin.getParameters()[expectedIndexOf (id)]->getValue();
    }

    static void set (juce::AudioPluginInstance& plugin, const char* id, float plainValue)
    {
        const auto index = expectedIndexOf (id);
        plugin.getParameters()[index]->setValueNotifyingHost (expectedNormalised (expectedLayout[index], plainValue));
    }

    /** Plays a tone; true when every sample that comes out is finite and the output is not silent. */
    static bool playsOn (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> audio (2, 8 * blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i));

        pulsotrope::hosting::processInBlocks (plugin, audio, {}, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (! std::isfinite (audio.getSample (ch, i)))
                    return false;

        return audio.getMagnitude (0, audio.getNumSamples()) > 0.1f;
    }
};

/** `text` with `piece` inserted after the end of the first start tag that begins with
    `tagStart` and comes after the first occurrence of `landmark`. */
juce::String insertedIntoElement (const juce::String& text, const juce::String& landmark, const juce::String& tagStart, const juce::String& piece)
{
    const auto tag = text.indexOf (juce::jmax (0, text.indexOf (landmark)), tagStart);
    const auto end = text.indexOf (tag, ">") + 1;
    return tag < 0 ? juce::String() : text.substring (0, end) + piece + text.substring (end);
}

/** The "PARAM" values of a state by identifier, and its bank. */
struct StoredState
{
    std::map<juce::String, juce::String> values;
    std::unique_ptr<juce::XmlElement> bank;
    int numAttributes = 0, numChildren = 0;
};

StoredState storedStateOf (const juce::String& text)
{
    StoredState stored;
    const auto xml = juce::parseXML (text);

    if (xml == nullptr)
        return stored;

    stored.numAttributes = xml->getNumAttributes();
    stored.numChildren = xml->getNumChildElements();

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        stored.values[param->getStringAttribute ("id")] = param->getStringAttribute ("value");

    if (auto* bank = xml->getChildByName ("PresetBank"))
        stored.bank = std::make_unique<juce::XmlElement> (*bank);

    return stored;
}

juce::String repeated (const juce::String& piece, int bytes)
{
    juce::MemoryOutputStream text;

    while ((int) text.getDataSize() + piece.length() <= bytes)
        text << piece;

    return text.toString();
}

juce::String numberedAttributes (int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << " junk" << i << "=\"\"";

    return text.toString();
}
} // namespace

TEST_P (CraftedStateModuleTest, AStateFilledUpWithWhatIsNoPartOfAStateRestoresAndIsNotSavedAgain)
{
    auto original = load();
    ASSERT_TRUE (original) << original.error;
    set (*original.instance, "feedbackA", 0.2f);
    set (*original.instance, "panB", 0.25f);
    ASSERT_TRUE (playsOn (*original.instance));
    const auto real = pluginTextOf (hostStateOf (*original.instance));
    ASSERT_TRUE (real.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams schemaVersion=\"4\">")) << real.substring (0, 100);

    // Elements and attributes of no meaning to the plug-in in the root, the bank and a
    // slot's parameter state; repeated slots and banks; a later value of one parameter,
    // which wins.
    const auto unknown = repeated ("<u id=\"1\"/>", craftedBytes / 3);
    auto crafted = real.replace ("<PulsotropeParams schemaVersion=\"4\">",
                                 "<PulsotropeParams schemaVersion=\"4\"" + numberedAttributes (20000) + ">" + unknown);
    crafted = insertedIntoElement (crafted, "<Slot index=\"1\"", "<PulsotropeParams", unknown);
    crafted = crafted.replace ("</PresetBank></PulsotropeParams>",
                               repeated ("<Slot index=\"1\" name=\"again\"/>", craftedBytes / 4)
                                   + "</PresetBank><PresetBank currentSlot=\"3\"/><PARAM id=\"feedbackA\" value=\"0.61\"/></PulsotropeParams>");
    ASSERT_GT (crafted.getNumBytesAsUTF8(), (size_t) craftedBytes * 9 / 10);
    ASSERT_LT (crafted.getNumBytesAsUTF8(), (size_t) 16 * 1024 * 1024);

    auto restored = load();
    ASSERT_TRUE (restored) << restored.error;
    restoreText (*restored.instance, crafted);

    EXPECT_NEAR (valueOf (*restored.instance, "feedbackA"), 0.61f, 1.0e-6f);
    EXPECT_NEAR (valueOf (*restored.instance, "panB"), valueOf (*original.instance, "panB"), 1.0e-6f);
    EXPECT_TRUE (playsOn (*restored.instance));

    // The next save holds the real state with the one value changed, and nothing else.
    const auto resaved = pluginTextOf (hostStateOf (*restored.instance));
    EXPECT_LT (resaved.length(), real.length() + 100);

    const auto expected = storedStateOf (real);
    const auto saved = storedStateOf (resaved);
    EXPECT_EQ (saved.numAttributes, 1);
    EXPECT_EQ (saved.numChildren, 108);
    ASSERT_EQ (saved.values.size(), expected.values.size());

    for (const auto& [id, value] : expected.values)
    {
        if (id == "feedbackA")
            continue;

        EXPECT_EQ (saved.values.at (id), value) << id;
    }

    EXPECT_NEAR (saved.values.at ("feedbackA").getFloatValue(), 0.61f, 1.0e-6f);
    ASSERT_NE (saved.bank, nullptr);
    EXPECT_TRUE (saved.bank->isEquivalentTo (expected.bank.get(), false));
}

TEST_P (CraftedStateModuleTest, AnOldVersionFilledUpWithWhatIsNoPartOfAStateIsMigrated)
{
    auto plugin = load();
    ASSERT_TRUE (plugin) << plugin.error;

    // Version 1 stored glide times four times larger and glide fractions as indices into
    // a list of 13 (old index 3 is today's 7).
    restoreText (*plugin.instance,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams schemaVersion=\"1\"" + numberedAttributes (10000) + ">"
                     + repeated ("<PARAM id=\"notAParameter\" value=\"1\"/>", craftedBytes / 2)
                     + "<PARAM id=\"slewSpeedA\" value=\"400\"/><PARAM id=\"slewFractionA\" value=\"3\"/>"
                     + repeated ("<u id=\"1\"/>", craftedBytes / 2) + "</PulsotropeParams>");

    EXPECT_NEAR (valueOf (*plugin.instance, "slewSpeedA"), expectedNormalised (expectedLayout[expectedIndexOf ("slewSpeedA")], 100.0f), 1.0e-6f);
    EXPECT_NEAR (valueOf (*plugin.instance, "slewFractionA"), expectedNormalised (expectedLayout[expectedIndexOf ("slewFractionA")], 7.0f), 1.0e-6f);
    EXPECT_TRUE (playsOn (*plugin.instance));

    const auto resaved = pluginTextOf (hostStateOf (*plugin.instance));
    EXPECT_FALSE (resaved.contains ("junk"));

    // A parameter of another version, which it may be, is kept once, with its last value.
    EXPECT_EQ (resaved.indexOf ("notAParameter"), resaved.lastIndexOf ("notAParameter"));
    EXPECT_TRUE (resaved.contains ("<PARAM id=\"notAParameter\" value=\"1\"/>"));
    EXPECT_FALSE (resaved.contains ("<u "));
    EXPECT_LT (resaved.length(), 400000) << "a real state with the factory bank holds about 170 KB";
}

TEST_P (CraftedStateModuleTest, TextThatIsNotWellFormedOrNamesNoCharacterIsRefusedAndTheModulePlaysOn)
{
    auto plugin = load();
    ASSERT_TRUE (plugin) << plugin.error;
    set (*plugin.instance, "feedbackA", 0.2f);
    ASSERT_TRUE (playsOn (*plugin.instance)) << "a CLAP host hands the value over with a block";
    const auto before = pluginTextOf (hostStateOf (*plugin.instance));

    const std::string texts[] = {
        malformed::stateWithOverlongReferenceEnd,
        malformed::stateWithOverlongTagStart,
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.7\xC9\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"\xED\xA0\x80\" value=\"1\"/><PARAM id=\"feedbackA\" value=\"0.7\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.7&#0;\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"&#4294967345;\"/></PulsotropeParams>",
        "<PulsotropeParams><PARAM base64:value=\"0.\" id=\"feedbackA\" value=\"0.7\"/></PulsotropeParams>",
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text);
        auto block = pluginBlockWithBytes (text);

        if (isVst3())
            block = withComponentState (hostStateOf (*plugin.instance), block);

        {
            const HangWatchdog watchdog ("restoring a malformed state");
            plugin.instance->setStateInformation (block.getData(), (int) block.getSize());
        }

        EXPECT_NEAR (valueOf (*plugin.instance, "feedbackA"), expectedNormalised (expectedLayout[expectedIndexOf ("feedbackA")], 0.2f), 1.0e-6f);
        EXPECT_TRUE (playsOn (*plugin.instance));

        const auto after = pluginTextOf (hostStateOf (*plugin.instance)).toStdString();
        const auto expected = before.toStdString();
        const auto differsAt = (size_t) (std::mismatch (after.begin(), after.end(), expected.begin(), expected.end()).first - after.begin());

        EXPECT_TRUE (after == expected) << "the next save differs from byte " << differsAt << ": "
                                        << after.substr (differsAt > 40 ? differsAt - 40 : 0, 80) << " instead of "
                                        << expected.substr (differsAt > 40 ? differsAt - 40 : 0, 80);
    }
}

INSTANTIATE_TEST_SUITE_P (BothModules, CraftedStateModuleTest, ::testing::Values ("VST3", "CLAP"));
