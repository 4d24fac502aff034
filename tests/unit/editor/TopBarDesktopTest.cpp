// The top bar on a real (private, virtual) display: a real menu, real dialogs and message
// boxes, the system clipboard and the preferences window. Everything else the top bar
// does is tested without a display (TopBarTest).

#include "tests/helpers/ProcessorState.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tests/unit/editor/TopBarFixture.h"

#include "processor/state/OutsideText.h"

#include "ui/editor/OptionsPanel.h"
#include "ui/editor/PrefsWindow.h"
#include "ui/editor/PresetDialogs.h"

#include <cstdlib>

namespace
{
using namespace pulsotrope::testing;

/** The private X server and, before JUCE opens a window on it, an X error handler that
    records errors instead of exiting (X11TestWindow installs it). Both stay until the
    process ends, after JUCE has closed its connection. */
struct PrivateDisplay
{
    // Only when the X server started does DISPLAY point at it. The setenv overwrites any inherited
    // value so JUCE opens its display there, and the small test window installs the error handler.
    PrivateDisplay()
    {
        if (xvfb.isRunning())
        {
            ::setenv ("DISPLAY", xvfb.getName().c_str(), 1);
            errors = std::make_unique<X11TestWindow> (xvfb.getName(), 16, 16, 0);
        }
    }

    /** The errors that matter: all but the BadAtoms a bare X server answers JUCE's window set-up with. */
    std::string realErrors() const
    {
        // Each remaining error is one described line, so an empty string means none.
        std::string text;

        for (const auto& error : errors->getErrors())
            if (! error.isMissingWindowManagerAtom())
                text += error.describe() + "\n";

        return text;
    }

