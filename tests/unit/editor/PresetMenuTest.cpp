// The preset menu and its dialogs: what they show, how typed slot numbers are read, and
// what saving, saving as, renaming and the destination question do with each answer.

#include "tests/helpers/ProcessorState.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "ui/editor/PresetDialogs.h"

namespace
{
using namespace pulsotrope::testing;

// One popup menu entry as the tests compare it: its id (0 for a separator), its text and whether
// it is enabled.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
};

/** The menu's items in order; a separator is id 0. */
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    // Filled in the order the iterator visits the menu, so an index here is a position in the
    // menu, separators included.
    std::vector<MenuItem> items;

    // Built with only the menu, the iterator walks its top-level items; the preset menu's expected
    // list has no submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Every item, separators too, must be unticked; a ticked one fails with its text in the
        // message while collection goes on.
        EXPECT_FALSE (item.isTicked) << item.text;
        // A separator is recorded as id 0 whatever id it carries, so the expected lists can mark
        // separators with 0 and leave their text unchecked.
        items.push_back ({ item.isSeparator ? 0 : item.itemID, item.text, item.isEnabled });
    }

    return items;
}

// Reads a slot's stored value from the processor's bank, not the live parameter. The path is the
// slot's child, that child's first child, then the entry whose "id" property matches, whose
// "value" is cast to float.
float storedValue (PulsotropeProcessor& processor, int slot, const juce::String& id)
{
    return (float) processor.findSlotChild (slot).getChild (0).getChildWithProperty ("id", id).getProperty ("value");
}

// Each expected button is a tuple of text, result code and shortcut key. The count is asserted
// first so a short list stops before indexing past its end; in a helper, ASSERT returns from the
// helper only, and the calling test goes on.
void expectButtons (const TopPanelDialog& dialog, const std::vector<std::tuple<const char*, int, juce::KeyPress>>& expected)
{
    ASSERT_EQ (dialog.buttons.size(), expected.size()) << dialog.title;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (dialog.buttons[i].text, std::get<0> (expected[i]));
        EXPECT_EQ (dialog.buttons[i].result, std::get<1> (expected[i]));
        EXPECT_EQ (dialog.buttons[i].shortcut, std::get<2> (expected[i])) << dialog.buttons[i].text;
    }
}

// Compares name, label and prefilled text of each field in order, then which field takes focus (""
// for none). Every dialog checked here must carry the question icon.
void expectFields (const TopPanelDialog& dialog, const std::vector<TopPanelDialog::Field>& expected, const char* focusField)
{
    ASSERT_EQ (dialog.fields.size(), expected.size()) << dialog.title;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (dialog.fields[i].name, expected[i].name);
        EXPECT_EQ (dialog.fields[i].label, expected[i].label);
        EXPECT_EQ (dialog.fields[i].text, expected[i].text);
    }

    EXPECT_EQ (dialog.focusField, focusField) << dialog.title;
    EXPECT_EQ (dialog.icon, juce::MessageBoxIconType::QuestionIcon) << dialog.title;
}

// A confirmation has exactly two buttons, the action's text first and "Cancel" second, and is tied
// to the given component so it opens over its owner.
void expectConfirmation (const juce::MessageBoxOptions& box, const juce::String& title, const juce::String& message,
                         const juce::String& okText, juce::MessageBoxIconType icon, juce::Component* associated)
{
    EXPECT_EQ (box.getTitle(), title);
    EXPECT_EQ (box.getMessage(), message);
    EXPECT_EQ (box.getIconType(), icon);
    ASSERT_EQ (box.getNumButtons(), 2);
    EXPECT_EQ (box.getButtonText (0), okText);
    EXPECT_EQ (box.getButtonText (1), "Cancel");
    EXPECT_EQ (box.getAssociatedComponent(), associated);
}
} // namespace

