#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings file, shared by every instance in the process (on Linux
    ~/.Pulsotrope/Pulsotrope.settings). Opened on the first call, which may come from any
    thread; the pointer stays valid until the module is unloaded. Writers call
    saveAppPrefs() after setValue(). */
juce::PropertiesFile* getAppPrefs();

/** Saves the settings file at once when a value changed since the last save, replacing
    the file only once every byte of the new one is on disk, so that a full disk or a
    crash never leaves it cut short (JUCE's own save would put a cut-off copy in place).
    False when it could not be written; the values then stay in memory for this process,
    and the next call writes them even when nothing changed meanwhile. Message thread. */
bool saveAppPrefs();

/** The settings file's keys. */
namespace AppPrefKeys
{
inline constexpr const char* startupOnsetSource = "optStartupOnsetSrc";
inline constexpr const char* stickyScSelect = "optStickyScSelect";
inline constexpr const char* stickySend = "optStickySend";
inline constexpr const char* stickyScGain = "optStickyScGain";
inline constexpr const char* stickyScFilter = "optStickyScFilter";
inline constexpr const char* stickyScSensitivity = "optStickyScSensitivity";
inline constexpr const char* lastFileChooserDir = "lastFileChooserDir";
} // namespace AppPrefKeys
