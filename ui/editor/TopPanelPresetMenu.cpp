// The top bar's preset management: the menu behind the books button, saving, saving as,
// renaming, the modified guard and the destination-slot question of imports and pastes.

#include "ui/editor/TopPanel.h"

#include "processor/PulsotropeProcessor.h"

using PresetDialogs::parseSlotNumber;

// Items are enabled from the current slot. Slot 0 disables Save, Rename, Paste and Import. An
// empty current slot disables Rename, Copy and Export. Save As and both bank items are always
// enabled.
juce::PopupMenu TopPanel::createPresetMgmtMenu() const
{
    const auto current = processor.getCurrentSlot();
    const auto used = processor.isSlotUsed (current);

    juce::PopupMenu menu;
    menu.addItem (presetSave, "Save", current != 0);
    menu.addItem (presetSaveAs, "Save As...");
    menu.addItem (presetRename, "Rename/Edit...", current != 0 && used);
    menu.addSeparator();
    menu.addItem (presetCopy, "Copy", used);
    menu.addItem (presetPaste, "Paste", current != 0);
    menu.addSeparator();
    menu.addItem (presetImport, "Import preset...", current != 0);
    menu.addItem (presetExport, "Export preset...", used);
    menu.addSeparator();
    menu.addItem (bankImport, "Import bank...");
    menu.addItem (bankExport, "Export bank...");
    return menu;
}

// The menu is shown asynchronously. The chosen id is passed to the given member function, but only
// while the top bar exists. A dismissed menu gives 0, which the preset handler's default case
// ignores.
void TopPanel::showMenu (juce::PopupMenu menu, juce::Component& target, void (TopPanel::*handleResult) (int))
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        whileAlive ([this, handleResult] (int menuId) { (this->*handleResult) (menuId); }));
}

void TopPanel::showPresetMgmtMenu()
{
    showMenu (createPresetMgmtMenu(), presetButton, &TopPanel::handlePresetMgmtMenuResult);
}

void TopPanel::handlePresetMgmtMenuResult (int menuId)
{
    switch (menuId)
    {
        case presetSave:   onSaveClicked(); break;
        case presetSaveAs: onSaveAsClicked(); break;
        case presetRename: onRenameClicked(); break;
        case presetImport: onImportClicked(); break;
        case presetExport: onExportClicked(); break;
        case presetCopy:   copyCurrentSlot(); break;
        case presetPaste:  onPasteClicked(); break;
        case bankImport:   onImportBankClicked(); break;
        case bankExport:   onExportBankClicked(); break;
        default: break;
    }
}

//==============================================================================
std::optional<int> TopPanel::lowestEmptySlot() const
{
    // Searches slots 1 to LAST_SLOT in order and gives std::nullopt when every one holds a preset.
    // Example: with slots 1 and 2 stored and slot 3 empty, it gives 3.
    for (int slot = 1; slot <= PulsotropeProcessor::LAST_SLOT; ++slot)
        if (! processor.findSlotChild (slot).isValid())
            return slot;

    return std::nullopt;
}

void TopPanel::confirmOverwrite (int slot, std::function<void()> onOverwrite)
{
    // Only result 1 runs onOverwrite. Any other result leaves the slot as it is, and an answer
    // after the top bar is gone does nothing.
    desktop.showMessageBox (PresetDialogs::overwriteConfirmation (slot, processor.getSlotName (slot), this),
                            whileAlive ([onOverwrite] (int result)
                            {
                                if (result == 1)
                                    onOverwrite();
                            }));
}

void TopPanel::onSaveClicked()
{
    const auto slot = processor.getCurrentSlot();

    // Save has no slot to write for slot 0, which the menu also keeps disabled.
    if (slot == 0)
        return;

    // A slot selected while empty is saved without a question.
    if (! processor.isSlotUsed (slot))
    {
        processor.saveToSlot (slot);
        return;
    }

    // A stored slot is written over only after the user confirms.
    confirmOverwrite (slot, [this, slot] { processor.saveToSlot (slot); });
}

