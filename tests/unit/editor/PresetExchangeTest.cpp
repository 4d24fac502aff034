// Presets, banks and clipboard text moving between the top bar and the outside: the
// choosers each action opens, the remembered folder, every failure message, and that
// what goes out comes back in unchanged.

#include "tests/helpers/FileSizeLimit.h"
#include "tests/helpers/HangWatchdog.h"
#include "tests/helpers/MalformedTexts.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "processor/state/AppPrefs.h"
#include "processor/state/StateTrees.h"

#include <sys/stat.h>

namespace
{
using namespace pulsotrope::testing;
using Kind = TopPanelDesktop::FileRequest::Kind;

// Wraps a Slot element around the given attribute text and inner content, with an XML declaration
// in front, so that tests can build preset documents that differ in one part only.
juce::String slotDocument (const juce::String& attributes, const juce::String& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Slot " + attributes + ">" + content + "</Slot>";
}

// A valid preset for slot 9, named "From a file", that sets feedbackA to 0.33; the import tests
// check those two values to tell that it arrived, and several refused cases reuse its body after
// the "?>" of the declaration.
const juce::String presetDocument = slotDocument ("index=\"9\" name=\"From a file\"",
                                                  "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.33\"/></PulsotropeParams>");

// Reads the remembered chooser folder as stored on disk, not as held in memory. The preferences
// file is parsed anew and the "val" of the VALUE element named lastFileChooserDir is returned. A
// missing or unparsable file, or no such element, gives an empty string, so comparing the result
// with a path shows whether the folder was actually saved.
juce::String storedSettingsFolder()
{
    const auto xml = juce::parseXML (getAppPrefs()->getFile());

    if (xml != nullptr)
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "lastFileChooserDir")
                return value->getStringAttribute ("val");

    return {};
}

// Adds a temporary folder and helpers that drive a top-bar menu action through the fake desktop
// (choosers, dialogs, message boxes, clipboard) and check what the action leaves behind.
class ExchangeTest : public TopBarTest
{
protected:
    /** Runs a menu action up to its chooser and answers it with `file`. */
    void chooseThrough (int menuId, const juce::File& file)
    {
        // The action must stop at exactly one pending file request; chooseFile then answers it,
        // and an empty File stands for cancelling.
        topPanel->handlePresetMgmtMenuResult (menuId);
        ASSERT_EQ (desktop.fileRequests.size(), 1u) << menuId;
        desktop.chooseFile (file);
    }

    // Requires exactly one pending message box with the given title and a message that begins with
    // messageStart. It dismisses the box with answer 0 and then requires the desktop to be idle,
    // so a failure that also opened a second prompt or chooser is caught.
    void expectOnlyFailure (const juce::String& title, const juce::String& messageStart)
    {
        ASSERT_EQ (desktop.messageBoxes.size(), 1u) << title;
        EXPECT_EQ (desktop.messageBoxes.front().options.getTitle(), title);
        EXPECT_TRUE (desktop.messageBoxes.front().options.getMessage().startsWith (messageStart))
            << desktop.messageBoxes.front().options.getMessage();
        desktop.answerMessageBox (0);
        EXPECT_TRUE (desktop.idle());
    }

    // Writes the text into a file in the temporary folder, failing the test if the write fails,
    // and returns the file for use as a chooser answer.
    juce::File write (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getFile (name);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    // Creates a named pipe (FIFO) with mode 0644; mkfifo returns 0 on success. Opening such a pipe
    // for reading blocks until a writer appears, so the pipe checks that an import refuses it
    // without reading it.
    juce::File makePipe (const juce::String& name) const
    {
        const auto pipe = folder.getFile (name);
        EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
        return pipe;
    }

    /** A file one byte over the import limit that starts with `start`, its rest a hole
        (nothing is written). */
    juce::File makeLargeFile (const juce::String& name, const juce::String& start) const
    {
        const auto file = write (name, start);
        // truncate extends the file to 16 * 1024 * 1024 + 1 = 16777217 bytes without writing them,
        // so the size case costs almost no disk space; only the first bytes hold `start`.
        EXPECT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (16 * 1024 * 1024 + 1)), 0);
        return file;
    }

    // Each test gets its own folder; the file helpers and the remembered-folder checks all point
    // into it.
    TempFolder folder;
};
} // namespace

