#pragma once

#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/TextButtons.h"
#include "ui/editor/BooksIconButton.h"
#include "ui/editor/PresetDialogs.h"
#include "ui/editor/TopPanelDesktop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class PulsotropeProcessor;

namespace HelpLinks
{
struct Link;
}

/** The strip across the top of the editor: the slot selector with its modified marker,
    previous and next slot, the preset menu, undo and redo, the tooltips switch, the help
    menu and the power button that drives the host bypass.

    It works on the processor directly: its slot operations, undo history and modified
    test, the "bypass" parameter and its change messages, and the settings file for the
    folder the file choosers start in. The preset menu with its dialogs, the exchange of
    presets, banks and clipboard text, and the help menu are operations of this class
    too. Everything runs on the message thread and nothing waits for the user: every
    menu, dialog and chooser answers later, and an answer that arrives once the top bar
    is gone does nothing.
*/
class TopPanel : public juce::Component,
                 public juce::ChangeListener,
                 public juce::Timer
{
public:
    explicit TopPanel (PulsotropeProcessor&);
    ~TopPanel() override;

    /** Rebuilds the selector, its modified marker and the undo and redo buttons. */
    void refresh();

    /** Called with the tooltips switch's new state (true = tooltips on). */
    std::function<void (bool)> onTooltipsToggled;
    /** Called at the end of "Refresh controls". */
    std::function<void()> onRefreshControls;
    /** Called by "Preferences" with the help button's bounds on the screen. */
    std::function<void (juce::Rectangle<int>)> onShowPreferences;
    /** Called after the top bar loaded a slot from the previous and next buttons, the
        selector or the modified guard. */
    std::function<void()> onSlotLoaded;

    /** The file choosers, clipboard, message boxes, dialogs and browser the top bar uses. */
    TopPanelDesktop desktop;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Shows the modified marker when the modified state changed since it last looked. */
    void timerCallback() override;

    static constexpr int modifiedCheckIntervalMs = 250;

    //==============================================================================
    // Preset management: the menu behind the books button and its dialogs.
    enum PresetMenuId
    {
        presetSave = 1,
        presetSaveAs = 2,
        presetRename = 3,
        presetImport = 4,
        presetExport = 5,
        presetCopy = 6,
        presetPaste = 7,
        bankImport = 8,
        bankExport = 9
    };

    juce::PopupMenu createPresetMgmtMenu() const;
    void showPresetMgmtMenu();
    void handlePresetMgmtMenuResult (int menuId);

    void onSaveClicked();
    void onSaveAsClicked();
    void onRenameClicked();

    /** Asks what to do with the modified preset before slot `targetSlot` is loaded. */
    void showModifiedGuard (int targetSlot);

    /** Asks for a slot (and before writing over a stored one), then runs `action` with it. */
    void promptDestinationSlot (const juce::String& title, std::function<void (int)> action);

    //==============================================================================
    // Exchange of presets, banks and clipboard text.
    void onImportClicked();
    void onExportClicked();
    void onPasteClicked();
    void onImportBankClicked();
    void onExportBankClicked();

    /** The file name an export of a slot named `slotName` proposes: a visible name of a
        file in the chooser's folder ("preset.ptrope.xml" when the name has nothing to show). */
    static juce::String defaultPresetFileName (const juce::String& slotName);

    /** The folder the file choosers start in: the one last chosen while it exists, else
        the documents folder, or the home folder when there is none. */
    juce::File getLastChooserDir() const { return lastChooserDir; }

    //==============================================================================
    // The help menu behind the hamburger button.
    enum HelpMenuId
    {
        helpAbout = 8,
        helpRefreshControls = 9,
        helpPreferences = 10
    };

    juce::PopupMenu createHamburgerMenu() const;
    void showHamburgerMenu();
    void handleHamburgerMenuResult (int menuId);

private:
    void styleToggleButton (juce::TextButton&, const juce::String& text);
    juce::String slotItemText (int slot) const;
    void showModifiedState (bool modified);
    void stepSlot (int direction);
    void slotChosen();
    void loadSlotAndTellOwner (int slot);
    void writeBypassFromPowerButton();
    void followBypass();

    std::optional<int> lowestEmptySlot() const;
    void saveAsSlot (int slot, const juce::String& name);
    void confirmOverwrite (int slot, std::function<void()> onOverwrite);
    void showFailure (PresetDialogs::Failure);

    void copyCurrentSlot();
    void importIntoChosenSlot (const juce::String& title, PresetDialogs::Failure, std::function<bool (int)> importInto);
    void chooseFileThen (TopPanelDesktop::FileRequest, std::function<void (const juce::File&)> action);
    void rememberChooserFolder (const juce::File& chosen);
    void launchFileChooser (const TopPanelDesktop::FileRequest&, TopPanelDesktop::FileCallback);
    void replaceBankFromFile (const juce::File&);
    void exportBankToFile (const juce::File&);

    void openHelpSection (const HelpLinks::Link&);
    void refreshControls();
    void showMenu (juce::PopupMenu, juce::Component& target, void (TopPanel::*handleResult) (int));

    /** Wraps a continuation so that it runs only while the top bar exists. */
    template <typename Function>
    auto whileAlive (Function function)
    {
        return [safe = juce::Component::SafePointer<TopPanel> (this), function] (auto&&... args)
        {
            if (safe != nullptr)
                function (std::forward<decltype (args)> (args)...);
        };
    }

    PulsotropeProcessor& processor;

    juce::TextButton prevButton, nextButton;
    UnifontTextButton hamburgerButton;
    BooksIconButton presetButton;
    juce::TextButton tooltipsButton;
    UnifontTextButton undoButton, redoButton;
    UnifontTextButton powerButton;
    juce::ComboBox slotBox;

    bool lastModified = false;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File lastChooserDir;

    // Last, so it stops before anything it updates goes.
    std::unique_ptr<ParameterWatcher> bypassWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopPanel)
};
