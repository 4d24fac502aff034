// The help menu: its items, the pages its links open (sections of the help made from our
// README and installed with the module), what it says when the help cannot be opened,
// the About box, "Refresh controls" and "Preferences".

#include "tests/helpers/ProcessorState.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "ui/editor/HelpLinks.h"

namespace
{
using namespace pulsotrope::testing;

/** The README the help is made from, and the help folder the build put beside the CLAP module. */
juce::File readme() { return juce::File (PULSOTROPE_README_PATH); }
juce::File builtHelpFolder() { return juce::File (PULSOTROPE_HELP_FOLDER); }

/** The anchors of the README's headings, as documentation sites make them: lower case,
    blanks to dashes, other punctuation dropped. */
juce::StringArray readmeAnchors()
{
    juce::StringArray anchors;
    juce::StringArray lines;
    // Each README line becomes one entry; only lines starting with '#' are read as headings below.
    lines.addLines (readme().loadFileAsString());

    for (const auto& line : lines)
    {
        if (! line.startsWith ("#"))
            continue;

        juce::String anchor;

        // Leading '#' marks and surrounding blanks go before lower-casing, so '## Using the
        // editor' gives 'using-the-editor', and '## Render audio through the plug-in' keeps its
        // dash as 'render-audio-through-the-plug-in'.
        for (const auto c : line.trimCharactersAtStart ("#").trim().toLowerCase())
        {
            // Letters, digits, '-' and '_' are kept, and each single space becomes one dash. Any
            // other character, such as '&' or ':', is dropped without leaving a dash.
            if (juce::CharacterFunctions::isLetterOrDigit (c) || c == '-' || c == '_')
                anchor << juce::String::charToString (c);
            else if (c == ' ')
                anchor << "-";
        }

        anchors.add (anchor);
    }

    return anchors;
}

// Counts the value and gesture callbacks of the one parameter it is added to. The refresh test
// gives each parameter its own counter, to see each value resent once and no gesture begun.
struct ValueCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    int changes = 0, gestures = 0;
};
} // namespace

TEST_F (TopBarTest, HelpMenuItemsInOrder)
{
    // Pairs of item ID and text, in menu order; a separator is written as 0 with empty text. The
    // IDs do not follow menu order: Preferences is 10, Refresh controls 9 and About 8.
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
        // Stops the loop before expected[index] is read past its end when the menu has more items
        // than listed.
        ASSERT_LT (index, std::size (expected));
        // A separator's own ID is not compared; it only has to sit where a 0 entry is.
        EXPECT_EQ (item.isSeparator ? 0 : item.itemID, expected[index].first);

        if (! item.isSeparator)
        {
            EXPECT_EQ (item.text, expected[index].second);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }
    }

    // Catches a menu with fewer items than listed, which the loop alone would pass.
    EXPECT_EQ (index, std::size (expected));

    // 0 is the result a popup menu gives when it is dismissed without a choice. It must neither
    // open an address nor leave anything pending.
    topPanel->handleHamburgerMenuResult (0);
    EXPECT_TRUE (desktop.idle());
    EXPECT_TRUE (desktop.openedAddresses.empty());
}

