// The plug-in state through the built Pulsotrope.vst3, saved and restored by a host.

#include "processor/state/ExternalXml.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/HostStateBlocks.h"
#include "tools/hosting/ModuleHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

pulsotrope::hosting::LoadedPlugin loadPrepared()
{
    auto loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);

    if (loaded)
        loaded.instance->prepareToPlay (sampleRate, blockSize);

    return loaded;
}

/** One block of silence, so that parameter changes made by the host reach the plug-in. */
void playOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> audio (2, blockSize);
    audio.clear();
    pulsotrope::hosting::processInBlocks (plugin, audio, {}, blockSize);
}

juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), (int) block.getSize());
}

/** Random values, as a host's automation writes them: switches and choices on their
    steps, continuous values anywhere. */
void randomiseThroughTheHost (juce::AudioPluginInstance& plugin, juce::int64 seed)
{
    juce::Random random (seed);

    for (auto* p : plugin.getParameters())
    {
        auto value = random.nextFloat();

        if (p->isDiscrete() && p->getNumSteps() > 1)
            value = (float) juce::roundToInt (value * (float) (p->getNumSteps() - 1)) / (float) (p->getNumSteps() - 1);

        p->setValueNotifyingHost (value);
    }

    playOneBlock (plugin);
}

/** The state of `plugin`, after which the host's view of its parameters is the plug-in's
    own: the plug-in snaps values to their steps without telling the host, so the host
    re-reads them by restoring the state into the same instance. */
juce::MemoryBlock saveAndResync (juce::AudioPluginInstance& plugin)
{
    const auto saved = hostStateOf (plugin);
    restore (plugin, saved);
    return saved;
}

void expectSameValues (juce::AudioPluginInstance& a, juce::AudioPluginInstance& b)
{
    ASSERT_EQ (a.getParameters().size(), 107);
    ASSERT_EQ (b.getParameters().size(), 107);

    for (int i = 0; i < 107; ++i)
        EXPECT_NEAR (b.getParameters()[i]->getValue(), a.getParameters()[i]->getValue(), 1.0e-6f)
            << a.getParameters()[i]->getName (64);
}

/** Every PARAM of two saved states holds the same value. */
void expectSameStoredValues (const juce::XmlElement& a, const juce::XmlElement& b)
{
    int compared = 0;

    for (auto* param : a.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* other = b.getChildByAttribute ("id", id);
        ASSERT_NE (other, nullptr) << id;
        EXPECT_NEAR (other->getDoubleAttribute ("value"), param->getDoubleAttribute ("value"),
                     1.0e-6 * std::max (1.0, std::abs (param->getDoubleAttribute ("value"))))
            << id;
        ++compared;
    }

    EXPECT_EQ (compared, 107);
}
} // namespace

TEST (Vst3State, RoundTripIntoAFreshInstance)
{
    auto original = loadPrepared();
    ASSERT_TRUE (original) << original.error;

    randomiseThroughTheHost (*original.instance, 1234);
    const auto saved = saveAndResync (*original.instance);

    const auto xml = pluginStateXml (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PulsotropeParams");
    EXPECT_EQ (xml->getIntAttribute ("schemaVersion"), 4);
    ASSERT_NE (xml->getChildByName ("PresetBank"), nullptr);
    EXPECT_EQ (xml->getChildByName ("PresetBank")->getNumChildElements(), 50);

    auto fresh = loadPrepared();
    ASSERT_TRUE (fresh) << fresh.error;
    restore (*fresh.instance, saved);

    expectSameValues (*original.instance, *fresh.instance);
    expectSameStoredValues (*xml, *pluginStateXml (hostStateOf (*fresh.instance)));
}

TEST (Vst3State, BankWithASavedAndRenamedSlotTravels)
{
    auto original = loadPrepared();
    ASSERT_TRUE (original) << original.error;
    randomiseThroughTheHost (*original.instance, 99);

    // Through the host the editor's slot operations are out of reach, so the slot is
    // saved and renamed in the state the way the plug-in writes them.
    const auto saved = saveAndResync (*original.instance);
    auto xml = pluginStateXml (saved);
    ASSERT_NE (xml, nullptr);
    auto* bank = xml->getChildByName ("PresetBank");
    ASSERT_NE (bank, nullptr);

    auto* slot = bank->createNewChildElement ("Slot");
    slot->setAttribute ("index", 77);
    slot->setAttribute ("name", "Saved from the host test");
    auto* slotParams = slot->createNewChildElement ("PulsotropeParams");
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") != "bypass")
            slotParams->addChildElement (new juce::XmlElement (*param));

    bank->getChildElement (0)->setAttribute ("name", "Renamed first slot");
    bank->setAttribute ("currentSlot", 77);

    auto fresh = loadPrepared();
    ASSERT_TRUE (fresh) << fresh.error;
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (*xml, component);
    restore (*fresh.instance, withComponentState (saved, component));
    expectSameValues (*original.instance, *fresh.instance);

    // What the fresh instance saves holds the same bank.
    const auto resaved = pluginStateXml (hostStateOf (*fresh.instance));
    ASSERT_NE (resaved, nullptr);
    const auto* resavedBank = resaved->getChildByName ("PresetBank");
    ASSERT_NE (resavedBank, nullptr);
    EXPECT_TRUE (resavedBank->isEquivalentTo (bank, false));
    EXPECT_EQ (resavedBank->getIntAttribute ("currentSlot"), 77);
    EXPECT_EQ (resavedBank->getChildElement (0)->getStringAttribute ("name"), "Renamed first slot");
    EXPECT_EQ (resavedBank->getNumChildElements(), 51);
}

TEST (Vst3State, AnUnusableStateLeavesTheInstanceAsItWas)
{
    auto plugin = loadPrepared();
    ASSERT_TRUE (plugin) << plugin.error;
    randomiseThroughTheHost (*plugin.instance, 5);
    const auto before = saveAndResync (*plugin.instance);

    // A crafted document of nested entities: JUCE's parser would expand it without end.
    const juce::String laughs = "<?xml version=\"1.0\"?><!DOCTYPE PulsotropeParams [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0\" note=\"&b;\"/></PulsotropeParams>";

    // A plain state, made longer than any real one by a comment.
    const auto tooLong = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams><PARAM id=\"feedbackA\" value=\"0\"/><!--"
                       + juce::String::repeatedString ("x", (int) maxExternalXmlBytes) + "--></PulsotropeParams>";

    for (const auto& component : { pluginBlockWithText (laughs), pluginBlockWithText ("<PresetBank/>"),
                                   pluginBlockWithText ("not xml at all"), pluginBlockWithText (tooLong) })
        restore (*plugin.instance, withComponentState (before, component));

    EXPECT_EQ (pluginStateXml (hostStateOf (*plugin.instance))->toString(), pluginStateXml (before)->toString());
}
