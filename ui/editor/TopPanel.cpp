// The top bar itself: its buttons, the slot selector with the modified marker, the power
// button and the file choosers its exchange actions share.

#include "ui/editor/TopPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "processor/state/AppPrefs.h"
#include "ui/editor/DialogPlacement.h"

namespace
{
const juce::Colour barColour (0xff0c1318);
const juce::Colour selectorBackground (0xff121b20);
const juce::Colour selectorText (0xffc8d8d0);

constexpr int buttonSize = 28;

// Reads the byte string as UTF-8, so that non-ASCII button labels are not interpreted in another
// encoding.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

TopPanel::TopPanel (PulsotropeProcessor& processorIn) : processor (processorIn)
{
    // Takes the system's desktop services, then routes their file requests through this panel's
    // own chooser.
    desktop = TopPanelDesktop::system (*this);
    desktop.chooseFile = [this] (const TopPanelDesktop::FileRequest& request, TopPanelDesktop::FileCallback onChosen)
    {
        launchFileChooser (request, std::move (onChosen));
    };

    styleToggleButton (prevButton, "<");
    styleToggleButton (nextButton, ">");
    styleToggleButton (hamburgerButton, utf8 ("\xe2\x98\xb0"));
    styleToggleButton (presetButton, utf8 ("\xf0\x9f\x93\x9a"));
    styleToggleButton (undoButton, utf8 ("\xe2\x86\xa9"));
    styleToggleButton (redoButton, utf8 ("\xe2\x86\xaa"));
    styleToggleButton (powerButton, utf8 ("\xe2\x8f\xbb"));
    styleToggleButton (tooltipsButton, "?");

    presetButton.setTooltip ("preset management");
    presetButton.onClick = [this] { showPresetMgmtMenu(); };
    undoButton.setTooltip ("Undo, CTRL-Z");
    undoButton.onClick = [this] { processor.undo(); };
    redoButton.setTooltip ("Redo, CTRL-Y");
    redoButton.onClick = [this] { processor.redo(); };

    powerButton.setClickingTogglesState (true);
    powerButton.setTooltip (utf8 ("power \xe2\x80\x94 lit means the plugin is engaged; unlit is a true bypass."));
    // Shows the current bypass before onClick is installed. Because the toggle is silent, this
    // initial display writes nothing back.
    followBypass();
    powerButton.onClick = [this] { writeBypassFromPowerButton(); };

    // The host may change "bypass" on its audio thread: the watcher only raises a flag
    // there and updates the button on the message thread.
    bypassWatcher = std::make_unique<ParameterWatcher> (processor.apvts, juce::StringArray { PulsotropeProcessor::PID_BYPASS },
                                                        [this] (ParameterWatcher::Changes) { followBypass(); });

    tooltipsButton.setClickingTogglesState (true);
    // Tooltips start on. The owner is told only on later clicks.
    tooltipsButton.setToggleState (true, juce::dontSendNotification);
    tooltipsButton.setTooltip ("tooltips on/off.");
    tooltipsButton.onClick = [this]
    {
        if (onTooltipsToggled)
            onTooltipsToggled (tooltipsButton.getToggleState());
    };

    prevButton.onClick = [this] { stepSlot (-1); };
    nextButton.onClick = [this] { stepSlot (1); };
    hamburgerButton.onClick = [this] { showHamburgerMenu(); };

    slotBox.setColour (juce::ComboBox::backgroundColourId, selectorBackground);
    slotBox.setColour (juce::ComboBox::textColourId, selectorText);
    slotBox.setColour (juce::ComboBox::outlineColourId, selectorBackground.brighter (0.1f));
    slotBox.setColour (juce::ComboBox::arrowColourId, selectorText);
    slotBox.onChange = [this] { slotChosen(); };
    addAndMakeVisible (slotBox);

    // Every change broadcast by the processor rebuilds the selector and the undo/redo states via
    // refresh().
    processor.addChangeListener (this);

    // Falls back from the documents folder to the home folder, and a stored folder wins only if it
    // is absolute and still exists.
    lastChooserDir = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (! lastChooserDir.isDirectory())
        lastChooserDir = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    const auto storedFolder = getAppPrefs()->getValue (AppPrefKeys::lastFileChooserDir);

    if (juce::File::isAbsolutePath (storedFolder) && juce::File (storedFolder).isDirectory())
        lastChooserDir = juce::File (storedFolder);

    // The modified state is polled rather than broadcast, and timerCallback redraws only when it
    // flips.
    startTimer (modifiedCheckIntervalMs);
    refresh();
}

TopPanel::~TopPanel()
{
    // Stops the timer and the bypass watcher and unregisters from the processor first, so none of
    // them can call back into a panel being destroyed.
    stopTimer();
    bypassWatcher.reset();
    processor.removeChangeListener (this);
}

void TopPanel::styleToggleButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    applyLinkButtonStyle (button);
    addAndMakeVisible (button);
}