    XvfbDisplay xvfb;
    std::unique_ptr<X11TestWindow> errors;
};

// Built on the first call and kept until the process exits, so every test shares one X server and
// one error record.
PrivateDisplay& display()
{
    static PrivateDisplay privateDisplay;
    return privateDisplay;
}

juce::Component* frontModal()
{
    // JUCE counts modal components from the front, so index 0 is the one the user would be
    // answering.
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

/** Serves the message loop until a modal component other than `previous` is up. */
juce::Component* waitForModal (juce::Component* previous = nullptr)
{
    // Pumps the message loop in 10 ms slices for up to 5 seconds and returns nullptr on timeout,
    // which the callers' ASSERT_NE then reports. Passing the menu as `previous` skips it while it
    // is still closing.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

    while (juce::Time::getMillisecondCounter() < giveUp)
    {
        if (auto* modal = frontModal(); modal != nullptr && modal != previous)
            return modal;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return nullptr;
}

void waitUntilNoModal()
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

    // Gives up after 5 seconds, then drains what is left so that callbacks posted when the last
    // modal closed have run before the test checks their effects.
    while (frontModal() != nullptr && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    runMessageLoop();
}

juce::TextButton* findButton (juce::Component& window, const juce::String& text)
{
    // Looks only at direct children and returns the first text button whose text matches exactly,
    // or nullptr.
    for (auto* child : window.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
            return b;

    return nullptr;
}

/** A window standing in for the editor, with the top bar in it as the editor places it. */
class TopBarDesktopTest : public ::testing::Test
{
protected:
    // Before any fixture is built: installing the look-and-feel makes JUCE open its display.
    static void SetUpTestSuite() { display(); }

    void SetUp() override
    {
        // Without the private display no window can open, so the test stops here with the server's
        // own error text.
        ASSERT_TRUE (display().xvfb.isRunning()) << display().xvfb.getError();
        // Called at both ends of every test, so no test starts from settings another test left
        // behind.
        clearSettings();

        editor.setBounds (100, 80, 1340, 875);
        editor.addToDesktop (0);
        editor.setVisible (true);
        topPanel = std::make_unique<TopPanel> (processor);
        topPanel->setBounds (50, 50, 1240, 38);
        editor.addAndMakeVisible (*topPanel);
        runMessageLoop();
    }

    void TearDown() override
    {
        // Every modal still up is dismissed with result 0, front one first, waiting for each to
        // close. This happens before the top bar is destroyed, so no dialog outlives the panel it
        // reports to.
        while (auto* modal = frontModal())
        {
            modal->exitModalState (0);
            waitUntilNoModal();
        }

        topPanel.reset();
        editor.removeFromDesktop();
        runMessageLoop();
        // X errors from the whole test, window removal included, are checked only after the loop
        // has drained.
        EXPECT_EQ (display().realErrors(), "");
        clearSettings();
    }

    // Declared first, so the look-and-feel is built before the processor and components and
    // destroyed after them.
    ScopedPulsotLookAndFeel lookAndFeel;
    PulsotropeProcessor processor;
    juce::Component editor;
    std::unique_ptr<TopPanel> topPanel;
};
} // namespace

TEST_F (TopBarDesktopTest, ARealMenuOpensARealDialogThatSaves)
{
    setPlain (processor, "feedbackA", 0.42f);
    topPanel->showPresetMgmtMenu();
    auto* menu = waitForModal();
    ASSERT_NE (menu, nullptr) << "the menu is up";

    // On slot 0 "Save" is disabled: the first item the keyboard reaches is "Save As...".
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The menu takes keys as a user's would; Return chooses the highlighted item, and the menu
    // closes.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // The menu can still be in front for a moment, so the wait skips it and takes the next modal.
    auto* dialog = dynamic_cast<juce::AlertWindow*> (waitForModal (menu));
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset as...");
    EXPECT_EQ (dialog->getTextEditorContents ("slot"), "50");
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Slot 50");
    EXPECT_TRUE (dialog->isShowing());

    // The name field takes the keyboard a moment after the dialog opened.
    const auto giveUp = juce::Time::getMillisecondCounter() + 2000;

    // Polls for up to 2 seconds in 10 ms slices, since focus arrives through the message loop.
    while (! dialog->getTextEditor ("name")->hasKeyboardFocus (true) && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (true));

    dialog->getTextEditor ("slot")->setText ("60");
    // The spaces around the name must not reach the slot, which is stored as "Mine".
    dialog->getTextEditor ("name")->setText ("  Mine  ");
    auto* save = findButton (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    waitUntilNoModal();

    EXPECT_EQ (processor.getSlotName (60), "Mine");
    EXPECT_EQ (processor.getCurrentSlot(), 60);
    EXPECT_FALSE (processor.isPresetModified());

    // A real confirmation before "Save" writes over it.
    setPlain (processor, "feedbackA", 0.5f);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave);
    auto* confirmation = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (confirmation, nullptr);
    EXPECT_EQ (confirmation->getName(), "Overwrite preset slot?");
    EXPECT_EQ (confirmation->getNumButtons(), 2);
    ASSERT_NE (findButton (*confirmation, "Cancel"), nullptr);
    findButton (*confirmation, "Overwrite")->triggerClick();
    waitUntilNoModal();
    EXPECT_FALSE (processor.isPresetModified());

    // Escape answers 0: the rename does nothing.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
    auto* rename = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (rename, nullptr);
    rename->getTextEditor ("name")->setText ("Other");
    // The call goes through the Component base, where keyPressed is public, and still reaches the
    // window's own override by virtual dispatch.
    static_cast<juce::Component*> (rename)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    waitUntilNoModal();
    // Answer 0 leaves slot 60 with the name saved above, although the field had been changed.
    EXPECT_EQ (processor.getSlotName (60), "Mine");
}

TEST_F (TopBarDesktopTest, EveryDialogBecomesTheWindowItDescribes)
{
    const TopPanelDialog dialogs[] = {
        PresetDialogs::saveAs (12),
        PresetDialogs::rename (5, "Pad"),
        PresetDialogs::modifiedGuard (false),
        PresetDialogs::destinationSlot ("Import preset into slot...", 3),
    };

    for (const auto& description : dialogs)
    {
        SCOPED_TRACE (description.title);
        // Each description must turn into a window matching it field for field. Each button must
        // have the same text, enabled state and command ID equal to its result, and must be
        // registered for its shortcut when it has one.
        const auto window = description.createWindow();
        EXPECT_EQ (window->getName(), description.title);
        ASSERT_EQ (window->getNumButtons(), (int) description.buttons.size());

        for (const auto& button : description.buttons)
        {
            auto* b = findButton (*window, button.text);
            ASSERT_NE (b, nullptr) << button.text;
            EXPECT_EQ (b->isEnabled(), button.enabled) << button.text;
            EXPECT_EQ (b->getCommandID(), button.result) << button.text;

            if (button.shortcut.isValid())
            {
                EXPECT_TRUE (b->isRegisteredForShortcut (button.shortcut)) << button.text;
            }
        }

        for (const auto& field : description.fields)
            EXPECT_EQ (window->getTextEditorContents (field.name), field.text) << field.name;
    }

    // Closed with the top bar gone: the answer does nothing.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs);
    auto* saveAs = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (saveAs, nullptr);
    // The dialog stays up while its top bar is destroyed. Comparing the whole bank's XML before
    // and after shows the late answer wrote nothing.
    topPanel.reset();
    const auto before = processor.presetBank.toXmlString();
    findButton (*saveAs, "Save")->triggerClick();
    waitUntilNoModal();
    EXPECT_EQ (processor.presetBank.toXmlString(), before);
}

TEST_F (TopBarDesktopTest, CopyAndPasteThroughTheSystemClipboard)
{
    processor.loadFromSlot (7);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetCopy);
    // Copy puts the current slot's XML text on the real clipboard, exactly as the processor writes
    // it.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), processor.slotToXmlString (7));

    processor.loadFromSlot (61);
    // Pasting proposes the slot now current, 61. OK writes the copied preset there and makes that
    // slot current, so slot 61 takes slot 7's name.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    auto* destination = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (destination, nullptr);
    EXPECT_EQ (destination->getName(), "Paste preset into slot...");
    EXPECT_EQ (destination->getTextEditorContents ("slot"), "61");
    findButton (*destination, "OK")->triggerClick();
    waitUntilNoModal();

    EXPECT_EQ (processor.getSlotName (61), "FAFO: Chimey Natural Doubler");
    EXPECT_EQ (processor.getCurrentSlot(), 61);

    // Plain text: a real message box says so.
    juce::SystemClipboard::copyTextToClipboard ("no preset here");
    // Clipboard text that is no preset opens no slot prompt, only a message box.
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
    auto* message = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (message->getName(), "Paste");
    ASSERT_NE (findButton (*message, "OK"), nullptr);
    findButton (*message, "OK")->triggerClick();
    waitUntilNoModal();
}

TEST_F (TopBarDesktopTest, MalformedClipboardTextPastedIntoANameIsStoredSoThatItReadsBack)
{
    // As JUCE's X11 clipboard hands over another program's bytes: unchecked. Pasted as it
    // is, the name field and the name's trimming would step past the end of the cut-short
    // sequence, and a surrogate written into the state would make the whole state unreadable.
    const std::string bytes ("Hall \xED\xA0\x80 \xC0\xBC live \xE2\x82");
    juce::SystemClipboard::copyTextToClipboard (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));

    processor.loadFromSlot (7);
    topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename);
    auto* rename = dynamic_cast<juce::AlertWindow*> (waitForModal());
    ASSERT_NE (rename, nullptr);
    auto* name = rename->getTextEditor ("name");

