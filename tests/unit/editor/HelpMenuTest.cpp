// The help menu: its items, the addresses its links open (sections of our README), the
// About box, "Refresh controls" and "Preferences".

#include "tests/helpers/ProcessorState.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "ui/editor/HelpLinks.h"

namespace
{
using namespace pulsotrope::testing;

/** The anchors of the README's headings, as documentation sites make them: lower case,
    blanks to dashes, other punctuation dropped. */
juce::StringArray readmeAnchors()
{
    juce::StringArray anchors;
    juce::StringArray lines;
    lines.addLines (HelpLinks::getReadmeFile().loadFileAsString());

    for (const auto& line : lines)
    {
        if (! line.startsWith ("#"))
            continue;

        juce::String anchor;

        for (const auto c : line.trimCharactersAtStart ("#").trim().toLowerCase())
        {
            if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
                anchor << juce::String::charToString (c);
            else if (c == ' ')
                anchor << "-";
        }

        anchors.add (anchor);
    }

    return anchors;
}

struct ValueCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    int changes = 0, gestures = 0;
};
} // namespace

TEST_F (TopBarTest, HelpMenuItemsInOrder)
{
    const std::pair<int, const char*> expected[] = {
        { 1, "Velmoran" }, { 2, "Pulsotrope" }, { 3, "Help" }, { 4, "Pulsotrope on YouTube" }, { 5, "Community" },
        { 6, "Report a bug or suggest a feature" }, { 7, "check for updates" }, { 0, "" }, { 10, "Preferences" },
        { 0, "" }, { 9, "Refresh controls" }, { 0, "" }, { 8, "about" },
    };

    size_t index = 0;
    const auto menu = topPanel->createHamburgerMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
    {
        const auto& item = it.getItem();
        ASSERT_LT (index, std::size (expected));
        EXPECT_EQ (item.isSeparator ? 0 : item.itemID, expected[index].first);

        if (! item.isSeparator)
        {
            EXPECT_EQ (item.text, expected[index].second);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }
    }

    EXPECT_EQ (index, std::size (expected));

    topPanel->handleHamburgerMenuResult (0);
    EXPECT_TRUE (desktop.idle());
    EXPECT_TRUE (desktop.openedAddresses.empty());
}

TEST_F (TopBarTest, LinksOpenSectionsOfOurReadme)
{
    const auto readme = HelpLinks::getReadmeFile();
    ASSERT_TRUE (readme.existsAsFile()) << readme.getFullPathName();
    EXPECT_EQ (readme.getFileName(), "README.md");

    const auto anchors = readmeAnchors();

    for (int id = 1; id <= 7; ++id)
    {
        topPanel->handleHamburgerMenuResult (id);
        ASSERT_EQ (desktop.openedAddresses.size(), (size_t) id);
        const auto address = desktop.openedAddresses.back().toString (true);

        EXPECT_TRUE (address.startsWith ("file://")) << address;
        EXPECT_EQ (juce::URL (address.upToFirstOccurrenceOf ("#", false, false)).getLocalFile(), readme) << address;
        EXPECT_TRUE (anchors.contains (address.fromFirstOccurrenceOf ("#", false, false))) << address;
    }

    EXPECT_TRUE (desktop.idle());
}

TEST_F (TopBarTest, AboutNamesTheProductAndTheBuild)
{
    topPanel->handleHamburgerMenuResult (TopPanel::helpAbout);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    const auto& box = desktop.messageBoxes.front().options;
    EXPECT_EQ (box.getTitle(), "About Pulsotrope");
    EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::InfoIcon);
    ASSERT_EQ (box.getNumButtons(), 1);
    EXPECT_EQ (box.getButtonText (0), "OK");
    EXPECT_EQ (box.getAssociatedComponent(), topPanel.get());

    juce::StringArray lines;
    lines.addLines (box.getMessage());
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "Pulsotrope 0.9.8i");

    // The README's About section says the same.
    const auto readme = HelpLinks::getReadmeFile().loadFileAsString();
    EXPECT_TRUE (readme.contains (lines[1])) << lines[1];
}

TEST_F (TopBarTest, RefreshControlsResendsEveryValueAndChangesNothing)
{
    processor.loadFromSlot (5);
    dragTo (processor, "feedbackA", 0.42f);
    settle();
    topPanel->timerCallback();

    const auto values = allValues (processor);
    const auto bank = bankText();
    const auto undoSteps = processor.undoStack.size();
    const auto selectorText = selector().getText();
    ASSERT_TRUE (selectorText.startsWith ("* "));

    std::vector<std::unique_ptr<ValueCounter>> counters;

    for (auto* p : processor.getParameters())
    {
        counters.push_back (std::make_unique<ValueCounter>());
        p->addListener (counters.back().get());
    }

    int refreshed = 0;
    topPanel->onRefreshControls = [&refreshed] { ++refreshed; };
    topPanel->handleHamburgerMenuResult (TopPanel::helpRefreshControls);
    EXPECT_EQ (refreshed, 1);
    EXPECT_FALSE (processor.suppressUndo);
    settle();

    for (size_t i = 0; i < counters.size(); ++i)
    {
        EXPECT_EQ (counters[i]->changes, 1) << idOf (processor.getParameters()[(int) i]);
        EXPECT_EQ (counters[i]->gestures, 0);
        processor.getParameters()[(int) i]->removeListener (counters[i].get());
    }

    EXPECT_EQ (allValues (processor), values);
    EXPECT_EQ (bankText(), bank);
    EXPECT_EQ (processor.undoStack.size(), undoSteps);
    EXPECT_EQ (selector().getText(), selectorText);

    topPanel->onRefreshControls = nullptr;
    topPanel->handleHamburgerMenuResult (TopPanel::helpRefreshControls);
}

TEST_F (TopBarTest, PreferencesAskTheOwnerWithTheButtonsScreenBounds)
{
    topPanel->handleHamburgerMenuResult (TopPanel::helpPreferences);  // nobody to ask: nothing

    std::vector<juce::Rectangle<int>> asked;
    topPanel->onShowPreferences = [&asked] (juce::Rectangle<int> bounds) { asked.push_back (bounds); };
    topPanel->handleHamburgerMenuResult (TopPanel::helpPreferences);

    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0], button (utf8 ("\xe2\x98\xb0")).getScreenBounds());
    EXPECT_EQ (asked[0].getWidth(), 28);
    EXPECT_TRUE (desktop.idle());
}
