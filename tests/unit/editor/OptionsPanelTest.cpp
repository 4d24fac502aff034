// The preferences window's content: its switches and start-up source chooser, what they
// read from the settings file and what they write to it and to the processor.

#include "tests/unit/editor/TopBarFixture.h"

#include "processor/state/AppPrefs.h"
#include "ui/editor/OptionsPanel.h"

namespace
{
using namespace pulsotrope::testing;

// Ties a switch's visible text to the settings key it writes and to the processor flag it sets, so
// every test can loop over the same table.
struct Switch
{
    const char* text;
    const char* key;
    // A pointer to a member, applied with .* so one entry can reach the flag on any processor
    // instance.
    std::atomic<bool> PulsotropeProcessor::*flag;
};

// The order matters: the layout test expects these rows stacked top to bottom in exactly this
// sequence.
const Switch switches[] = {
    { "sidechain select sticky", "optStickyScSelect", &PulsotropeProcessor::stickyScSelect },
    { "send/solo sticky", "optStickySend", &PulsotropeProcessor::stickySend },
    { "SC gain sticky", "optStickyScGain", &PulsotropeProcessor::stickyScGain },
    { "SC filter sticky", "optStickyScFilter", &PulsotropeProcessor::stickyScFilter },
    { "SC sensitivity sticky", "optStickyScSensitivity", &PulsotropeProcessor::stickyScSensitivity },
};

// Searches only the panel's direct children, matching on button text. On a miss it records a
// non-fatal failure and returns a static dummy button, so the test keeps running instead of
// dereferencing null.
juce::ToggleButton& toggle (OptionsPanel& panel, const juce::String& text)
{
    for (auto* child : panel.getChildren())
        if (auto* found = dynamic_cast<juce::ToggleButton*> (child); found != nullptr && found->getButtonText() == text)
            return *found;

    ADD_FAILURE() << "no switch " << text;
    static juce::ToggleButton none;
    return none;
}

// Returns the first direct child of the given type, with the same failure fallback. Type must be
// default-constructible for the static dummy.
template <typename Type>
Type& only (OptionsPanel& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* found = dynamic_cast<Type*> (child))
            return *found;

    ADD_FAILURE() << "missing child";
    static Type none;
    return none;
}

/** The value stored on disk for `key`, empty when there is none. */
juce::String storedOnDisk (const juce::String& key)
{
    // Parses the settings file itself instead of asking the settings object, so a passing check
    // shows the value reached the file. Each entry is a VALUE element with name and val
    // attributes, and the first match wins.
    if (const auto xml = juce::parseXML (getAppPrefs()->getFile()))
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

    return {};
}

// Settings are cleared before and after every test, so stored values never carry from one test
// into the next.
class OptionsPanelTest : public ::testing::Test
{
protected:
    OptionsPanelTest() { clearSettings(); }
    ~OptionsPanelTest() override { clearSettings(); }

    ScopedPulsotLookAndFeel lookAndFeel;
    PulsotropeProcessor processor;
};
} // namespace

TEST_F (OptionsPanelTest, AFreshUserHasEverySwitchOnAndStartsOnMain)
{
    OptionsPanel panel (processor);
    EXPECT_EQ (panel.getWidth(), 240);
    EXPECT_EQ (panel.getHeight(), 154);

    int i = 0;

    for (const auto& s : switches)
    {
        auto& t = toggle (panel, s.text);
        EXPECT_TRUE (t.getToggleState()) << s.text;
        EXPECT_TRUE (t.isVisible());
        EXPECT_EQ (t.findColour (juce::ToggleButton::textColourId), juce::Colour (0xffc8d8d0));
        // Row i sits at y = 8 + 22·i, so the third switch is at y 52. The five rows end at 118,
        // just above the start-in row at 122.
        EXPECT_EQ (t.getBounds(), juce::Rectangle<int> (8, 8 + 22 * i++, 224, 22)) << s.text;
    }

    auto& label = only<juce::Label> (panel);
    EXPECT_EQ (label.getText(), "Start in:");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffc8d8d0));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centredRight));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 122, 60, 24));

    auto& box = only<juce::ComboBox> (panel);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (72, 122, 160, 24));
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "Main");
    EXPECT_EQ (box.getItemText (1), "Ext SC");
    EXPECT_EQ (box.getItemText (2), "MIDI");
    EXPECT_EQ (box.getItemId (2), 3);
    // With nothing stored, id 1 ("Main") is selected.
    EXPECT_EQ (box.getSelectedId(), 1);

    // Constructing the panel must only read settings, never create the file.
    EXPECT_FALSE (getAppPrefs()->getFile().exists()) << "building the panel writes nothing";

    const auto image = paintToImage (panel);
    EXPECT_EQ (image.getPixelAt (200, 4), juce::Colour (0xff121b20));
    // Saves a snapshot next to the test executable for inspection. The old file is deleted first
    // because juce::FileOutputStream appends to an existing file.
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("OptionsPanel.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST_F (OptionsPanelTest, EachSwitchWritesItsKeyAtOnceAndSetsItsFlag)
{
    OptionsPanel panel (processor);

    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.text);
        auto& t = toggle (panel, s.text);

        // runMessageLoop lets queued messages be handled before the flag and file are checked.
        t.triggerClick();
        runMessageLoop();
        EXPECT_FALSE (t.getToggleState());
        EXPECT_FALSE ((processor.*s.flag).load());
        EXPECT_EQ (storedOnDisk (s.key), "0");

        // Only the clicked key may read "0". The other keys may be absent or "1".
        for (const auto& other : switches)
        {
            if (other.key != s.key)
            {
                EXPECT_NE (storedOnDisk (other.key), "0") << other.key;
            }
        }

        // The second click turns the switch back on, so the next iteration starts with every
        // switch on.
        t.triggerClick();
        runMessageLoop();
        EXPECT_TRUE ((processor.*s.flag).load());
        EXPECT_EQ (storedOnDisk (s.key), "1");
    }
}

