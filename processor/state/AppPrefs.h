#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The per-user settings file, shared by every instance in the process (on Linux
    ~/.Pulsotrope/Pulsotrope.settings). Opened on the first call, which may come from any
    thread; the pointer stays valid until the module is unloaded. Writers call
    saveIfNeeded() after setValue(). */
juce::PropertiesFile* getAppPrefs();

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