    // Pasted once the field has the keyboard, as the user can.
    const auto giveUp = juce::Time::getMillisecondCounter() + 2000;

    // Waits up to 2 seconds for focus, then replaces the whole field with Ctrl+V as a key press,
    // so the paste comes through the text editor from the system clipboard.
    while (! name->hasKeyboardFocus (true) && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    name->selectAll();
    name->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::ctrlModifier, 0));
    // The field's own text must already be well-formed UTF-8 before it is saved.
    EXPECT_TRUE (isWellFormedUtf8 (name->getText().toRawUTF8())) << name->getText();
    findButton (*rename, "OK")->triggerClick();
    waitUntilNoModal();

    const std::string replaced ("\xEF\xBF\xBD");
    // The readable words and spaces come through unchanged, and replacement characters stand where
    // the malformed bytes were.
    EXPECT_EQ (processor.getSlotName (7).toStdString(),
               "Hall " + replaced + replaced + replaced + " " + replaced + replaced + " live " + replaced + replaced);

    // A fresh processor restored from the saved state must read the same name back, which shows
    // the state stayed readable.
    PulsotropeProcessor restored;
    restore (restored, stateOf (processor));
    EXPECT_EQ (restored.getSlotName (7), processor.getSlotName (7));
}

TEST_F (TopBarDesktopTest, PreferencesWindowIsMadeOnceAndKeptWhereTheUserLeftIt)
{
    std::unique_ptr<PrefsWindow> window;
    // The first call creates the window into the caller's pointer. Later calls reuse it.
    PrefsWindow::show (window, editor, processor);
    ASSERT_NE (window, nullptr);
    runMessageLoop();

    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "Preferences");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff121b20));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    // Of the three title-bar buttons, only close is asked for.
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & (juce::ComponentPeer::windowHasCloseButton
                                                       | juce::ComponentPeer::windowHasMinimiseButton
                                                       | juce::ComponentPeer::windowHasMaximiseButton),
               juce::ComponentPeer::windowHasCloseButton);

    auto* content = dynamic_cast<OptionsPanel*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 240);
    EXPECT_EQ (content->getHeight(), 154);
    // Centred on the editor: within 1 px across and within 30 px up and down.
    EXPECT_LE (std::abs (window->getScreenBounds().getCentreX() - editor.getScreenBounds().getCentreX()), 1);
    EXPECT_LE (std::abs (window->getScreenBounds().getCentreY() - editor.getScreenBounds().getCentreY()), 30);

    window->setTopLeftPosition (300, 200);
    const auto* made = window.get();
    const auto bounds = window->getBounds();

    // Closing only hides the window; the same object must come back at the bounds it was moved to.
    // Calling show while it is visible keeps that object too.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (window.get(), made) << "hidden, not destroyed";

    PrefsWindow::show (window, editor, processor);
    EXPECT_EQ (window.get(), made);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds(), bounds) << "where it was left";

    PrefsWindow::show (window, editor, processor);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window.get(), made);

    // Destroyed before TearDown removes the editor it was placed over.
    window.reset();
    runMessageLoop();
}