//==============================================================================
juce::String TopPanel::slotItemText (int slot) const
{
    // Slot 7 becomes "007  " followed by its name. Slot 0 is never shown as "(empty)".
    auto text = juce::String (slot).paddedLeft ('0', 3) + "  ";

    if (slot != 0 && ! processor.findSlotChild (slot).isValid())
        return text + "(empty)";

    const auto name = processor.getSlotName (slot);
    return text + (name.isEmpty() ? juce::String ("(unnamed)") : name);
}

void TopPanel::refresh()
{
    // Item IDs are the slot plus one, because a ComboBox treats ID 0 as nothing selected.
    slotBox.clear (juce::dontSendNotification);

    for (int slot = 0; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
        slotBox.addItem (slotItemText (slot), slot + 1);

    const auto canUndo = ! processor.undoStack.empty();
    const auto canRedo = ! processor.redoStack.empty();
    undoButton.setEnabled (canUndo);
    // The toggle state lights the button exactly while it is usable.
    undoButton.setToggleState (canUndo, juce::dontSendNotification);
    redoButton.setEnabled (canRedo);
    redoButton.setToggleState (canRedo, juce::dontSendNotification);

    // Asked afresh: after an undo or redo the preset may still be modified.
    showModifiedState (processor.isPresetModified());
}

void TopPanel::showModifiedState (bool modified)
{
    lastModified = modified;
    // Reselecting resets the shown text first, so the "* " marker is added once and never
    // accumulates across calls.
    slotBox.setSelectedId (processor.getCurrentSlot() + 1, juce::dontSendNotification);

    if (modified)
        slotBox.setText ("* " + slotBox.getText(), juce::dontSendNotification);
}

void TopPanel::timerCallback()
{
    const auto modified = processor.isPresetModified();

    if (modified != lastModified)
        showModifiedState (modified);
}

void TopPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

//==============================================================================
void TopPanel::loadSlotAndTellOwner (int slot)
{
    processor.loadFromSlot (slot);

    if (onSlotLoaded)
        onSlotLoaded();
}

void TopPanel::stepSlot (int direction)
{
    const auto current = processor.getCurrentSlot();
    // Clamps to the slot range. For example, at slot 0 a step of -1 gives target 0, equal to
    // current, so nothing happens.
    const auto target = juce::jlimit (0, PulsotropeProcessor::LAST_SLOT, current + direction);

    if (target == current)
        return;

    // Unsaved changes send the target through the guard instead of loading it directly.
    if (lastModified)
        showModifiedGuard (target);
    else
        loadSlotAndTellOwner (target);
}

void TopPanel::slotChosen()
{
    const auto id = slotBox.getSelectedId();

    // An ID below 1 means no item is selected.
    if (id < 1)
        return;

    // The state last shown decides, as the user saw it.
    if (lastModified && id != processor.getCurrentSlot() + 1)
    {
        // Puts the selector back on the current slot with its marker, since it already shows the
        // chosen item, and leaves the decision to the guard.
        showModifiedState (true);
        showModifiedGuard (id - 1);
        return;
    }

    loadSlotAndTellOwner (id - 1);
}

//==============================================================================
void TopPanel::followBypass()
{
    // Values of 0.5 and up count as bypassed, so the button is lit only below that.
    if (const auto* bypass = processor.apvts.getRawParameterValue (PulsotropeProcessor::PID_BYPASS))
        powerButton.setToggleState (bypass->load() < 0.5f, juce::dontSendNotification);
}

void TopPanel::writeBypassFromPowerButton()
{
    auto* bypass = processor.apvts.getParameter (PulsotropeProcessor::PID_BYPASS);

    if (bypass == nullptr)
        return;

    // Lit means engaged.
    bypass->beginChangeGesture();
    // Lit writes 0 (engaged) and unlit writes 1 (bypassed).
    bypass->setValueNotifyingHost (powerButton.getToggleState() ? 0.0f : 1.0f);
    bypass->endChangeGesture();
}

//==============================================================================
void TopPanel::paint (juce::Graphics& g)
{
    g.fillAll (barColour);
}

void TopPanel::resized()
{
    const auto width = getWidth();
    // Example with a 40-pixel height: usable is 36, the selector is 22 high at y 9, and the
    // buttons sit at y 6.
    const auto usable = juce::jmax (0, getHeight() - 4);
    const auto selectorHeight = juce::jmin (usable, 22);
    const auto selectorY = (usable - selectorHeight) / 2 + 2;
    const auto buttonY = usable / 2 - 12;

    const auto place = [buttonY] (juce::Component& button, int x) { button.setBounds (x, buttonY, buttonSize, buttonSize); };

    place (prevButton, 2);
    place (nextButton, 31);

    // At a width of 800, presetRight is 360, so the preset button sits at 270 and undo and redo at
    // 371 and 402.
    const auto presetRight = (int) ((float) width * 0.45f);
    place (presetButton, presetRight - 90);

    const auto middle = (int) ((float) width * 0.5f);
    place (undoButton, middle - 29);
    place (redoButton, middle + 2);

    // Ends three pixels left of the preset button.
    slotBox.setBounds (62, selectorY, juce::jmax (120, presetRight - 155), selectorHeight);

    // At a width of 800, right is 796, giving 770, 739 and 708 for the hamburger, power and
    // tooltips buttons.
    const auto right = juce::jmax (0, width - 4);
    place (hamburgerButton, right - 26);
    place (powerButton, right - 57);
    place (tooltipsButton, right - 88);
}

//==============================================================================
void TopPanel::launchFileChooser (const TopPanelDesktop::FileRequest& request, TopPanelDesktop::FileCallback onChosen)
{
    using Browser = juce::FileBrowserComponent;
    // Both modes select files only. Save mode also asks before overwriting.
    const auto chooserFlags = request.kind == TopPanelDesktop::FileRequest::Kind::open
                         ? Browser::openMode | Browser::canSelectFiles
                         : Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;

    // A new chooser replaces (and closes) the one of an action still under way.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.start, "*.xml", true);
    fileChooser->launchAsync (chooserFlags, whileAlive ([onChosen] (const juce::FileChooser& chooser)
    {
        // The result is handed on unfiltered, so a cancelled chooser passes on an empty File.
        if (onChosen)
            onChosen (chooser.getResult());
    }));

    // Without a platform dialog JUCE shows its own, at the screen's centre.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        DialogPlacement::placeOver (*box, *this);
}

void TopPanel::chooseFileThen (TopPanelDesktop::FileRequest request, std::function<void (const juce::File&)> action)
{
    desktop.chooseFile (request, whileAlive ([this, action] (const juce::File& chosen)
    {
        // An empty File means nothing was chosen, so neither the folder nor the action is touched.
        if (chosen == juce::File())
            return;

        // Remembered first, whatever the action then makes of the file.
        rememberChooserFolder (chosen);
        action (chosen);
    }));
}

void TopPanel::rememberChooserFolder (const juce::File& chosen)
{
    lastChooserDir = chosen.getParentDirectory();
    // The folder is saved to the preferences at once, so the next chooser, even in a new session,
    // starts there.
    getAppPrefs()->setValue (AppPrefKeys::lastFileChooserDir, lastChooserDir.getFullPathName());
    saveAppPrefs();
}