// Whitespace around the digits is trimmed and leading zeros are allowed in any number; the value
// must lie in 1 to 127. Signs, inner spaces, decimal points, hex, exponents, trailing letters and
// non-ASCII digits all give no slot.
TEST (PresetDialogs, OnlyAPlainSlotNumberNamesASlot)
{
    struct Case
    {
        const char* text;
        std::optional<int> slot;
    };

    // "4294967308" would read as 12 if the number wrapped into 32 bits, so that case shows an
    // overflowing value is refused rather than wrapped. The long "...42" shows length alone
    // refuses nothing.
    const Case cases[] = {
        { "1", 1 }, { "12", 12 }, { "127", 127 }, { "   12", 12 }, { "12  ", 12 }, { "\t7\n", 7 }, { "007", 7 },
        { "000000000000000000000042", 42 },
        { "0", std::nullopt }, { "128", std::nullopt }, { "200", std::nullopt }, { "", std::nullopt }, { "   ", std::nullopt },
        { "abc", std::nullopt }, { "12abc", std::nullopt }, { "1 2", std::nullopt }, { "+12", std::nullopt },
        { "-5", std::nullopt }, { "1.5", std::nullopt }, { "0x10", std::nullopt }, { "1e2", std::nullopt },
        { "4294967308", std::nullopt },  // 2^32 + 12
        { "99999999999999999999999", std::nullopt },
        { "\xd9\xa1\xd9\xa2", std::nullopt },  // Arabic-Indic digits one, two
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetDialogs::parseSlotNumber (utf8 (c.text)), c.slot) << "'" << c.text << "'";
}

TEST (PresetDialogs, EveryDialogsTextsFieldsAndButtons)
{
    const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey);

    // The argument is the proposed slot: it fills the slot field and the default name "Slot 50".
    // Focus goes to the name, the field most often typed.
    const auto saveAs = PresetDialogs::saveAs (50);
    EXPECT_EQ (saveAs.title, "Save preset as...");
    EXPECT_EQ (saveAs.message, "Pick a slot (1-127) and a name.");
    expectFields (saveAs, { { "slot", "Slot (1-127):", "50" }, { "name", "Name:", "Slot 50" } }, "name");
    // Return gives result 1 (save) and Escape result 0 (cancel); the dialog answers in the tests
    // use these codes.
    expectButtons (saveAs, { { "Save", 1, returnKey }, { "Cancel", 0, escapeKey } });

    // A name holding format specifiers comes back verbatim in the field, so the name is never used
    // as a format string.
    const auto rename = PresetDialogs::rename (5, "%s Pad %d");
    EXPECT_EQ (rename.title, "Rename/Edit preset");
    EXPECT_EQ (rename.message, "Rename/Edit slot 5");
    expectFields (rename, { { "name", "Name:", "%s Pad %d" } }, "name");
    expectButtons (rename, { { "OK", 1, returnKey }, { "Cancel", 0, escapeKey } });

    // The guard has the same three buttons, with results 1, 2 and 3 and no shortcuts, whatever its
    // argument; the argument only enables or disables "Overwrite current".
    for (const auto canOverwrite : { true, false })
    {
        const auto guard = PresetDialogs::modifiedGuard (canOverwrite);
        EXPECT_EQ (guard.title, "Preset modified");
        EXPECT_EQ (guard.message, "This preset has been modified.");
        expectFields (guard, {}, "");
        expectButtons (guard, { { "Save as new preset", 1, {} }, { "Overwrite current", 2, {} }, { "Discard", 3, {} } });
        EXPECT_EQ (guard.buttons[1].enabled, canOverwrite);
    }

    // The title is the caller's text, so one dialog serves paste, import and the like. The slot
    // field has no label because the message names it, and it takes the focus.
    const auto destination = PresetDialogs::destinationSlot ("Paste preset into slot...", 3);
    EXPECT_EQ (destination.title, "Paste preset into slot...");
    EXPECT_EQ (destination.message, "Destination slot (1-127):");
    expectFields (destination, { { "slot", "", "3" } }, "slot");
    expectButtons (destination, { { "OK", 1, returnKey }, { "Cancel", 0, escapeKey } });

    // A plain component stands as the owner; each box must report it back as its associated
    // component.
    juce::Component owner;
    expectConfirmation (PresetDialogs::overwriteConfirmation (5, "Pad", &owner), "Overwrite preset slot?",
                        "Overwrite slot 5 (\"Pad\")?", "Overwrite", juce::MessageBoxIconType::QuestionIcon, &owner);
    // "%" and "%s" in a stored name are shown as typed inside the quotes.
    expectConfirmation (PresetDialogs::overwriteConfirmation (7, "100% %s", &owner), "Overwrite preset slot?",
                        "Overwrite slot 7 (\"100% %s\")?", "Overwrite", juce::MessageBoxIconType::QuestionIcon, &owner);
    // The used-slot count, here 50, goes into the message, and the bank replacement warns with the
    // warning icon, unlike the question of one slot.
    expectConfirmation (PresetDialogs::bankReplaceConfirmation (50, &owner), "Replace entire preset bank?",
                        "This will erase all 50 used slot(s) and replace them with the file's contents. Continue?",
                        "Replace", juce::MessageBoxIconType::WarningIcon, &owner);
}