TEST_F (ExchangeTest, EachActionOpensItsChooser)
{
    // The remembered folder is stored before the panel is recreated, so the new panel is built
    // with the preference present and each chooser below should start there.
    getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, folder.get().getFullPathName());
    recreateTopPanel();
    // Slot 42's name decides the file name that the preset export case proposes.
    processor.loadFromSlot (42);

    struct Case
    {
        int menuId;
        Kind kind;
        const char* title;
        juce::File start;
    };

    // The preset import starts at the folder itself, while the exports and the bank import propose
    // a file inside it. The preset export's name comes from slot 42, with its spaces turned into
    // underscores.
    const Case cases[] = {
        { TopPanel::presetImport, Kind::open, "Import preset XML", folder.get() },
        // Separators in a name would send the file elsewhere.
        { TopPanel::presetExport, Kind::save, "Export preset to XML", folder.getFile ("FAFO_m_s_multipolymeter_v2.ptrope.xml") },
        { TopPanel::bankImport, Kind::open, "Import preset bank (replaces all slots)", folder.getFile ("default_bank.xml") },
        { TopPanel::bankExport, Kind::save, "Export preset bank to XML", folder.getFile ("default_bank.xml") },
    };

    for (const auto& c : cases)
    {
        topPanel->handlePresetMgmtMenuResult (c.menuId);
        ASSERT_EQ (desktop.fileRequests.size(), 1u) << c.title;
        const auto request = desktop.fileRequests.front().request;
        EXPECT_EQ (request.kind, c.kind) << c.title;
        EXPECT_EQ (request.title, c.title);
        EXPECT_EQ (request.start, c.start) << c.title;

        // Cancelling changes nothing, the remembered folder included.
        getAppPrefs()->removeValue (AppPrefKeys::lastFileChooserDir);
        // The preference is removed just before the cancel, so any write made by the cancel would
        // show up as the key coming back. The folder held in memory must stay the one it was.
        desktop.chooseFile (juce::File());
        EXPECT_TRUE (desktop.idle());
        EXPECT_FALSE (getAppPrefs()->containsKey (AppPrefKeys::lastFileChooserDir));
        EXPECT_EQ (topPanel->getLastChooserDir(), folder.get());
        // Restored so that the next case's chooser again starts in the folder.
        getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, folder.get().getFullPathName());
    }

    // Spaces become underscores and parentheses stay. In the second case the backslash, the slash
    // and the space each become "_" and "%" stays, which gives "a_b_c_d%s" plus the extension.
    EXPECT_EQ (TopPanel::defaultPresetFileName ("Sane Default (play with the fractions)"), "Sane_Default_(play_with_the_fractions).ptrope.xml");
    EXPECT_EQ (TopPanel::defaultPresetFileName ("a\\b/c d%s"), "a_b_c_d%s.ptrope.xml");
}

TEST_F (ExchangeTest, TheProposedPresetFileLiesInTheRememberedFolderWithAVisibleName)
{
    getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, folder.get().getFullPathName());
    recreateTopPanel();
    // Slot 9 is renamed for each case below, and the export proposes a file name derived from that
    // name.
    processor.loadFromSlot (9);

    struct Case
    {
        juce::String slotName, fileName;
    };

    // Read from the cases: leading dots and tildes are dropped ("~pad" becomes "pad", ".~.x"
    // becomes "x"), and slashes and whitespace become underscores. A name with nothing usable left
    // gives "preset". A space before a dot turns into "_" first, so the dot is no longer leading
    // (" .x" becomes "_.x"). A tilde or dot inside the name or at its end stays ("Pad ~2.").
    const Case cases[] = {
        { "~pad", "pad.ptrope.xml" },           // not the home folder's "pad.ptrope.xml"
        { "~/pad", "_pad.ptrope.xml" },
        { "~", "preset.ptrope.xml" },
        { "", "preset.ptrope.xml" },
        { ".hidden", "hidden.ptrope.xml" },
        { ".~.x", "x.ptrope.xml" },
        { "a/b", "a_b.ptrope.xml" },
        { "..", "preset.ptrope.xml" },
        { "../up", "_up.ptrope.xml" },
        { ".", "preset.ptrope.xml" },
        { "....", "preset.ptrope.xml" },
        { "   ", "preset.ptrope.xml" },
        { " \t ", "preset.ptrope.xml" },
        { " .x", "_.x.ptrope.xml" },
        { "Pad ~2.", "Pad_~2..ptrope.xml" },
        { utf8 ("\xc3\xa9t\xc3\xa9 2"), utf8 ("\xc3\xa9t\xc3\xa9_2.ptrope.xml") },
        // At most 240 bytes, so that the temporary file it is written through fits the
        // file system's 255 too; no character is cut in half.
        { juce::String::repeatedString ("a", 300), juce::String::repeatedString ("a", 229) + ".ptrope.xml" },
        { juce::String::repeatedString (utf8 ("\xc3\xa9"), 200), juce::String::repeatedString (utf8 ("\xc3\xa9"), 114) + ".ptrope.xml" },
    };

    // The home folder is where a name starting with "~" would land if it were expanded; after each
    // save the test checks that no stray file appeared there.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("slot name \"" + c.slotName + "\"");
        processor.renameSlot (9, c.slotName);
        // The rename must keep the name exactly, odd characters included, or the cases below would
        // not test what they claim.
        ASSERT_EQ (processor.getSlotName (9), c.slotName);

        topPanel->handlePresetMgmtMenuResult (TopPanel::presetExport);
        ASSERT_EQ (desktop.fileRequests.size(), 1u);
        const auto proposed = desktop.fileRequests.front().request.start;
        EXPECT_EQ (proposed.getParentDirectory().getFullPathName(), folder.get().getFullPathName());
        // For the 300 a's, 229 remain, and 229 plus the 11 bytes of ".ptrope.xml" make 240. For
        // "é", at 2 bytes each, 114 give 228 + 11 = 239 bytes, while 115 would give 241, over the
        // limit.
        EXPECT_EQ (proposed.getFileName(), c.fileName);
        // JUCE counts a name starting with a dot as hidden on Unix-like systems, so this check
        // rules out a leading dot.
        EXPECT_FALSE (proposed.isHidden());

        // Saved as proposed, the preset lands in the folder and nowhere else.
        desktop.chooseFile (proposed);
        EXPECT_TRUE (desktop.idle());
        EXPECT_TRUE (folder.getFile (c.fileName).existsAsFile());
        EXPECT_FALSE (home.getChildFile ("pad.ptrope.xml").exists());
        // Deleted because several cases propose the same name ("preset.ptrope.xml"), and the next
        // case must start with no file there.
        folder.getFile (c.fileName).deleteFile();
    }
}

