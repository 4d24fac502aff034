#include "processor/state/ExternalXml.h"

#include "processor/state/ExternalFiles.h"

#include <cstring>

namespace
{
bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool startsWith (const char* p, const char* prefix) { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

/** Measures, without recursing, how deeply JUCE's parser would nest the elements of a
    document. It follows the parser through plain XML only (names, quoted attributes, the
    five named and the numeric character references, comments, CDATA, processing
    instructions); on anything else the parser recovers in ways a document could use to
    hide its real depth, so such text counts as too deep. */
class NestingScanner
{
public:
    explicit NestingScanner (const char* text) : p (text) {}

    bool staysWithin (int maxDepth)
    {
        // Before the root: white space, the declaration, comments, processing instructions.
        for (;;)
        {
            skipSpace();

            if (startsWith (p, "<!--"))    { if (! skipPast ("-->")) return false; }
            else if (startsWith (p, "<?")) { if (! skipPast ("?>")) return false; }
            else break;
        }

        for (int depth = 0;;)
        {
            if (depth > 0 && *p != '<')
            {
                if (! skipCharactersUpTo ('<'))
                    return false;
            }
            else if (depth > 0 && startsWith (p, "<!--"))      { if (! skipPast ("-->")) return false; }
            else if (depth > 0 && startsWith (p, "<![CDATA[")) { if (! skipPast ("]]>")) return false; }
            else if (depth > 0 && startsWith (p, "<?"))        { if (! skipPast ("?>")) return false; }
            else if (depth > 0 && startsWith (p, "</"))
            {
                if (! skipPast (">"))
                    return false;

                if (--depth == 0)
                    return true;
            }
            else
            {
                bool opensContent = false;

                if (*p != '<' || ! readStartTag (opensContent))
                    return false;

                if (opensContent && ++depth > maxDepth)
                    return false;

                if (depth == 0)
                    return true;
            }
        }
    }

private:
    const char* p;

    void skipSpace()
    {
        while (isSpace (*p))
            ++p;
    }

    bool skipPast (const char* terminator)
    {
        const auto* end = std::strstr (p, terminator);

        if (end == nullptr)
            return false;

        p = end + std::strlen (terminator);
        return true;
    }

    bool skipName()
    {
        const auto* start = p;

        while (isNameChar (*p))
            ++p;

        return p != start;
    }

    bool skipReference()
    {
        ++p;

        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);

            if (juce::CharPointer_UTF8 (p).compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p++ != '#')
            return false;

        const bool hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        int digits = 0;

        for (; hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p) >= 0
                   : (*p >= '0' && *p <= '9');
             ++p)
            ++digits;

        return digits > 0 && digits <= (hex ? 8 : 12) && *p++ == ';';
    }

    /** Text or an attribute value, up to `stop`. */
    bool skipCharactersUpTo (char stop)
    {
        while (*p != stop)
        {
            if (*p == 0)
                return false;

            if (*p != '&')
                ++p;
            else if (! skipReference())
                return false;
        }

        return true;
    }

    bool readStartTag (bool& opensContent)
    {
        ++p;
        skipSpace();

        if (! skipName())
            return false;

        for (;;)
        {
            skipSpace();

            if (startsWith (p, "/>")) { p += 2; return true; }
            if (*p == '>')            { ++p; opensContent = true; return true; }

            if (! skipName())
                return false;

            skipSpace();

            if (*p++ != '=')
                return false;

            skipSpace();
            const auto quote = *p++;

            if ((quote != '"' && quote != '\'') || ! skipCharactersUpTo (quote))
                return false;

            ++p;
        }
    }
};
} // namespace

bool hasDocumentTypeDeclaration (const juce::String& text)
{
    return text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");
}

std::unique_ptr<juce::XmlElement> parseExternalXml (const juce::String& text, int maxDepth)
{
    if (text.isEmpty() || text.getNumBytesAsUTF8() > maxExternalXmlBytes || hasDocumentTypeDeclaration (text)
        || ! NestingScanner (text.toRawUTF8()).staysWithin (maxDepth))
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