TEST (PresetDialogs, EveryFailureMessage)
{
    using PresetDialogs::Failure;
    // Built through utf8 so its non-ASCII punctuation compares as the same characters the dialog
    // holds.
    const auto writeFailed = utf8 ("Export failed. The file could not be written \xe2\x80\x94 check disk space and permissions.");

    // Both exports share one message; paste has two failures with one title, told apart by their
    // text.
    const std::tuple<Failure, const char*, juce::String> cases[] = {
        { Failure::exportPreset, "Export preset", writeFailed },
        { Failure::exportBank, "Export bank", writeFailed },
        { Failure::importPreset, "Import preset", "Could not import preset. The file may be missing, malformed, or from an incompatible version." },
        { Failure::clipboardHoldsNoPreset, "Paste", "Clipboard does not contain a Pulsotrope preset." },
        { Failure::pasteRefused, "Paste", "Could not import the preset. The clipboard content may be from an incompatible version." },
        { Failure::importBank, "Import bank", "File is not a valid Pulsotrope preset bank." },
    };

    juce::Component owner;

    // Every failure is a warning with a single "OK" and is tied to the owner.
    for (const auto& [failure, title, message] : cases)
    {
        const auto box = PresetDialogs::failureMessage (failure, &owner);
        EXPECT_EQ (box.getTitle(), title);
        EXPECT_EQ (box.getMessage(), message);
        EXPECT_EQ (box.getIconType(), juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ (box.getNumButtons(), 1);
        EXPECT_EQ (box.getButtonText (0), "OK");
        EXPECT_EQ (box.getAssociatedComponent(), &owner);
    }
}

//==============================================================================
TEST_F (TopBarTest, MenuItemsAndWhenTheyAreEnabled)
{
    // Which actions are enabled for a given current slot; Save As and the two bank items are left
    // out because they are enabled in every case.
    struct Case
    {
        int slot;
        bool save, rename, copy, paste, import, exportPreset;
    };

    // Slot 0 counts as used yet cannot be saved or renamed, while slot 60 holds no preset, so
    // nothing can be copied or exported from it.
    const Case cases[] = {
        { 0, false, false, true, false, false, true },  // slot 0 counts as used
        { 5, true, true, true, true, true, true },
        { 60, true, false, false, true, true, false },  // selected while empty
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        // The current slot decides what is enabled, so it is loaded before the menu is built.
        processor.loadFromSlot (c.slot);
        const auto items = itemsOf (topPanel->createPresetMgmtMenu());

        // The ids do not follow the visual order (Copy 6 and Paste 7 come before 4 and 5), so the
        // result handler goes by id, never by position.
        const std::vector<std::pair<int, const char*>> expected = {
            { 1, "Save" }, { 2, "Save As..." }, { 3, "Rename/Edit..." }, { 0, "" }, { 6, "Copy" }, { 7, "Paste" }, { 0, "" },
            { 4, "Import preset..." }, { 5, "Export preset..." }, { 0, "" }, { 8, "Import bank..." }, { 9, "Export bank..." },
        };

        ASSERT_EQ (items.size(), expected.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].id, expected[i].first);

            // Separators carry no text worth comparing.
            if (items[i].id != 0)
            {
                EXPECT_EQ (items[i].text, expected[i].second);
            }
        }

        // These indices are positions in the list with separators counted: 0 Save, 1 Save As, 2
        // Rename, 4 Copy, 5 Paste, 7 Import preset, 8 Export preset, 10 and 11 the bank items.
        const std::pair<int, bool> enabled[] = { { 0, c.save }, { 1, true }, { 2, c.rename }, { 4, c.copy }, { 5, c.paste },
                                                 { 7, c.import }, { 8, c.exportPreset }, { 10, true }, { 11, true } };

        for (const auto& [index, on] : enabled)
            EXPECT_EQ (items[(size_t) index].enabled, on) << items[(size_t) index].text;
    }

    // Result 0 is what a dismissed menu delivers; it must open no dialog, box or file request.
    topPanel->handlePresetMgmtMenuResult (0);
    EXPECT_TRUE (desktop.idle()) << "a dismissed menu does nothing";
}

