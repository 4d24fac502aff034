#pragma once

// Reading and writing the files a user exchanges with the plug-in (preset and bank files)
// and the settings file, so that no file can block, exhaust or cut short what is read or
// written.

#include <juce_core/juce_core.h>

#include <optional>

/** The largest preset, bank or clipboard text read: ours are a few hundred kilobytes at
    most (the factory bank, 127 full slots less than two megabytes). */
inline constexpr juce::int64 maxExternalTextBytes = 16 * 1024 * 1024;

/** The text of a regular file of at most maxExternalTextBytes, decoded as
    juce::File::loadFileAsString does; nothing for anything else. A folder, a pipe or a
    device is never read (a pipe would block the caller until someone writes to it), and
    a larger file is refused before it is read. */
std::optional<juce::String> readExternalTextFile (const juce::File&);

/** Puts `text` (as UTF-8) in place of `file` once every byte of it is on disk, through a
    temporary file beside it; false, with the earlier file left as it was, when that
    fails. JUCE's own XML and file writers report a write that a full disk took only in
    part as success, and then put the cut-off copy in place of the file that was there.
    Only a regular file is replaced: JUCE would put the new file in place of an empty
    folder, a pipe or a device. */
bool replaceFileWithText (const juce::File& file, const juce::String& text);
