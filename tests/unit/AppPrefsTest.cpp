// The per-user settings file: where it lives, its format, its keys and what a new
// instance reads from it. The test main gives this process a fresh HOME.

#include "processor/state/AppPrefs.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;

juce::File expectedSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".Pulsotrope")
        .getChildFile ("Pulsotrope.settings");
}
} // namespace

TEST (AppPrefs, IsOneFileInTheHiddenFolderUnderHome)
{
    auto* prefs = getAppPrefs();
    ASSERT_NE (prefs, nullptr);
    EXPECT_EQ (prefs, getAppPrefs());
    EXPECT_EQ (prefs->getFile(), expectedSettingsFile());

    // Key names are case-sensitive.
    prefs->setValue ("optStickySend", false);
    EXPECT_FALSE (prefs->containsKey ("OPTSTICKYSEND"));
    prefs->removeValue ("optStickySend");
}

TEST (AppPrefs, AbsentKeysReadTheirDefaults)
{
    auto* prefs = getAppPrefs();

    for (const auto* key : { AppPrefKeys::startupOnsetSource, AppPrefKeys::stickyScSelect, AppPrefKeys::stickySend,
                             AppPrefKeys::stickyScGain, AppPrefKeys::stickyScFilter, AppPrefKeys::stickyScSensitivity,
                             AppPrefKeys::lastFileChooserDir })
        EXPECT_FALSE (prefs->containsKey (key)) << key;

    EXPECT_EQ (juce::String (AppPrefKeys::startupOnsetSource), "optStartupOnsetSrc");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScSelect), "optStickyScSelect");
    EXPECT_EQ (juce::String (AppPrefKeys::stickySend), "optStickySend");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScGain), "optStickyScGain");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScFilter), "optStickyScFilter");
    EXPECT_EQ (juce::String (AppPrefKeys::stickyScSensitivity), "optStickyScSensitivity");
    EXPECT_EQ (juce::String (AppPrefKeys::lastFileChooserDir), "lastFileChooserDir");

    PulsotropeProcessor processor;
    EXPECT_EQ (plain (processor, "onsetSource"), 0.0f);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (AppPrefs, SavedValuesAreXmlValueElements)
{
    auto* prefs = getAppPrefs();
    prefs->setValue (AppPrefKeys::startupOnsetSource, 1);
    prefs->setValue (AppPrefKeys::stickySend, false);
    prefs->setValue (AppPrefKeys::lastFileChooserDir, "/tmp/presets");
    ASSERT_TRUE (prefs->saveIfNeeded());

    const auto xml = juce::parseXML (expectedSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    std::map<juce::String, juce::String> values;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        values[value->getStringAttribute ("name")] = value->getStringAttribute ("val");

    EXPECT_EQ (values["optStartupOnsetSrc"], "1");
    EXPECT_EQ (values["optStickySend"], "0");
    EXPECT_EQ (values["lastFileChooserDir"], "/tmp/presets");
}

TEST (AppPrefs, NewInstancesStartWithTheStoredOnsetSource)
{
    struct Case
    {
        juce::var stored;
        float expectedSource;
        bool modified;
    };

    const Case cases[] = {
        { 1, 1.0f, true },
        { 2, 2.0f, true },
        { 0, 0.0f, false },
        { 3, 0.0f, false },
        { -1, 0.0f, false },
        { "MIDI", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        getAppPrefs()->setValue (AppPrefKeys::startupOnsetSource, c.stored);

        PulsotropeProcessor processor;
        EXPECT_EQ (plain (processor, "onsetSource"), c.expectedSource) << c.stored.toString();
        EXPECT_EQ (processor.isPresetModified(), c.modified) << c.stored.toString();
        EXPECT_TRUE (processor.undoStack.empty());
    }

    getAppPrefs()->removeValue (AppPrefKeys::startupOnsetSource);
}