TEST_F (OptionsPanelTest, SwitchesShowTheStoredSettings)
{
    getAppPrefs()->setValue ("optStickyScGain", false);
    getAppPrefs()->setValue ("optStickySend", false);
    // The stored start source is one less than the combo id: 2 selects id 3, "MIDI".
    getAppPrefs()->setValue ("optStartupOnsetSrc", 2);

    OptionsPanel panel (processor);
    EXPECT_FALSE (toggle (panel, "SC gain sticky").getToggleState());
    EXPECT_FALSE (toggle (panel, "send/solo sticky").getToggleState());
    EXPECT_TRUE (toggle (panel, "SC filter sticky").getToggleState());
    EXPECT_EQ (only<juce::ComboBox> (panel).getSelectedId(), 3);
    EXPECT_TRUE (processor.stickyScGain.load()) << "building copies nothing into the processor";

    // Stored values outside 0–2 leave the box with no selection (id 0) and empty text, rather than
    // clamping to a valid item.
    for (const auto stored : { -1, 3, 17 })
    {
        getAppPrefs()->setValue ("optStartupOnsetSrc", stored);
        OptionsPanel other (processor);
        EXPECT_EQ (only<juce::ComboBox> (other).getSelectedId(), 0) << stored;
        EXPECT_EQ (only<juce::ComboBox> (other).getText(), "") << stored;
    }
}

TEST_F (OptionsPanelTest, TheStartSourceIsStoredForTheNextInstance)
{
    OptionsPanel panel (processor);
    // Captured to show that changing the start source leaves the running processor's parameter
    // alone.
    const auto sourceBefore = processor.apvts.getRawParameterValue ("onsetSource")->load();

    only<juce::ComboBox> (panel).setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (storedOnDisk ("optStartupOnsetSrc"), "2");
    EXPECT_EQ (processor.apvts.getRawParameterValue ("onsetSource")->load(), sourceBefore) << "the running instance keeps its source";

    // A processor built afterwards reads the stored value on construction, so its parameter is 2.
    PulsotropeProcessor next;
    EXPECT_EQ (next.apvts.getRawParameterValue ("onsetSource")->load(), 2.0f);

    // Selecting id 2 stores "1", the same one-less mapping.
    only<juce::ComboBox> (panel).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (storedOnDisk ("optStartupOnsetSrc"), "1");
}

TEST_F (OptionsPanelTest, AnotherInstancesProcessorKeepsItsOwnFlag)
{
    PulsotropeProcessor second;
    // Two panels on two processors share one settings file.
    OptionsPanel first (processor), other (second);

    toggle (first, "SC gain sticky").triggerClick();
    runMessageLoop();
    EXPECT_FALSE (processor.stickyScGain.load());
    EXPECT_TRUE (second.stickyScGain.load());
    EXPECT_FALSE (getAppPrefs()->getBoolValue ("optStickyScGain", true));
    // The second panel read its state when it was built and does not refresh after the first panel
    // writes.
    EXPECT_TRUE (toggle (other, "SC gain sticky").getToggleState()) << "read only when built";
}
