#include "processor/state/ExternalXml.h"

#include "processor/state/ExternalFiles.h"
#include "processor/state/PlainXmlScanner.h"

namespace
{
/** Whether JUCE's parser would nest the elements of `text` no deeper than `maxDepth`;
    false for anything but plain XML, whose real depth could be hidden from a count. */
bool staysWithin (const char* text, int maxDepth)
{
    PlainXmlScanner scanner (text);

    for (;;)
    {
        switch (scanner.next())
        {
            case PlainXmlScanner::Token::startTag:
                if (scanner.depth() > maxDepth)
                    return false;
                break;

            case PlainXmlScanner::Token::endTag: break;
            case PlainXmlScanner::Token::end:    return true;
            case PlainXmlScanner::Token::refused: return false;
        }
    }
}
} // namespace

bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

bool passesExternalXmlChecks (const juce::String& text)
{
    return text.isNotEmpty() && text.getNumBytesAsUTF8() <= maxExternalXmlBytes && ! hasDocumentTypeDeclaration (text);
}

std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text, int maxDepth)
{
    if (! passesExternalXmlChecks (text) || ! staysWithin (text.toRawUTF8(), maxDepth))
        return nullptr;

    // Parsed from text, not from the file: without an input source the parser cannot
    // open other files.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseExternalXmlFile (const juce::File& file)
{
    const auto text = readExternalTextFile (file);
    return text.has_value() ? parseExternalXml (*text) : nullptr;
}
