#include "processor/ExternalXml.h"

bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text)
{
    if (text.isEmpty() || hasDocumentTypeDeclaration (text))
        return nullptr;

    // Parsed from text, not from the file: without an input source the parser cannot
    // open other files.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseExternalXmlFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    return parseExternalXml (file.loadFileAsString());
}