TEST_F (ExchangeTest, ExportOfSlotZeroWritesTheDefaultsAndRemembersTheFolder)
{
    // The live value of feedbackA is raised, yet slot 0 is exported, so the file must show the
    // slot's stored values and not the current sound.
    setPlain (processor, "feedbackA", 0.8f);
    const auto file = folder.getFile ("Sane_Default_(play_with_the_fractions).ptrope.xml");
    // Slot 0 is the current slot here, and the file name is the one proposed for its name.
    chooseThrough (TopPanel::presetExport, file);

    EXPECT_TRUE (desktop.idle());
    // The file must hold exactly the text that slotToXmlString gives for slot 0.
    EXPECT_EQ (file.loadFileAsString(), processor.slotToXmlString (0));
    const auto written = juce::ValueTree::fromXml (file.loadFileAsString());
    // The first child of the written Slot is its parameter tree, and outFiltChainOrderA must read
    // 1 there.
    EXPECT_EQ ((int) written.getChild (0).getChildWithProperty ("id", "outFiltChainOrderA").getProperty ("value"), 1);
    EXPECT_FALSE (written.getChild (0).getChildWithProperty ("id", "feedbackA").isValid() && (float) written.getChild (0).getChildWithProperty ("id", "feedbackA").getProperty ("value") > 0.79f)
        << "the layout default, not the current value";
    EXPECT_EQ (topPanel->getLastChooserDir(), folder.get());
    // The folder must be on disk right after the export, not only in memory.
    EXPECT_EQ (storedSettingsFolder(), folder.get().getFullPathName()) << "saved at once";

    // Nothing to export on an empty slot.
    processor.loadFromSlot (60);
    // Slot 60 is empty, so no chooser opens and nothing is left pending.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetExport);
    EXPECT_TRUE (desktop.idle());
}

TEST_F (ExchangeTest, AFailedExportIsReportedAndItsFolderStillRemembered)
{
    // Files that cannot be written whoever writes them (the tests may run as root): a
    // folder in the way, and a file in a "folder" that is a file.
    const auto inTheWay = folder.getFile ("a.ptrope.xml");
    // A file cannot be written over a directory of the same name, and a path below a plain file
    // has no folder to go in, so both targets fail whichever user runs the test.
    ASSERT_TRUE (inTheWay.createDirectory());
    const auto notAFolder = folder.getFile ("plain-file");
    ASSERT_TRUE (notAFolder.replaceWithText ("x"));

    processor.loadFromSlot (5);
    chooseThrough (TopPanel::presetExport, inTheWay);
    expectOnlyFailure ("Export preset", "Export failed.");
    // The folder of the failed target is still taken as the remembered one.
    EXPECT_EQ (topPanel->getLastChooserDir(), folder.get());

    topPanel->handlePresetMgmtMenuResult (TopPanel::presetExport);
    EXPECT_EQ (desktop.fileRequests.front().request.start.getParentDirectory(), folder.get()) << "the next chooser starts there";
    // Cancelled, so the next chooseThrough finds no request left over.
    desktop.chooseFile ({});

    // The parent "plain-file" is a file, so this write fails. The same two obstacles are then
    // tried with the bank export, whose message box has a different title.
    chooseThrough (TopPanel::presetExport, notAFolder.getChildFile ("b.ptrope.xml"));
    expectOnlyFailure ("Export preset", "Export failed.");

    chooseThrough (TopPanel::bankExport, notAFolder.getChildFile ("bank.xml"));
    expectOnlyFailure ("Export bank", "Export failed.");
    chooseThrough (TopPanel::bankExport, inTheWay);
    expectOnlyFailure ("Export bank", "Export failed.");
}

TEST_F (ExchangeTest, AnExportedPresetImportsAsItWasExported)
{
    // Slot 5 is exported. Then slot 60, which is empty, becomes current, so the import dialog
    // proposes it and no overwrite question follows.
    processor.loadFromSlot (5);
    const auto file = folder.getFile ("run.ptrope.xml");
    chooseThrough (TopPanel::presetExport, file);

    processor.loadFromSlot (60);
    chooseThrough (TopPanel::presetImport, file);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (desktop.dialogs.front().dialog.title, "Import preset into slot...");
    // The slot field is prefilled with the current slot's number.
    EXPECT_EQ (desktop.dialogs.front().dialog.fields[0].text, "60");
    // Answer 1 accepts the dialog with its fields as filled.
    desktop.answerDialog (1);
    EXPECT_TRUE (desktop.idle());

    const auto exported = juce::ValueTree::fromXml (file.loadFileAsString());
    const auto imported = processor.findSlotChild (60);
    ASSERT_TRUE (imported.isValid());
    EXPECT_EQ (imported.getProperty ("name").toString(), "FAFO: run away!");
    // The parameter tree must come back equivalent to the file's; the name is checked separately
    // above.
    EXPECT_TRUE (imported.getChild (0).isEquivalentTo (exported.getChild (0)));
    EXPECT_EQ (processor.getCurrentSlot(), 60) << "loaded";
    EXPECT_FALSE (processor.isPresetModified());
    EXPECT_EQ (slotsLoaded, 0) << "the panels follow an import through their listeners";
}