void TopPanel::onSaveAsClicked()
{
    // The dialog proposes the lowest empty slot, or slot 1 when all slots are stored.
    desktop.showDialog (PresetDialogs::saveAs (lowestEmptySlot().value_or (1)),
                        whileAlive ([this] (const TopPanelDialog::Answer& answer)
                        {
                            const auto slot = parseSlotNumber (answer.field (PresetDialogs::slotField));

                            // Any button other than 1, or slot text that parseSlotNumber rejects,
                            // ends here without saving.
                            if (answer.result != 1 || ! slot.has_value())
                                return;

                            // The trimmed name may be empty. saveAsSlot then skips the rename, and
                            // the slot keeps whatever name saveToSlot gives it.
                            const auto name = answer.field (PresetDialogs::nameField).trim();

                            // A stored destination is confirmed first. The slot and name are
                            // captured by value, so they outlive the dialog's answer.
                            if (processor.findSlotChild (*slot).isValid())
                                confirmOverwrite (*slot, [this, slot, name] { saveAsSlot (*slot, name); });
                            else
                                saveAsSlot (*slot, name);
                        }));
}

// Writes the current parameters into the slot, renames it when a name was given, and makes it the
// current slot.
void TopPanel::saveAsSlot (int slot, const juce::String& name)
{
    // Nothing is loaded: the parameters as they are become the preset of the slot.
    processor.saveToSlot (slot);

    if (name.isNotEmpty())
        processor.renameSlot (slot, name);

    {
        // currentSlot is set under presetBankLock, the same lock exportBankToFile holds while
        // reading the bank. The bank change message then tells listeners about the new current
        // slot.
        const juce::ScopedLock lock (processor.presetBankLock);
        processor.presetBank.setProperty ("currentSlot", slot, nullptr);
    }

    processor.sendBankChangeMessage();
}

void TopPanel::onRenameClicked()
{
    const auto slot = processor.getCurrentSlot();

    // Only a stored slot from 1 to LAST_SLOT can be renamed. Slot 0 and empty slots return without
    // a dialog.
    if (slot < 1 || slot > PulsotropeProcessor::LAST_SLOT || ! processor.findSlotChild (slot).isValid())
        return;

    desktop.showDialog (PresetDialogs::rename (slot, processor.getSlotName (slot)),
                        whileAlive ([this, slot] (const TopPanelDialog::Answer& answer)
                        {
                            const auto name = answer.field (PresetDialogs::nameField).trim();

                            // An empty or all-space name, or any button other than 1, keeps the
                            // old name.
                            if (answer.result == 1 && name.isNotEmpty())
                                processor.renameSlot (slot, name);
                        }));
}

void TopPanel::showModifiedGuard (int targetSlot)
{
    const auto current = processor.getCurrentSlot();

    // current is captured now, so an overwrite answer saves into the slot that was selected when
    // the guard opened.
    desktop.showDialog (PresetDialogs::modifiedGuard (current != 0),
                        whileAlive ([this, current, targetSlot] (const TopPanelDialog::Answer& answer)
                        {
                            switch (answer.result)
                            {
                                case PresetDialogs::guardSaveAsNew:
                                    // Save As opens its own dialog and does not load targetSlot
                                    // afterwards.
                                    onSaveAsClicked();
                                    break;

                                case PresetDialogs::guardOverwriteCurrent:
                                    if (current != 0)
                                    {
                                        // Saving comes before loading, because loading targetSlot
                                        // would replace the parameters that are being saved.
                                        processor.saveToSlot (current);
                                        loadSlotAndTellOwner (targetSlot);
                                    }
                                    break;

                                case PresetDialogs::guardDiscard:
                                    loadSlotAndTellOwner (targetSlot);
                                    break;

                                // Escape (result 0) and any unknown result load nothing.
                                default:
                                    break;
                            }
                        }));
}

void TopPanel::promptDestinationSlot (const juce::String& title, std::function<void (int)> action)
{
    // A current slot of 0 counts as slot 1. Example: current 0, slot 1 stored and slot 4 the
    // lowest empty slot proposes 4. Current 3 and empty proposes 3. A full bank proposes the
    // current slot itself.
    const auto current = juce::jmax (1, processor.getCurrentSlot());
    const auto proposed = processor.findSlotChild (current).isValid() ? lowestEmptySlot().value_or (current) : current;

    desktop.showDialog (PresetDialogs::destinationSlot (title, proposed),
                        whileAlive ([this, action] (const TopPanelDialog::Answer& answer)
                        {
                            const auto slot = parseSlotNumber (answer.field (PresetDialogs::slotField));

                            if (answer.result != 1 || ! slot.has_value())
                                return;

                            // action runs only with a parsed slot after button 1. For a stored
                            // slot, it runs only after the overwrite has been confirmed.
                            if (processor.findSlotChild (*slot).isValid())
                                confirmOverwrite (*slot, [action, slot] { action (*slot); });
                            else
                                action (*slot);
                        }));
}
