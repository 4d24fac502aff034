#include "processor/state/PlainXmlScanner.h"

#include <juce_core/juce_core.h>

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
} // namespace

PlainXmlScanner::Token PlainXmlScanner::next() noexcept
{
    if (failed)
        return Token::refused;

    if (finished)
        return Token::end;

    if (! started)
    {
        started = true;

        // Before the root: white space, the declaration, comments, processing instructions.
        for (;;)
        {
            skipSpace();

            if (startsWith (p, "<!--"))    { if (! skipSection ("<!--", "-->")) return refuse(); }
            else if (startsWith (p, "<?")) { if (! skipSection ("<?", "?>")) return refuse(); }
            else break;
        }

        return *p == '<' && readStartTag() ? Token::startTag : refuse();
    }

    for (;;)
    {
        if (openElements == 0)
        {
            finished = true;
            return Token::end;
        }

        if (*p != '<')
        {
            if (! skipCharactersUpTo ('<'))
                return refuse();
        }
        else if (startsWith (p, "<!--"))      { if (! skipSection ("<!--", "-->")) return refuse(); }
        else if (startsWith (p, "<![CDATA[")) { if (! skipSection ("<![CDATA[", "]]>")) return refuse(); }
        else if (startsWith (p, "<?"))        { if (! skipSection ("<?", "?>")) return refuse(); }
        else if (startsWith (p, "</"))
        {
            if (! skipSection ("</", ">"))
                return refuse();

            --openElements;
            return Token::endTag;
        }
        else
        {
            return readStartTag() ? Token::startTag : refuse();
        }
    }
}

PlainXmlScanner::Token PlainXmlScanner::refuse() noexcept
{
    failed = true;
    return Token::refused;
}

void PlainXmlScanner::skipSpace() noexcept
{
    while (isSpace (*p))
        ++p;
}

bool PlainXmlScanner::skipSection (const char* opener, const char* terminator) noexcept
{
    // The terminator is looked for after the opener, as JUCE's parser does: "<!-->" opens
    // a comment that goes on, and "<?>" an instruction.
    const auto* end = std::strstr (p + std::strlen (opener), terminator);

    if (end == nullptr)
        return false;

    p = end + std::strlen (terminator);
    return true;
}

bool PlainXmlScanner::skipName() noexcept
{
    const auto* start = p;

    while (isNameChar (*p))
        ++p;

    return p != start;
}

bool PlainXmlScanner::skipReference() noexcept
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

bool PlainXmlScanner::skipCharactersUpTo (char stop) noexcept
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

bool PlainXmlScanner::readStartTag() noexcept
{
    ++p;
    skipSpace();

    const auto* nameStart = p;

    if (! skipName())
        return false;

    tagName = std::string_view (nameStart, (size_t) (p - nameStart));
    const auto* attributesStart = p;

    for (;;)
    {
        skipSpace();

        if (startsWith (p, "/>") || *p == '>')
        {
            attributes = std::string_view (attributesStart, (size_t) (p - attributesStart));
            emptyElement = *p == '/';
            p += emptyElement ? 2 : 1;

            if (! emptyElement)
                ++openElements;

            return true;
        }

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