TEST_F (ExchangeTest, ImportIntoAStoredSlotAsksBeforeTheFileIsRead)
{
    processor.loadFromSlot (3);
    const auto file = folder.getFile ("later.ptrope.xml");
    chooseThrough (TopPanel::presetImport, file);
    // Slot 3 holds a preset, so instead of importing, the action first asks whether to overwrite
    // it.
    desktop.answerDialog (1, { { "slot", "3" } });
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    EXPECT_EQ (desktop.messageBoxes.front().options.getTitle(), "Overwrite preset slot?");

    // Written only now: the import reads the file once the user has agreed.
    file.replaceWithText (presetDocument);
    // Answer 1 agrees. Only now is the file read, so its name and its feedbackA value arrive.
    desktop.answerMessageBox (1);

    EXPECT_EQ (processor.getSlotName (3), "From a file");
    EXPECT_EQ (processor.getCurrentSlot(), 3);
    EXPECT_NEAR (plain (processor, "feedbackA"), 0.33f, 1.0e-5f);

    // Slot 0 takes no import.
    processor.loadFromSlot (0);
    // With slot 0 current, the import action opens no chooser at all.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetImport);
    EXPECT_TRUE (desktop.idle());
}

TEST_F (ExchangeTest, RefusedPresetFilesChangeNothing)
{
    const auto pipe = makePipe ("pipe.ptrope.xml");
    // The large file starts with a valid preset, so its size is the only thing that can get it
    // refused.
    const auto large = makeLargeFile ("large.ptrope.xml", presetDocument);

    // Each entry fails for one reason: missing, a folder, a pipe, an endless device, too large,
    // cut-off XML, a DOCTYPE with an entity, a bank root instead of a Slot, a Slot without
    // children, or a Slot whose child is not the parameter tree.
    const juce::File refused[] = {
        folder.getFile ("missing.ptrope.xml"),
        folder.get(),
        pipe,  // reading it would block until someone writes into it
        juce::File ("/dev/zero"),
        large,
        write ("not-xml.ptrope.xml", "<Slot name=\"x\"><PulsotropeParams"),
        write ("doctype.ptrope.xml", "<?xml version=\"1.0\"?><!DOCTYPE Slot [<!ENTITY a \"b\">]>" + presetDocument.fromFirstOccurrenceOf ("?>", false, false)),
        write ("bank.ptrope.xml", "<PresetBank>" + presetDocument.fromFirstOccurrenceOf ("?>", false, false) + "</PresetBank>"),
        write ("childless.ptrope.xml", slotDocument ("name=\"x\"", "")),
        write ("other-child.ptrope.xml", slotDocument ("name=\"x\"", "<Something><PARAM id=\"feedbackA\" value=\"0.1\"/></Something>")),
    };

    for (const auto& file : refused)
    {
        SCOPED_TRACE (file.getFullPathName());

        // Slot 60 is empty and slot 5 is stored, so each file is tried both without and with the
        // overwrite question.
        for (const auto target : { 60, 5 })
        {
            processor.loadFromSlot (target);
            const auto bankBefore = bankText();
            const auto valuesBefore = allValues (processor);

            chooseThrough (TopPanel::presetImport, file);
            desktop.answerDialog (1, { { "slot", juce::String (target) } });

            // Only the stored slot asks first; agreeing makes the import read the file and fail.
            if (target == 5)
                desktop.answerMessageBox (1);

            expectOnlyFailure ("Import preset", "Could not import preset.");
            // The bank text, all parameter values and the current slot are compared with the state
            // before the import, so a partial import would show.
            EXPECT_EQ (bankText(), bankBefore);
            EXPECT_EQ (allValues (processor), valuesBefore);
            EXPECT_EQ (processor.getCurrentSlot(), target);
        }
    }

    // Just below the limit is read (and here refused as XML, not for its size).
    const auto below = write ("below.ptrope.xml", presetDocument + juce::String::repeatedString (" ", 1000));
    chooseThrough (TopPanel::presetImport, below);
    desktop.answerDialog (1, { { "slot", "61" } });
    EXPECT_TRUE (desktop.idle());
    EXPECT_EQ (processor.getSlotName (61), "From a file");
}

TEST_F (ExchangeTest, CopyAndPaste)
{
    // Slot 0 can be copied; an empty slot cannot.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetCopy);
    // Slot 0 is current at the start, and its XML text lands on the clipboard.
    EXPECT_EQ (desktop.clipboard, processor.slotToXmlString (0));
    EXPECT_TRUE (desktop.idle());

    processor.loadFromSlot (60);
    // A marker that copying an empty slot would overwrite if the copy wrote anything.
    desktop.clipboard = "untouched";
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetCopy);
    EXPECT_EQ (desktop.clipboard, "untouched");

    processor.loadFromSlot (7);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetCopy);
    // Slot 7's text, kept to compare with what the paste stores.
    const auto copied = desktop.clipboard;

    processor.loadFromSlot (60);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    ASSERT_EQ (desktop.dialogs.size(), 1u);
    EXPECT_EQ (desktop.dialogs.front().dialog.title, "Paste preset into slot...");
    // Accepts the proposed slot, which is the current slot 60. It is empty, so no overwrite
    // question follows.
    desktop.answerDialog (1);
    EXPECT_TRUE (desktop.idle());

    EXPECT_EQ (processor.getCurrentSlot(), 60);
    EXPECT_EQ (processor.getSlotName (60), "FAFO: Chimey Natural Doubler");
    EXPECT_TRUE (processor.findSlotChild (60).getChild (0).isEquivalentTo (
        juce::ValueTree::fromXml (copied).getChild (0)));
}