TEST_F (TopBarTest, SaveAsksBeforeWritingOverAStoredSlot)
{
    // A stored factory slot edited after loading, so it counts as modified and has something to
    // write.
    processor.loadFromSlot (5);
    setPlain (processor, "feedbackA", 0.42f);

    // Saving over a slot that holds a preset asks first, naming the slot and its stored name.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    expectConfirmation (desktop.messageBoxes.front().options, "Overwrite preset slot?",
                        "Overwrite slot 5 (\"FAFO: run away!\")?", "Overwrite", juce::MessageBoxIconType::QuestionIcon, topPanel.get());

    // Answer 0 keeps the slot: the stored value stays and the live edit is still marked modified.
    desktop.answerMessageBox (0);
    EXPECT_NE (storedValue (processor, 5, "feedbackA"), 0.42f);
    EXPECT_TRUE (processor.isPresetModified());

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    // Answer 1 writes the live state, clears the modified mark and keeps the slot's name.
    desktop.answerMessageBox (1);
    EXPECT_NEAR (storedValue (processor, 5, "feedbackA"), 0.42f, 1.0e-5f);
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (processor.getSlotName (5), "FAFO: run away!");

    // A slot selected while empty is saved at once; slot 0 never.
    processor.loadFromSlot (60);
    // With no stored preset to lose there is no question, and the slot takes its default name.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    EXPECT_TRUE (desktop.idle());
    EXPECT_EQ (processor.getSlotName (60), "Slot 60");

    processor.loadFromSlot (0);
    // The whole bank is compared as text, so saving to slot 0 may change no byte of it.
    const auto before = bankText();
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    EXPECT_TRUE (desktop.idle());
    EXPECT_EQ (bankText(), before);
}