TEST_F (TopBarTest, EachLinkOpensItsSectionOfTheHelpInstalledWithTheModule)
{
    const auto help = builtHelpFolder();
    const auto page = help.getChildFile ("index.html").loadFileAsString();
    // Checks that the build placed a generated help beside the module before any link is followed;
    // on failure the message prints the folder searched.
    ASSERT_TRUE (page.contains ("<h1 id=\"pulsotrope\">Pulsotrope</h1>")) << help.getFullPathName();
    // Points the lookup at the built folder, so the addresses asked for can be compared with its
    // files.
    topPanel->desktop.helpFolder = help;

    // The items without a page of ours open the section that fits them best.
    const std::pair<int, const char*> sections[] = {
        { 1, "about" },
        { 2, "pulsotrope" },
        { 3, "using-the-editor" },
        { 4, "render-audio-through-the-plug-in" },
        { 5, "feedback-and-bug-reports" },
        { 6, "feedback-and-bug-reports" },
        { 7, "build-and-install" },
    };

    const auto anchors = readmeAnchors();

    for (const auto& [id, section] : sections)
    {
        SCOPED_TRACE (section);
        topPanel->handleHamburgerMenuResult (id);
        // Each item makes exactly one browser request. Answering it at the end of the loop empties
        // the queue, so the next item again starts from one.
        ASSERT_EQ (desktop.browserRequests.size(), 1u);
        const auto address = desktop.browserRequests.front().address;

        // A file of the help folder, without an anchor (the desktop's opener drops it):
        // the section's own page, which sends the browser on to the section.
        ASSERT_TRUE (address.isLocalFile()) << address.toString (true);
        EXPECT_FALSE (address.toString (true).containsChar ('#'));
        const auto opened = address.getLocalFile();
        // For item 3 this is <help>/sections/using-the-editor.html.
        EXPECT_EQ (opened, help.getChildFile ("sections").getChildFile (juce::String (section) + ".html"));
        // The section page redirects one folder up, to index.html with the anchor, e.g.
        // 'url=../index.html#using-the-editor'.
        EXPECT_TRUE (opened.loadFileAsString().contains ("url=../index.html#" + juce::String (section)));
        // The anchor must exist both in the built page and among the README headings, so renaming
        // a heading without updating the menu's table fails here.
        EXPECT_TRUE (page.contains ("id=\"" + juce::String (section) + "\"")) << "the page has the section";
        EXPECT_TRUE (anchors.contains (section)) << "a section of the README";

        desktop.answerBrowser (true);
        EXPECT_TRUE (desktop.idle()) << "nothing more when the browser opened it";
    }
}

TEST_F (TopBarTest, HelpThatCannotBeOpenedSaysSo)
{
    // Checks that the single pending box is the warning titled 'Help', with one OK button,
    // attached to the top panel and naming the given path. It then answers the box, so nothing
    // stays pending for the next case.
    const auto expectHelpMessage = [this] (const juce::String& mentions)
    {
        ASSERT_EQ (desktop.messageBoxes.size(), 1u);
        const auto& box = desktop.messageBoxes.front().options;
        EXPECT_EQ (box.getTitle(), "Help");
        EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (box.getMessage().contains (mentions)) << box.getMessage();
        ASSERT_EQ (box.getNumButtons(), 1);
        EXPECT_EQ (box.getButtonText (0), "OK");
        EXPECT_EQ (box.getAssociatedComponent(), topPanel.get());
        desktop.answerMessageBox (0);
        EXPECT_TRUE (desktop.idle());
    };

    // No browser: the message names the page to open by hand.
    topPanel->desktop.helpFolder = builtHelpFolder();
    // Item 3 is 'Help'. The browser reports failure, so the fallback message gives the full path
    // of index.html for opening by hand.
    topPanel->handleHamburgerMenuResult (3);
    desktop.answerBrowser (false);
    expectHelpMessage (builtHelpFolder().getChildFile ("index.html").getFullPathName());

    // A module installed without its help: nothing is opened, and the message says where
    // the help belongs.
    TempFolder folder;
    // A name inside the temporary folder that is never created. The help is therefore missing, and
    // no browser request may be made.
    topPanel->desktop.helpFolder = folder.getFile ("Pulsotrope-help");
    topPanel->handleHamburgerMenuResult (3);
    EXPECT_TRUE (desktop.browserRequests.empty());
    expectHelpMessage (folder.getFile ("Pulsotrope-help").getFullPathName());

    // The browser's answer after the top bar is gone does nothing.
    topPanel->desktop.helpFolder = builtHelpFolder();
    topPanel->handleHamburgerMenuResult (3);
    ASSERT_EQ (desktop.browserRequests.size(), 1u);
    // The top bar is destroyed while its browser request is still pending. The failed answer that
    // arrives late must then show no box.
    topPanel.reset();
    desktop.answerBrowser (false);
    EXPECT_TRUE (desktop.idle());
}