TEST_F (ExchangeTest, PastesThatAreRefused)
{
    processor.loadFromSlot (60);
    const auto bankBefore = bankText();

    // Nothing on the clipboard: nothing at all.
    desktop.clipboard = {};
    // An empty clipboard opens nothing, not even a message.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    EXPECT_TRUE (desktop.idle());

    // Plain text: said at once, without asking for a slot.
    desktop.clipboard = "just some words";
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    // Text that does not look like a slot fails before the slot dialog opens.
    expectOnlyFailure ("Paste", "Clipboard does not contain a Pulsotrope preset.");

    // Looks like a slot but does not parse: the slot is asked for first.
    for (const auto& text : { juce::String ("<Slot name=\"x\"><Pulsotrope"), slotDocument ("name=\"x\"", ""),
                              juce::String ("<!DOCTYPE x [<!ENTITY e \"e\">]>") + presetDocument.fromFirstOccurrenceOf ("?>", false, false) })
    {
        // Each of these looks enough like a slot to get the slot dialog: cut-off XML, a Slot
        // without children, and a Slot after a DOCTYPE with an entity. The failure comes only
        // after the slot is chosen.
        desktop.clipboard = text;
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
        ASSERT_EQ (desktop.dialogs.size(), 1u);
        desktop.answerDialog (1);
        expectOnlyFailure ("Paste", "Could not import the preset.");
    }

    // Larger than any preset: refused before anything is asked or parsed.
    desktop.clipboard = presetDocument + juce::String::repeatedString ("<!-- padding -->", 16 * 1024 * 1024 / 16);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    expectOnlyFailure ("Paste", "Could not import the preset.");

    // None of the refused pastes may have touched the bank.
    EXPECT_EQ (bankText(), bankBefore);
}

TEST_F (ExchangeTest, BankImportAsksWithTheCountOfUsedSlots)
{
    const auto file = folder.getFile ("default_bank.xml");
    // The file's content does not matter here, because the test cancels at the question.
    file.replaceWithText ("<PresetBank/>");

    chooseThrough (TopPanel::bankImport, file);
    ASSERT_EQ (desktop.messageBoxes.size(), 1u);
    const auto& box = desktop.messageBoxes.front().options;
    EXPECT_EQ (box.getTitle(), "Replace entire preset bank?");
    // The count is the number of used slots in the bank the fixture starts with, here 50.
    EXPECT_EQ (box.getMessage(), "This will erase all 50 used slot(s) and replace them with the file's contents. Continue?");
    EXPECT_EQ (box.getButtonText (0), "Replace");
    EXPECT_EQ (box.getButtonText (1), "Cancel");

    const auto before = bankText();
    // Answer 0 leaves the bank as it was, so 0 is the refusing answer and 1, used in the other
    // tests, is the agreeing one.
    desktop.answerMessageBox (0);
    EXPECT_EQ (bankText(), before);
    // Even after a cancel, the chosen folder has been saved to disk.
    EXPECT_EQ (storedSettingsFolder(), folder.get().getFullPathName()) << "the folder stays remembered";
}