TEST_F (TopBarTest, SaveAsProposesTheLowestEmptySlotAndReadsItsFields)
{
    setPlain (processor, "feedbackA", 0.42f);
    // The proposal is the lowest empty slot; in this fixture's bank that is 50, with the name
    // proposed from it.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[0].text, "50");
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[1].text, "Slot 50");

    // Unreadable or out-of-range slots do nothing.
    for (const auto* typed : { "200", "0", "abc", "12abc", "4294967308" })
    {
        const auto before = bankText();
        desktop.answerDialog (1, { { "slot", typed } });
        EXPECT_TRUE (desktop.idle()) << typed;
        EXPECT_EQ (bankText(), before) << typed;
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    }

    // Into an empty slot: saved, named, selected, nothing loaded.
    desktop.answerDialog (1, { { "slot", "  55" }, { "name", "  My %s preset  " } });
    EXPECT_TRUE (desktop.idle());
    EXPECT_EQ (processor.getSlotName (55), "My %s preset");
    EXPECT_EQ (processor.getCurrentSlot(), 55);
    // Save As writes the live state and selects the slot without loading it, so the live edit
    // stays and is no longer counted as modified.
    EXPECT_NEAR (plain (processor, "feedbackA"), 0.42f, 1.0e-5f);
    EXPECT_FALSE (processor.isPresetModified());
    settle();
    // The selector shows the slot number padded to three digits, two spaces, then the name.
    EXPECT_EQ (selector().getText(), "055  My %s preset");

    // A blank name: an empty slot gets its default name.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    // A name of only whitespace trims to empty, so the empty slot gets "Slot 56".
    desktop.answerDialog (1, { { "slot", "56" }, { "name", "   " } });
    EXPECT_EQ (processor.getSlotName (56), "Slot 56");

    // Cancel does nothing.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    const auto before = bankText();
    // Answer 0 is cancel; the bank stays byte for byte.
    desktop.answerDialog (0);
    EXPECT_EQ (bankText(), before);
}

TEST_F (TopBarTest, SaveAsAsksBeforeWritingOverAStoredSlot)
{
    setPlain (processor, "feedbackA", 0.42f);

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    // Slot 12 holds a stored preset, so the dialog's answer leads to a confirmation rather than a
    // write.
    desktop.answerDialog (1, { { "slot", "12" }, { "name", "" } });
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    EXPECT_EQ (desktop.messageBoxes.front().options.getMessage(), "Overwrite slot 12 (\"FAFO: swiper 1\")?");

    const auto before = bankText();
    // Refusing leaves the bank and the current slot, still 0, as they were.
    desktop.answerMessageBox (0);
    EXPECT_EQ (bankText(), before);
    EXPECT_EQ (processor.getCurrentSlot(), 0);

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    desktop.answerDialog (1, { { "slot", "12" }, { "name", "" } });
    // Confirming writes the live value into slot 12 and makes it current. The blank name keeps the
    // slot's own name rather than giving "Slot 12".
    desktop.answerMessageBox (1);
    EXPECT_EQ (processor.getSlotName (12), "FAFO: swiper 1") << "a blank name keeps the slot's";
    EXPECT_NEAR (storedValue (processor, 12, "feedbackA"), 0.42f, 1.0e-5f);
    EXPECT_EQ (processor.getCurrentSlot(), 12);
    settle();
    // Selector ids run one above the slot number, since a combo box uses id 0 for no selection.
    EXPECT_EQ (selector().getSelectedId(), 13);
}

TEST_F (TopBarTest, SaveAsWithEverySlotUsedProposesSlotOne)
{
    // Fills every slot from 1 to 127 that is still empty, so no empty slot is left to propose.
    for (int slot = 1; slot <= 127; ++slot)
        if (! processor.isSlotUsed (slot))
            processor.saveToSlot (slot);

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    // With nothing free the proposal falls back to slot 1 with its default name.
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[0].text, "1");
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[1].text, "Slot 1");
}

TEST_F (TopBarTest, RenameTakesTheTrimmedNameOfTheSlotItOpenedOn)
{
    processor.loadFromSlot (5);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (desktop.dialogs.front().dialog.message, "Rename/Edit slot 5");
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[0].text, "FAFO: run away!");

    // Loading another slot before answering does not move the rename: the slot is taken when the
    // dialog opens.
    processor.loadFromSlot (6);  // the slot number was fixed when the dialog opened
    // The answer is trimmed before it is stored; slot 6 keeps its own name.
    desktop.answerDialog (1, { { "name", "  Run  " } });
    EXPECT_EQ (processor.getSlotName (5), "Run");
    EXPECT_EQ (processor.getSlotName (6), "FAFO Quorle steps away. hit lock once when you have something you like");

    processor.loadFromSlot (5);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
    // A blank answer leaves the name as it was rather than storing an empty name.
    desktop.answerDialog (1, { { "name", "  " } });
    EXPECT_EQ (processor.getSlotName (5), "Run") << "a blank name changes nothing";

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
    // Cancel discards whatever was typed.
    desktop.answerDialog (0, { { "name", "Other" } });
    EXPECT_EQ (processor.getSlotName (5), "Run");

    // Slot 0 and an empty slot cannot be renamed, so the action opens nothing.
    for (const auto slot : { 0, 60 })
    {
        processor.loadFromSlot (slot);
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
        EXPECT_TRUE (desktop.idle()) << slot;
    }
}