TEST_F (TopBarDesktopTest, DialogsAndMessageBoxesOpenOverTheEditorWhollyOnItsScreen)
{
    // The usable area of the primary display; dialogs must fit wholly inside it.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Point<int> size (1340, 875);

    // The bank import's chooser answers at once; the bank export's is the real one.
    TempFolder folder;
    // Save requests still reach the real chooser. Any other request is answered at once with a
    // file in the temporary folder, so the import goes straight on to its confirmation.
    const auto realChooser = topPanel->desktop.chooseFile;
    topPanel->desktop.chooseFile = [&folder, realChooser] (const TopPanelDesktop::FileRequest& request, TopPanelDesktop::FileCallback chosen)
    {
        if (request.kind == TopPanelDesktop::FileRequest::Kind::save)
            realChooser (request, std::move (chosen));
        else
            chosen (folder.getFile ("not_a_bank.xml"));
    };

    struct Dialog
    {
        const char* title;
        std::function<void()> open;
    };

    // Each entry is the title the window must carry and the call that opens it from the top bar.
    const Dialog dialogs[] = {
        { "Overwrite preset slot?", [this] { topPanel->handlePresetMgmtMenuResult (TopPanel::presetSave); } },
        { "Save preset as...", [this] { topPanel->handlePresetMgmtMenuResult (TopPanel::presetSaveAs); } },
        { "Rename/Edit preset", [this] { topPanel->handlePresetMgmtMenuResult (TopPanel::presetRename); } },
        { "Preset modified", [this] { topPanel->showModifiedGuard (7); } },
        { "Import preset into slot...", [this] { topPanel->promptDestinationSlot ("Import preset into slot...", [] (int) {}); } },
        { "Replace entire preset bank?", [this] { topPanel->handlePresetMgmtMenuResult (TopPanel::bankImport); } },
        { "Paste", [this]
          {
              juce::SystemClipboard::copyTextToClipboard ("no preset here");
              topPanel->handlePresetMgmtMenuResult (TopPanel::presetPaste);
          } },
        { "About Pulsotrope", [this] { topPanel->handleHamburgerMenuResult (TopPanel::helpAbout); } },
        { "Help", [this]
          {
              topPanel->desktop.helpFolder = juce::File ("/nonexistent/Pulsotrope-help");
              topPanel->handleHamburgerMenuResult (3);
          } },
        // JUCE's own file chooser, where the desktop offers no dialog of its own.
        { "Export preset bank to XML", [this] { topPanel->handlePresetMgmtMenuResult (TopPanel::bankExport); } },
    };

    struct Place
    {
        const char* where;
        juce::Point<int> topLeft;
    };

    // For example, "over the top and left edges" puts the editor 900 px left of and 700 px above
    // the screen's corner, so only its 440 by 175 px bottom-right part is on screen. "In the
    // bottom right corner" makes it fit exactly.
    const Place places[] = {
        { "at the top of the screen", { 100, 0 } },
        { "in the bottom right corner", screen.getBottomRight() - size },
        { "over the right and bottom edges", screen.getBottomRight() - juce::Point<int> (500, 300) },
        { "over the top and left edges", screen.getTopLeft() - juce::Point<int> (900, 700) },
    };

    for (const auto& place : places)
    {
        editor.setTopLeftPosition (place.topLeft);
        runMessageLoop();
        const auto editorBounds = editor.getScreenBounds();
        // The test relies on the editor sitting exactly where it was put, partly off screen
        // included.
        ASSERT_EQ (editorBounds.getTopLeft(), place.topLeft);
        // Dialogs must overlap this visible part of the editor, not the part that is off screen.
        const auto editorOnScreen = editorBounds.getIntersection (screen);

        for (const auto& dialog : dialogs)
        {
            SCOPED_TRACE (juce::String (dialog.title) + ", editor " + place.where);

            // A desktop's own chooser is the desktop's to place.
            if (juce::String (dialog.title).startsWith ("Export preset bank") && juce::FileChooser::isPlatformDialogAvailable())
                continue;

            // Every dialog opens with slot 5 loaded, so one dialog's outcome does not change what
            // the next shows.
            processor.loadFromSlot (5);
            dialog.open();

            auto* window = waitForModal();
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), dialog.title);

            // Where it stays once it has settled on the desktop.
            runMessageLoopFor (100);
            const auto bounds = window->getScreenBounds();
            const auto text = bounds.toString().toStdString();

            EXPECT_TRUE (screen.contains (bounds)) << text << " off the screen " << screen.toString();
            EXPECT_TRUE (editorOnScreen.intersects (bounds)) << text << " not over the editor " << editorBounds.toString();

            // A wholly visible editor gets the dialog centred within 1 px both ways.
            if (screen.contains (editorBounds))
            {
                EXPECT_LE (std::abs (bounds.getCentreX() - editorBounds.getCentreX()), 1) << text;
                EXPECT_LE (std::abs (bounds.getCentreY() - editorBounds.getCentreY()), 1) << text;
            }
            else
            {
                // Pushed onto the screen only as far as it has to be.
                const auto nearestEdgeX = editorBounds.getX() < screen.getX() ? bounds.getX() == screen.getX() : bounds.getRight() == screen.getRight();
                // On each axis, the dialog sits against the screen edge on the side where the
                // editor overflows. For example, with the editor above and left of the screen, the
                // dialog's left and top equal the screen's.
                const auto nearestEdgeY = editorBounds.getY() < screen.getY() ? bounds.getY() == screen.getY() : bounds.getBottom() == screen.getBottom();
                EXPECT_TRUE (nearestEdgeX && nearestEdgeY) << text;
            }

            // Each dialog is closed, and the wait lasts until no modal remains, before the next
            // one opens.
            window->exitModalState (0);
            waitUntilNoModal();
        }
    }
}