TEST_F (ExchangeTest, BankImportReplacesEverySlotAndLeavesTheSound)
{
    processor.loadFromSlot (5);
    setPlain (processor, "feedbackA", 0.42f);
    const auto valuesBefore = allValues (processor);
    // The undo stack's size is kept to show that the import adds no undo step.
    const auto undoSteps = processor.undoStack.size();

    // Taken as a host state takes a bank: the first slot of each number from 1 to 127,
    // with its parameter state (each parameter once), so that nothing else the file holds
    // travels on into every save. Left out: other elements, a number out of range, a
    // number again, what a slot holds besides, the root's properties. Bypass is not the
    // bank's to bring.
    const auto file = folder.getFile ("bank.xml");
    file.replaceWithText ("<PresetBank currentSlot=\"9\">"
                          "<Slot index=\"3\" name=\"Three\" colour=\"red\"><PulsotropeParams junk=\"1\"><PARAM id=\"bypass\" value=\"1\"/>"
                          "<PARAM id=\"feedbackA\" value=\"0.3\"/><Junk><PARAM id=\"feedbackB\" value=\"1\"/></Junk>"
                          "<PARAM id=\"feedbackA\" value=\"0.1\"/></PulsotropeParams><Junk/></Slot>"
                          "<Other index=\"4\"/>"
                          "<Slot index=\"200\" name=\"Far\"><PulsotropeParams/></Slot>"
                          "<Slot index=\"3\" name=\"Three again\"><PulsotropeParams/></Slot>"
                          "<Slot index=\"8\" name=\"Odd\"><Something/></Slot>"
                          "</PresetBank>");

    // Traced through the file: the first Slot 3 is kept as "Three", without its colour or its
    // Junk. Its parameters lose bypass and the Junk element, and feedbackA ends as one entry with
    // value 0.1. Other, index 200 and the second index 3 are dropped. Slot 8 stays but loses its
    // Something child.
    chooseThrough (TopPanel::bankImport, file);
    desktop.answerMessageBox (1);
    EXPECT_TRUE (desktop.idle());

    {
        // The test holds the bank's lock while reading the processor's bank directly.
        const juce::ScopedLock lock (processor.presetBankLock);
        // Only slots 3 and 8 survive, in that order.
        ASSERT_EQ (processor.presetBank.getNumChildren(), 2);
        const auto three = processor.presetBank.getChild (0);
        EXPECT_EQ (three.getProperty ("name").toString(), "Three");
        EXPECT_FALSE (three.hasProperty ("colour"));
        ASSERT_EQ (three.getNumChildren(), 1);
        EXPECT_EQ (three.getChild (0).toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
                   "<PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.1\"/></PulsotropeParams>")
            << "no bypass, one feedback";
        EXPECT_EQ (processor.presetBank.getChild (1).getProperty ("name").toString(), "Odd");
        EXPECT_EQ (processor.presetBank.getChild (1).getNumChildren(), 0);
        // currentSlot reads 0 afterwards, not the file's 9.
        EXPECT_EQ ((int) processor.presetBank.getProperty ("currentSlot"), 0);
    }

    // The live parameters and the undo history are untouched; only the bank changes.
    EXPECT_EQ (allValues (processor), valuesBefore);
    EXPECT_EQ (processor.undoStack.size(), undoSteps);

    // settle runs before the selector's items are read, so they reflect the new bank.
    settle();
    // Each item shows a three-digit slot number, two spaces and the name. Slot 5, which the file
    // does not hold, reads "(empty)".
    EXPECT_EQ (selector().getItemText (3), "003  Three");
    EXPECT_EQ (selector().getItemText (5), "005  (empty)");
    EXPECT_EQ (selector().getItemText (8), "008  Odd");
    // "* " marks a sound that differs from the slot it names. With the bank's current slot now 0,
    // slot 0's name is the one shown.
    EXPECT_EQ (selector().getText(), "* 000  Sane Default (play with the fractions)") << "the sound is still the modified one";
}

TEST_F (ExchangeTest, RefusedBankFilesChangeNothing)
{
    const auto pipe = makePipe ("pipe.xml");
    // The file starts with a bank root, so its size alone should get it refused.
    const auto large = makeLargeFile ("large.xml", "<PresetBank>");

    // Refused: missing, a folder, a pipe, too large, a single preset, cut-off XML, a DOCTYPE, and
    // a root holding elements nested 100 deep.
    const juce::File refused[] = {
        folder.getFile ("missing.xml"),
        folder.get(),
        pipe,
        large,
        write ("slot.xml", presetDocument),
        write ("broken.xml", "<PresetBank><Slot"),
        write ("doctype.xml", "<!DOCTYPE PresetBank [<!ENTITY a \"b\">]><PresetBank/>"),
        write ("deep.xml", "<PresetBank>" + juce::String::repeatedString ("<a>", 100) + juce::String::repeatedString ("</a>", 100) + "</PresetBank>"),
    };

    const auto before = bankText();

    for (const auto& file : refused)
    {
        chooseThrough (TopPanel::bankImport, file);
        // Answer 1 agrees to replace, so the file is read and must be refused.
        desktop.answerMessageBox (1);
        expectOnlyFailure ("Import bank", "File is not a valid Pulsotrope preset bank.");
        EXPECT_EQ (bankText(), before) << file.getFileName();
    }
}

TEST_F (ExchangeTest, BankExportWritesSlotsOneTo127OnceEach)
{
    {
        const juce::ScopedLock lock (processor.presetBankLock);
        // All slots are removed under the bank's lock so that the first export writes an empty
        // bank.
        processor.presetBank.removeAllChildren (nullptr);
    }

    const auto empty = folder.getFile ("empty.xml");
    chooseThrough (TopPanel::bankExport, empty);
    EXPECT_TRUE (desktop.idle());
    const auto emptyXml = juce::parseXML (empty);
    ASSERT_NE (emptyXml, nullptr);
    EXPECT_EQ (emptyXml->getTagName(), "PresetBank");
    EXPECT_EQ (emptyXml->getNumChildElements(), 0);
    EXPECT_EQ (emptyXml->getNumAttributes(), 0);
    // Even an empty bank is written with the XML declaration.
    EXPECT_TRUE (empty.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    {
        const juce::ScopedLock lock (processor.presetBankLock);
        processor.presetBank.setProperty ("currentSlot", 4, nullptr);

        // Slots 9, 0, 128, 2 and 9 again, in that order. Only numbers 1 to 127 count, and a
        // repeated number keeps its first entry, so the export holds slot 2 and then slot 9 named
        // "nine", sorted by number. currentSlot 4 is set but not written.
        for (const auto& [index, name] : { std::pair<int, const char*> { 9, "nine" }, { 0, "zero" }, { 128, "far" },
                                           { 2, "two" }, { 9, "nine again" } })
        {
            juce::ValueTree slot ("Slot");
            slot.setProperty ("index", index, nullptr).setProperty ("name", name, nullptr);
            slot.appendChild (juce::ValueTree ("PulsotropeParams"), nullptr);
            processor.presetBank.appendChild (slot, nullptr);
        }
    }

    const auto file = folder.getFile ("some.xml");
    chooseThrough (TopPanel::bankExport, file);
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0) << "no current slot";
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("name"), "two");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("name"), "nine");
}