TEST_F (TopBarTest, DestinationProposesAFreeSlotAndAsksBeforeOverwriting)
{
    struct Case
    {
        int current;
        int proposed;
    };

    // From slot 0 or a used slot the proposal is the lowest free slot, 50; a current slot that is
    // empty proposes itself.
    const Case cases[] = { { 0, 50 }, { 3, 50 }, { 60, 60 } };

    for (const auto& c : cases)
    {
        processor.loadFromSlot (c.current);
        // The action is never reached here; each dialog is cancelled to clear the queue for the
        // next case.
        topPanel->promptDestinationSlot ("Import preset into slot...", [] (int) {});
        ASSERT_EQ (desktop.dialogs.size(), 1u);
        EXPECT_EQ (desktop.dialogs.front().dialog.title, "Import preset into slot...");
        EXPECT_EQ (desktop.dialogs.front().dialog.fields[0].text, juce::String (c.proposed)) << c.current;
        desktop.answerDialog (0);
    }

    std::vector<int> actions;
    // Records every slot the action is run with, so each answer's effect is seen as the list grows
    // or stays.
    const auto prompt = [&] { topPanel->promptDestinationSlot ("Paste preset into slot...", [&actions] (int slot) { actions.push_back (slot); }); };

    prompt();
    // An empty destination runs the action at once, with no question.
    desktop.answerDialog (1, { { "slot", "61" } });
    EXPECT_EQ (actions, std::vector<int> { 61 }) << "an empty slot at once";

    prompt();
    // A used destination asks first, naming the preset it would replace; refusing runs nothing.
    desktop.answerDialog (1, { { "slot", "3" } });
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    EXPECT_EQ (desktop.messageBoxes.front().options.getMessage(), "Overwrite slot 3 (\"Sane: Living Slapback\")?");
    desktop.answerMessageBox (0);
    EXPECT_EQ (actions.size(), 1u);

    prompt();
    desktop.answerDialog (1, { { "slot", "3" } });
    desktop.answerMessageBox (1);
    EXPECT_EQ (actions, (std::vector<int> { 61, 3 }));

    // Zero, out of range and non-numeric answers close the dialog with no action and no question.
    for (const auto* typed : { "0", "128", "x" })
    {
        prompt();
        desktop.answerDialog (1, { { "slot", typed } });
        EXPECT_TRUE (desktop.idle());
    }

    prompt();
    // Cancel ignores a valid slot typed into the field.
    desktop.answerDialog (0, { { "slot", "62" } });
    EXPECT_EQ (actions.size(), 2u);
}

TEST_F (TopBarTest, AnswersArrivingOnceTheTopBarIsGoneDoNothing)
{
    // Three questions are left open at once: the Save As dialog, the overwrite box for slot 5 and
    // the export file request.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    processor.loadFromSlot (5);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetExport);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    ASSERT_EQ (desktop.fileRequests.size(), 1u);

    // A live edit made before the top bar goes, so that any late save would show in the bank.
    setPlain (processor, "feedbackA", 0.42f);
    const auto before = bankText();
    // With the top bar destroyed, each pending answer is delivered; none may write the bank or
    // create the chosen file.
    topPanel.reset();

    TempFolder folder;
    desktop.answerDialog (1, { { "slot", "70" } });
    desktop.answerMessageBox (1);
    desktop.chooseFile (folder.getFile ("late.ptrope.xml"));

    EXPECT_EQ (bankText(), before);
    EXPECT_FALSE (folder.getFile ("late.ptrope.xml").exists());
}
