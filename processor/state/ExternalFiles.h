#pragma once

// Reading and writing the files a user exchanges with the plug-in (preset and bank files)
// and the settings file, so that no file can block, exhaust or cut short what is read or
// written.

#include "processor/state/OutsideText.h"

#include <juce_core/juce_core.h>

#include <optional>

/** The most bytes of XML text taken from outside: a host state, a preset or bank file,
    clipboard text. The real ones are far smaller (a state with the factory bank holds
    about 170 KB, a preset some 4 KB, a bank of 127 full slots less than two megabytes),
    while JUCE's parser and the value trees made from its result take some hundred times
    the text's size in memory: a 100 MB state of small elements took over 10 GB. Larger
    texts are refused before they are read or parsed. */
inline constexpr size_t maxExternalXmlBytes = 16 * 1024 * 1024;

/** The text of a regular file of at most `maxBytes` that passes the gate
    (OutsideText::fromFileBytes: UTF-8, or UTF-16 after its byte-order mark); nothing for
    anything else. A folder, a pipe or a device is never read (a pipe would block the
    caller until someone writes to it), and a larger file is refused before it is read. */
std::optional<OutsideText> readExternalTextFile (const juce::File&, size_t maxBytes = maxExternalXmlBytes);

/** Puts `text` (as UTF-8) in place of `file` once every byte of it is on disk, through a
    temporary file beside it; false, with the earlier file left as it was, when that
    fails. JUCE's own XML and file writers report a write that a full disk took only in
    part as success, and then put the cut-off copy in place of the file that was there.
    Only a regular file is replaced: JUCE would put the new file in place of an empty
    folder, a pipe or a device. */
bool replaceFileWithText (const juce::File& file, const juce::String& text);