TEST_F (ExchangeTest, AnImportedBankExportsAgainByteForByte)
{
    const auto first = folder.getFile ("first.xml");
    chooseThrough (TopPanel::bankExport, first);

    // Slot 60 becomes used and slot 5 is renamed, so importing the first export must undo both
    // changes.
    processor.saveToSlot (60);
    processor.renameSlot (5, "changed");
    chooseThrough (TopPanel::bankImport, first);
    desktop.answerMessageBox (1);
    EXPECT_EQ (processor.getSlotName (5), "FAFO: run away!");
    EXPECT_FALSE (processor.isSlotUsed (60));

    const auto second = folder.getFile ("second.xml");
    chooseThrough (TopPanel::bankExport, second);

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    // More than 100000 bytes shows that the full bank went out, not an empty one.
    EXPECT_GT (a.getSize(), 100000u);
    // Byte equality means nothing is added, dropped or reordered on the way through the import.
    EXPECT_TRUE (a == b);
}

TEST_F (ExchangeTest, ABankExportTheDiskTakesOnlyInPartKeepsTheEarlierFile)
{
    const auto file = folder.getFile ("bank.xml");
    // A first, complete export whose text must survive the failed one.
    chooseThrough (TopPanel::bankExport, file);
    const auto earlier = file.loadFileAsString();

    processor.renameSlot (5, "changed");

    {
        // The export runs while the FileSizeLimit object is alive; the object is gone before the
        // failure box is checked.
        const FileSizeLimit nearlyFullDisk (4096);
        chooseThrough (TopPanel::bankExport, file);
    }

    expectOnlyFailure ("Export bank", "Export failed.");
    // The earlier file stays whole; the partial write does not replace it.
    EXPECT_EQ (file.loadFileAsString(), earlier);
}

