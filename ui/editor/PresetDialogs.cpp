/*
 * Describes the preset dialogs without showing any of them: TopPanelDialog values (title, message,
 * fields, buttons with results and keys, focus field) for save-as, rename, the modified-preset
 * guard and the destination slot, and juce::MessageBoxOptions for the overwrite and bank
 * confirmations and the failure notices. Callers display them and act on the button results.
 * parseSlotNumber checks the slot typed into a field against the range 1 to 127.
 */
#include "ui/editor/PresetDialogs.h"

namespace PresetDialogs
{
namespace
{
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress escapeKey (juce::KeyPress::escapeKey);

// The range parseSlotNumber accepts; the dialog texts spell the same numbers out.
constexpr int lowestSlot = 1, highestSlot = 127;

// The confirmation shape shared by the overwrite and bank questions, with "Cancel" always second.
juce::MessageBoxOptions okCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                  const juce::String& okText, juce::Component* associated)
{
    // Two buttons: the first answers 1, the second 0.
    return juce::MessageBoxOptions()
        .withIconType (icon)
        .withTitle (title)
        .withMessage (message)
        .withButton (okText)
        .withButton ("Cancel")
        .withAssociatedComponent (associated);
}
} // namespace

std::optional<int> parseSlotNumber (const juce::String& fieldText)
{
    const auto text = fieldText.trim();

    // Only surrounding whitespace is trimmed, so "-3", "+5", "1 2" and "4.0" are all refused here.
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    // Digit by digit, stopping as soon as the number is too large, so no length overflows.
    int number = 0;

    for (const auto digit : text)
    {
        // "128" runs 1, 12, 128 and is refused at 128; "0042" stays small and gives 42.
        number = number * 10 + (int) (digit - '0');

        if (number > highestSlot)
            return std::nullopt;
    }

    // Catches "0" and "000".
    if (number < lowestSlot)
        return std::nullopt;

    return number;
}

TopPanelDialog saveAs (int proposedSlot)
{
    TopPanelDialog dialog;
    dialog.title = "Save preset as...";
    dialog.message = "Pick a slot (1-127) and a name.";
    // Slot 5 prefills the fields with "5" and "Slot 5".
    dialog.fields = { { slotField, "Slot (1-127):", juce::String (proposedSlot) },
                      { nameField, "Name:", "Slot " + juce::String (proposedSlot) } };
    // Return answers 1 (save), Escape answers 0 (cancel).
    dialog.buttons = { { "Save", 1, returnKey }, { "Cancel", 0, escapeKey } };
    // Focus goes to the name, so the proposed slot is kept unless the user moves to it.
    dialog.focusField = nameField;
    return dialog;
}

TopPanelDialog rename (int slot, const juce::String& presentName)
{
    TopPanelDialog dialog;
    dialog.title = "Rename/Edit preset";
    dialog.message = "Rename/Edit slot " + juce::String (slot);
    dialog.fields = { { nameField, "Name:", presentName } };
    dialog.buttons = { { "OK", 1, returnKey }, { "Cancel", 0, escapeKey } };
    dialog.focusField = nameField;
    return dialog;
}

TopPanelDialog modifiedGuard (bool canOverwriteCurrent)
{
    TopPanelDialog dialog;
    dialog.title = "Preset modified";
    dialog.message = "This preset has been modified.";
    // These buttons have no keys; only the second passes a fourth member, canOverwriteCurrent,
    // while the others leave it at its default.
    dialog.buttons = { { "Save as new preset", guardSaveAsNew, {} },
                       { "Overwrite current", guardOverwriteCurrent, {}, canOverwriteCurrent },
                       { "Discard", guardDiscard, {} } };
    return dialog;
}

TopPanelDialog destinationSlot (const juce::String& title, int proposedSlot)
{
    TopPanelDialog dialog;
    dialog.title = title;
    dialog.message = "Destination slot (1-127):";
    // The field has no caption; the message above it serves as its label.
    dialog.fields = { { slotField, {}, juce::String (proposedSlot) } };
    dialog.buttons = { { "OK", 1, returnKey }, { "Cancel", 0, escapeKey } };
    dialog.focusField = slotField;
    return dialog;
}

juce::MessageBoxOptions overwriteConfirmation (int slot, const juce::String& name, juce::Component* associated)
{
    return okCancel (juce::MessageBoxIconType::QuestionIcon, "Overwrite preset slot?",
                     "Overwrite slot " + juce::String (slot) + " (\"" + name + "\")?", "Overwrite", associated);
}

juce::MessageBoxOptions bankReplaceConfirmation (int usedSlots, juce::Component* associated)
{
    // With 3 used slots the text reads "This will erase all 3 used slot(s)...".
    return okCancel (juce::MessageBoxIconType::WarningIcon, "Replace entire preset bank?",
                     "This will erase all " + juce::String (usedSlots)
                         + " used slot(s) and replace them with the file's contents. Continue?",
                     "Replace", associated);
}

juce::MessageBoxOptions failureMessage (Failure failure, juce::Component* associated)
{
    // Built from UTF-8 so the non-ASCII character survives; both export failures share this text.
    const juce::String writeFailed (juce::CharPointer_UTF8 (
        "Export failed. The file could not be written \xe2\x80\x94 check disk space and permissions."));

    juce::String title, message;

    // A value not listed here leaves title and message empty.
    switch (failure)
    {
        case Failure::exportPreset:
            title = "Export preset";
            message = writeFailed;
            break;
        case Failure::exportBank:
            title = "Export bank";
            message = writeFailed;
            break;
        case Failure::importPreset:
            title = "Import preset";
            message = "Could not import preset. The file may be missing, malformed, or from an incompatible version.";
            break;
        case Failure::clipboardHoldsNoPreset:
            title = "Paste";
            message = "Clipboard does not contain a Pulsotrope preset.";
            break;
        case Failure::pasteRefused:
            title = "Paste";
            message = "Could not import the preset. The clipboard content may be from an incompatible version.";
            break;
        case Failure::importBank:
            title = "Import bank";
            message = "File is not a valid Pulsotrope preset bank.";
            break;
    }

    // One button, so the notice can only be dismissed.
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (title)
        .withMessage (message)
        .withButton ("OK")
        .withAssociatedComponent (associated);
}
} // namespace PresetDialogs