TEST (HelpLinks, TheHelpFolderLiesWhereTheModuleWasInstalledWithIt)
{
    // A VST3 module lies in Contents/<architecture>/, so its help is two levels up, under
    // Contents/Resources. A CLAP module is a single file, and its help folder sits beside it. The
    // last case keeps a space in the path.
    const std::pair<const char*, const char*> cases[] = {
        { "/home/u/.vst3/Pulsotrope.vst3/Contents/x86_64-linux/Pulsotrope.so", "/home/u/.vst3/Pulsotrope.vst3/Contents/Resources/Pulsotrope-help" },
        { "/usr/lib/vst3/Pulsotrope.vst3/Contents/aarch64-linux/Pulsotrope.so", "/usr/lib/vst3/Pulsotrope.vst3/Contents/Resources/Pulsotrope-help" },
        { "/home/u/.clap/Pulsotrope.clap", "/home/u/.clap/Pulsotrope-help" },
        { "/usr/lib/clap/Pulsotrope.clap", "/usr/lib/clap/Pulsotrope-help" },
        { "/home/u/.clap/my plug-ins/Pulsotrope.clap", "/home/u/.clap/my plug-ins/Pulsotrope-help" },
    };

    for (const auto& [module, folder] : cases)
        EXPECT_EQ (HelpLinks::findHelpFolder (juce::File (module)).getFullPathName(), folder) << module;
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
    // The message is split into lines; only the first two are checked.
    lines.addLines (box.getMessage());
    ASSERT_GE (lines.size(), 2);
    // The first line holds the product name and version exactly.
    EXPECT_EQ (lines[0], "Pulsotrope 0.9.8i");

    // The README's About section says the same.
    EXPECT_TRUE (readme().loadFileAsString().contains (lines[1])) << lines[1];
}

TEST_F (TopBarTest, RefreshControlsResendsEveryValueAndChangesNothing)
{
    // Loading slot 5 and then dragging a value leaves the preset edited. The tick lets the
    // selector show this with its '* ' prefix, which is asserted below.
    processor.loadFromSlot (5);
    dragTo (processor, "feedbackA", 0.42f);
    settle();
    topPanel->timerCallback();

    const auto values = allValues (processor);
    const auto bank = bankText();
    const auto undoSteps = processor.undoStack.size();
    const auto selectorText = selector().getText();
    ASSERT_TRUE (selectorText.startsWith ("* "));

    // Each counter is allocated on the heap, so the addresses given to addListener stay valid
    // while the vector grows.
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
    // The refresh must leave undo suppression off again once it returns.
    EXPECT_FALSE (processor.suppressUndo);
    // Delivers the queued listener calls before they are counted.
    settle();

    for (size_t i = 0; i < counters.size(); ++i)
    {
        // Each parameter reports exactly one change, although its value is unchanged, and no
        // gesture. The listener is removed before its counter dies with the vector.
        EXPECT_EQ (counters[i]->changes, 1) << idOf (processor.getParameters()[(int) i]);
        EXPECT_EQ (counters[i]->gestures, 0);
        processor.getParameters()[(int) i]->removeListener (counters[i].get());
    }

    // Values, bank text, undo history and selector text are all as they were before the refresh.
    EXPECT_EQ (allValues (processor), values);
    EXPECT_EQ (bankText(), bank);
    EXPECT_EQ (processor.undoStack.size(), undoSteps);
    EXPECT_EQ (selector().getText(), selectorText);

    // With no callback set, the item must still be handled without failing.
    topPanel->onRefreshControls = nullptr;
    topPanel->handleHamburgerMenuResult (TopPanel::helpRefreshControls);
}

TEST_F (TopBarTest, PreferencesAskTheOwnerWithTheButtonsScreenBounds)
{
    topPanel->handleHamburgerMenuResult (TopPanel::helpPreferences);  // nobody to ask: nothing

    std::vector<juce::Rectangle<int>> asked;
    // Records each rectangle handed to the callback.
    topPanel->onShowPreferences = [&asked] (juce::Rectangle<int> bounds) { asked.push_back (bounds); };
    topPanel->handleHamburgerMenuResult (TopPanel::helpPreferences);

    ASSERT_EQ (asked.size(), 1u);
    // The bounds are the screen bounds of the menu button, found by its label, which is 28 px
    // wide.
    EXPECT_EQ (asked[0], button (utf8 ("\xe2\x98\xb0")).getScreenBounds());
    EXPECT_EQ (asked[0].getWidth(), 28);
    EXPECT_TRUE (desktop.idle());
}