TEST_F (ExchangeTest, TheSettingsFileIsNeverLeftCutShort)
{
    // "long-folder-name-" has 17 characters, so the folder's name has 17 × 12 = 204, and storing
    // that path makes the settings file longer than before.
    const auto deepFolder = folder.getFile (juce::String::repeatedString ("long-folder-name-", 12));
    ASSERT_TRUE (deepFolder.createDirectory());

    chooseThrough (TopPanel::bankExport, folder.getFile ("a.xml"));
    const auto settings = getAppPrefs()->getFile();
    const auto earlier = settings.loadFileAsString();
    ASSERT_TRUE (earlier.contains (folder.get().getFullPathName()));

    {
        // The limit is the earlier settings size plus 100 bytes, which is less than the new path
        // adds.
        const FileSizeLimit nearlyFullDisk ((rlim_t) earlier.getNumBytesAsUTF8() + 100);
        chooseThrough (TopPanel::bankExport, deepFolder.getChildFile ("b.xml"));
        EXPECT_EQ (topPanel->getLastChooserDir(), deepFolder) << "kept in memory";
        // Nothing is left pending for a later save either.
        EXPECT_FALSE (getAppPrefs()->needsToBeSaved()) << "JUCE's own delayed save must not write it";
    }

    EXPECT_EQ (settings.loadFileAsString(), earlier);
    // Afterwards the settings folder holds only the settings file.
    EXPECT_EQ (settings.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file left";

    // The next save that succeeds takes it.
    chooseThrough (TopPanel::bankExport, deepFolder.getChildFile ("c.xml"));
    // Without the limit, the deep folder reaches the file on disk.
    EXPECT_EQ (storedSettingsFolder(), deepFolder.getFullPathName());
}

TEST_F (ExchangeTest, MalformedTextIsRefusedWithTheMessageOfItsPathAndChangesNothing)
{
    processor.loadFromSlot (60);
    const auto bankBefore = bankText();
    const auto valuesBefore = allValues (processor);

    // Writes raw bytes, unlike write(), which takes a juce::String, so malformed encodings reach
    // the file exactly as given.
    const auto writeBytes = [this] (const juce::String& name, const std::string& bytes)
    {
        const auto file = folder.getFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    };

    // A preset file whose name's reference ends in an overlong ';', and one in Latin-1.
    for (const auto& file : { writeBytes ("overlong.ptrope.xml", malformed::presetWithOverlongReferenceEnd),
                              writeBytes ("latin1.ptrope.xml", "<Slot name=\"Caf\xE9\"><PulsotropeParams/></Slot>") })
    {
        // Each import runs within a HangWatchdog scope labelled with the file's name.
        const HangWatchdog watchdog ("importing " + file.getFileName().toStdString());
        chooseThrough (TopPanel::presetImport, file);
        // Accepts the proposed slot 60, which is empty, so the file is read at once.
        desktop.answerDialog (1);
        expectOnlyFailure ("Import preset", "Could not import preset.");
    }

    // Clipboard text as JUCE's X11 clipboard hands it over, its bytes unchecked.
    const auto unchecked = [] (const std::string& bytes) { return juce::String::fromUTF8 (bytes.data(), (int) bytes.size()); };

    {
        const HangWatchdog watchdog ("pasting");
        // This text looks enough like a preset to get the slot dialog before it fails.
        desktop.clipboard = unchecked (malformed::clipboardWithLoneLeadByte);
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
        desktop.answerDialog (1);
        expectOnlyFailure ("Paste", "Could not import the preset.");

        // This text fails at once, without the dialog.
        desktop.clipboard = unchecked ("no preset \xC0\xBC here \xE2\x82");
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
        expectOnlyFailure ("Paste", "Clipboard does not contain a Pulsotrope preset.");
    }

    // A bank one of whose names holds a surrogate.
    {
        const HangWatchdog watchdog ("importing a bank");
        // Agreeing (answer 1) makes the import read the file and refuse it.
        chooseThrough (TopPanel::bankImport, writeBytes ("surrogate.xml", "<PresetBank><Slot index=\"3\" name=\"\xED\xA0\x80\"><PulsotropeParams/></Slot></PresetBank>"));
        desktop.answerMessageBox (1);
        expectOnlyFailure ("Import bank", "File is not a valid Pulsotrope preset bank.");
    }

    // None of the refused inputs changed the bank or the sound.
    EXPECT_EQ (bankText(), bankBefore);
    EXPECT_EQ (allValues (processor), valuesBefore);

    // And the plug-in goes on working: a real preset still pastes.
    desktop.clipboard = presetDocument;
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    desktop.answerDialog (1);
    EXPECT_TRUE (desktop.idle());
    EXPECT_EQ (processor.getSlotName (60), "From a file");
}

TEST_F (ExchangeTest, EveryCharacterANameOrIdentifierHoldsReadsBackThroughEveryPath)
{
    // JUCE's writer writes every character but letters, digits and some punctuation as a
    // reference ("&#9;", "&#128512;"), control characters too, which XML 1.0 forbids: the
    // reader takes them all back.
    juce::String controls;

    // Code points 1 to 31; 0 is left out, and 0x7f is appended in the names below.
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controls += juce::String::charToString (c);

    const juce::String names[] = {
        "tab\there",
        "new\nline, return\r, both\r\n",
        controls + juce::String::charToString (0x7f),
        utf8 ("C1 \xc2\x80\xc2\x9f, Latin \xc3\xa9\xc3\xbc\xc3\x9f, replacement \xef\xbf\xbd, noncharacters \xef\xbf\xbe\xef\xbf\xbf"),
        utf8 ("beyond the BMP \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"),
        "& < > \" ' ` ^ ~ \\",
        "&amp; &#38; &lt; ]]> <!-- --> <?x?>",
        "  leading and trailing  ",
    };

    // Returns, as text, the value of the parameter with the given id in the slot's first child.
    const auto foreignParamOf = [] (const juce::ValueTree& slot, const juce::String& id)
    {
        return findParamChild (slot.getChild (0), id).getProperty ("value").toString();
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        // Each name starts from cleared settings, so leftovers from one name do not carry into the
        // next.
        clearSettings();

        processor.loadFromSlot (0);
        // Slot 5 is made from slot 0 and then given the name. Below, its parameter tree also gets
        // a parameter whose identifier is that same name, with the value 0.25.
        processor.saveToSlot (5);
        processor.renameSlot (5, name);

        // A parameter of another version, whose identifier holds the same characters.
        {
            const juce::ScopedLock lock (processor.presetBankLock);
            processor.findSlotChild (5).getChild (0).appendChild (makeParamChild (name, 0.25f), nullptr);
        }

        // Loaded so that the export and the copy below take slot 5.
        processor.loadFromSlot (5);

        const auto expectSlot = [&] (const juce::ValueTree& slot, const char* path)
        {
            ASSERT_TRUE (slot.isValid()) << path;
            EXPECT_EQ (slot.getProperty ("name").toString(), name) << path;
            EXPECT_EQ (foreignParamOf (slot, name), "0.25") << path;
        };

        // A host state.
        {
            // A fresh processor restored from this one's host state must show the same slot 5.
            PulsotropeProcessor restored;
            restore (restored, stateOf (processor));
            expectSlot (restored.findSlotChild (5), "host state");
        }

        // An exported file, imported into slot 9.
        const auto presetFile = folder.getFile ("exported.ptrope.xml");
        chooseThrough (TopPanel::presetExport, presetFile);
        chooseThrough (TopPanel::presetImport, presetFile);
        desktop.answerDialog (1, { { "slot", "9" } });

        // Slot 9 may already be in use, so an overwrite question is answered if one came.
        if (! desktop.messageBoxes.empty())
            desktop.answerMessageBox (1);

        EXPECT_TRUE (desktop.idle());
        expectSlot (processor.findSlotChild (9), "file");

        // The clipboard, pasted into slot 10.
        processor.loadFromSlot (5);
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetCopy);
        // The paste reads what the copy just put on the clipboard.
        topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
        desktop.answerDialog (1, { { "slot", "10" } });

        if (! desktop.messageBoxes.empty())
            desktop.answerMessageBox (1);

        EXPECT_TRUE (desktop.idle());
        expectSlot (processor.findSlotChild (10), "clipboard");

        // A bank, exported and imported again.
        const auto bankFile = folder.getFile ("bank.xml");
        chooseThrough (TopPanel::bankExport, bankFile);
        // Importing the bank replaces every slot, so slot 5 must come back exactly as it was
        // exported.
        chooseThrough (TopPanel::bankImport, bankFile);
        desktop.answerMessageBox (1);
        EXPECT_TRUE (desktop.idle());
        expectSlot (processor.findSlotChild (5), "bank");
    }
}
