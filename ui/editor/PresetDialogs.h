#pragma once

// The dialogs and message boxes of the top bar's preset management, and the reading of
// the slot numbers typed into them.

#include "ui/editor/TopPanelDialog.h"

#include <optional>

namespace PresetDialogs
{
/** The slot number a dialog field names: a plain decimal number from 1 to 127,
    surrounding blanks allowed. Anything else (a sign, other characters, a number out of
    range however long) names no slot. */
std::optional<int> parseSlotNumber (const juce::String& fieldText);

/** Field names. */
inline constexpr const char* slotField = "slot";
inline constexpr const char* nameField = "name";

/** The answers of the modified guard. */
enum GuardResult
{
    guardDismissed = 0,
    guardSaveAsNew = 1,
    guardOverwriteCurrent = 2,
    guardDiscard = 3
};

TopPanelDialog saveAs (int proposedSlot);
TopPanelDialog rename (int slot, const juce::String& presentName);
TopPanelDialog modifiedGuard (bool canOverwriteCurrent);
TopPanelDialog destinationSlot (const juce::String& title, int proposedSlot);

/** "Overwrite" (1) or "Cancel" (0) before slot `slot`, named `name`, is written over. */
juce::MessageBoxOptions overwriteConfirmation (int slot, const juce::String& name, juce::Component* associated);

/** "Replace" (1) or "Cancel" (0) before a bank file replaces the whole bank. */
juce::MessageBoxOptions bankReplaceConfirmation (int usedSlots, juce::Component* associated);

enum class Failure
{
    exportPreset,
    exportBank,
    importPreset,
    clipboardHoldsNoPreset,
    pasteRefused,
    importBank
};

/** The message box that reports a failure, with a single "OK" button. */
juce::MessageBoxOptions failureMessage (Failure, juce::Component* associated);
} // namespace PresetDialogs
