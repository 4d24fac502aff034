#pragma once

// Parsing of XML that comes from outside the plug-in: host state, preset and bank files,
// clipboard text.

#include "processor/state/ExternalFiles.h"

#include <juce_core/juce_core.h>

#include <memory>

/** How deeply the elements of a preset, bank or clipboard document may nest; ours nest
    four levels at most. JUCE parses, copies and writes XML recursively, so a document
    nested some ten thousand levels deep overflows the stack. */
inline constexpr int maxExchangedXmlDepth = 64;

/** The same for a host state. The state holds the bank, in which every imported slot
    nests deeper than in its own document; the wide margin keeps such states loadable. */
inline constexpr int maxStateXmlDepth = 256;

/** True when `text` carries a document type or entity declaration. JUCE's parser expands
    entities recursively, so a few lines of crafted entities can exhaust the host's memory;
    nothing this plug-in writes uses them. */
bool hasDocumentTypeDeclaration (const juce::String& text);

/** False when `text` is empty, longer than maxExternalXmlBytes, or carries a document type
    or entity declaration: such a text from outside is refused unread. */
bool passesExternalXmlChecks (const juce::String& text);

/** The root element of `text`, or null when the text fails passesExternalXmlChecks, does
    not parse, or nests its elements deeper than `maxDepth`. */
std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text, int maxDepth = maxExchangedXmlDepth);

/** The root element of an XML file, under the same rules; null when the file is not a
    regular file or is larger than maxExternalXmlBytes (readExternalTextFile), which is
    checked before anything is read: a huge file, a pipe or a device is never read. External
    entities and DTDs are never fetched. */
std::unique_ptr<juce::XmlElement> parseExternalXmlFile (const juce::File& file);
