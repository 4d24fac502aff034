#pragma once

// Parsing of XML that comes from outside the plug-in: host state, preset and bank files,
// clipboard text.

#include <juce_core/juce_core.h>

#include <memory>

/** True when `text` carries a document type or entity declaration. JUCE's parser expands
    entities recursively, so a few lines of crafted entities can exhaust the host's memory;
    nothing this plug-in writes uses them. */
bool hasDocumentTypeDeclaration (const juce::String& text);

/** The root element of `text`, or null when the text does not parse or carries a
    document type or entity declaration. */
std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text);

/** The root element of an XML file, under the same rules; null when the file does not
    exist or is a folder. External entities and DTDs are never fetched. */
std::unique_ptr<juce::XmlElement> parseExternalXmlFile (const juce::File& file);
