#pragma once

#include "processor/state/OutsideText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <optional>

/** The largest settings file that is read. Ours holds seven short values, well under a
    kilobyte; a larger file is none of ours and counts as unreadable. */
inline constexpr size_t maxAppPrefsFileBytes = 1024 * 1024;

/** The per-user settings file as a property set (on Linux ~/.Pulsotrope/Pulsotrope.settings).

    JUCE's PropertiesFile reads its file in its constructor, from whatever the path names
    (a pipe blocks it for good), at any size and nesting depth, and stores each key with a
    search through those before it; its save can leave the file cut short. So the base is
    given no file at all and never reads or writes one: this class reads the file through
    the guarded reader and replaces it whole. Its getFile() and saveIfNeeded() hide the
    base's, which name no file and write nothing. */
class AppPrefsFile final : public juce::PropertiesFile
{
public:
    AppPrefsFile();
    ~AppPrefsFile() override;

    /** The settings file on disk (the base's own file stays empty). */
    const juce::File& getFile() const noexcept { return location; }

    /** Saves the file at once when a value changed since the last save, replacing it only
        once every byte of the new one is on disk, so that a full disk or a crash never
        leaves it cut short. False when it could not be written; the values then stay in
        memory for this process, and the next call writes them even when nothing changed
        meanwhile. */
    bool saveIfNeeded();

private:
    const juce::File location;

    // Set while the file on disk lacks changes that an earlier save could not write.
    std::atomic<bool> changesUnsaved { false };

    JUCE_DECLARE_NON_COPYABLE (AppPrefsFile)
};

/** The settings file shared by every instance in the process. Opened on the first call,
    which may come from any thread; the pointer stays valid until the module is unloaded.
    Writers call saveAppPrefs() after setValue(). */
AppPrefsFile* getAppPrefs();

/** getAppPrefs()->saveIfNeeded(). Message thread. */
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

inline constexpr const char* all[] = { startupOnsetSource, stickyScSelect, stickySend, stickyScGain,
                                       stickyScFilter, stickyScSensitivity, lastFileChooserDir };
} // namespace AppPrefKeys

/** The values of the keys above that a settings file holds, read as JUCE reads its XML
    properties files ("PROPERTIES" with one "VALUE" per key, names in any case; the last
    of several for one key wins; a "VALUE" with content gives the text JUCE writes for
    its first child, as JUCE stores a value that looks like XML), but only from a regular
    file of at most maxAppPrefsFileBytes that passes the gate (OutsideText) and the
    scanner (PlainXmlScanner: plain XML, no document type or entities, nested at most
    maxExchangedXmlDepth deep). Read in one pass, in time that grows with the file: JUCE's
    own parser is never given it. Keys of others are left out. Empty when the file is
    missing, refused or unreadable. */
juce::StringPairArray readAppPrefsFile (const juce::File& file);

/** The same of a settings file's text; nothing when the text is refused. */
std::optional<juce::StringPairArray> readAppPrefsText (const OutsideText& text);
