/*
 * Tokenizes XML through one pointer into 0-terminated text and keeps only a count of open elements
 * rather than a stack, so nesting depth costs no recursion. next() picks a helper by the bytes at
 * p; each helper advances p and returns false on anything outside plain XML, and refuse() latches
 * that result. The name, attribute and text spans point into the caller's text and change with
 * every token. The static decoders share readReferenceAt with the scanner, so both accept the same
 * references.
 */
#include "processor/state/PlainXmlScanner.h"

#include "processor/state/OutsideText.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
bool isNameChar (char c)
{
    // Only ASCII bytes are name characters, so a name holding a byte of 0x80 or more ends there,
    // and the tag is then refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

// strncmp stops at the text's 0 byte, so a prefix longer than what is left never matches and
// nothing past the end is read.
bool startsWith (const char* p, const char* prefix) { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

bool startsWith (std::string_view text, std::string_view prefix) { return text.substr (0, prefix.size()) == prefix; }

char lowerCase (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }

int digitValue (char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hex && lowerCase (c) >= 'a' && lowerCase (c) <= 'f')
        return lowerCase (c) - 'a' + 10;

    return -1;
}

/** The reference whose '&' is at(0); `at` gives the byte at an offset, 0 past the end of
    the text. Bytes are read in order and never beyond the first 0, which matches nothing. */
template <typename ByteAt>
PlainXmlScanner::Reference readReferenceAt (ByteAt at) noexcept
{
    // Each name includes its ';', so a match also consumes the terminator; the returned length
    // adds 1 for the '&'.
    static constexpr std::pair<std::string_view, char32_t> namedReferences[] = {
        { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' }, { "lt;", '<' }, { "gt;", '>' }
    };

    const PlainXmlScanner::Reference refused { 0, 0 };

    if (at (0) != '&')
        return refused;

    // Named references in any case, as JUCE compares them; byte by byte, so that no
    // character outside ASCII can stand for a letter of the name.
    for (const auto& [name, character] : namedReferences)
    {
        size_t k = 0;

        // lowerCase folds only A to Z, so a byte of 0x80 or more, or the 0 at the end, stops the
        // match.
        while (k < name.size() && lowerCase (at (k + 1)) == name[k])
            ++k;

        if (k == name.size())
            return { character, name.size() + 1 };
    }

    if (at (1) != '#')
        return refused;

    size_t i = 2;
    const bool hex = at (i) == 'x' || at (i) == 'X';

    if (hex)
        ++i;

    const auto digitsStart = i;
    // These limits allow any value up to U+10FFFF plus a few leading zeros and keep code far
    // inside unsigned long long; a longer run is refused, which also bounds the loop.
    const size_t maxDigits = hex ? 8 : 12;
    unsigned long long code = 0;

    for (int digit; (digit = digitValue (at (i), hex)) >= 0; ++i)
    {
        if (i - digitsStart == maxDigits)
            return refused;

        code = code * (hex ? 16 : 10) + (unsigned long long) digit;
    }

    // Traced for "&#x41;": the 'x' moves i to 3, the digits 4 and 1 give 0x41 with i at 5, and
    // at(5) is ';', so 'A' is returned with length 6.
    if (i == digitsStart || at (i) != ';')
        return refused;

    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return refused;

    return { (char32_t) code, i + 1 };
}

/** Appends the character of the reference at `text[i]` and returns where the reference
    ends, exactly where the scanner saw it end; one it would not have read stays as it is
    written. */
size_t appendReference (std::string& decoded, std::string_view text, size_t i)
{
    const auto reference = PlainXmlScanner::readReference (text.substr (i));

    // A refused reference keeps its '&' as a plain byte, and decoding resumes right after it.
    if (reference.length == 0)
    {
        decoded += text[i];
        return i + 1;
    }

    appendUtf8 (decoded, reference.character);
    return i + reference.length;
}
} // namespace

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y) { return lowerCase (x) == lowerCase (y); });
}

PlainXmlScanner::Reference PlainXmlScanner::readReference (std::string_view text) noexcept
{
    // Reads past the view's end return 0, the same end that a 0-terminated text gives, so this
    // function and skipReference accept the same references.
    return readReferenceAt ([text] (size_t k) { return k < text.size() ? text[k] : '\0'; });
}

std::string PlainXmlScanner::decodeAttributeValue (std::string_view raw)
{
    std::string text;
    text.reserve (raw.size());

    for (size_t i = 0; i < raw.size();)
    {
        if (raw[i] == '&')
        {
            i = appendReference (text, raw, i);
            continue;
        }

        const auto plainEnd = std::min (raw.find ('&', i), raw.size());
        text.append (raw.data() + i, plainEnd - i);
        i = plainEnd;
    }

    return text;
}

std::string PlainXmlScanner::decodeCharacterData (std::string_view run)
{
    std::string text;
    text.reserve (run.size());

    for (size_t i = 0; i < run.size();)
    {
        if (startsWith (run.substr (i), "<!--"))
        {
            const auto close = run.find ("-->", i + 4);
            i = close == std::string_view::npos ? run.size() : close + 3;
        }
        else if (run[i] == '&')
        {
            i = appendReference (text, run, i);
        }
        else if (run[i] == '\r')
        {
            text += '\n';
            // For example, "a\r\nb" becomes "a\nb", and "a\rb" becomes "a\nb" as well.
            i += i + 1 < run.size() && run[i + 1] == '\n' ? 2u : 1u;
        }
        else
        {
            text += run[i++];
        }
    }

    return text;
}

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

        // A document type declaration before the root arrives here as "<!", whose '!' is not a
        // name character, so readStartTag fails and the text is refused.
        return *p == '<' && readStartTag() ? Token::startTag : refuse();
    }

    for (;;)
    {
        // This is checked at the top of each step, so once the root's end tag or an empty root
        // element brings the count to 0, nothing after the root is read.
        if (openElements == 0)
        {
            finished = true;
            return Token::end;
        }

        if (*p != '<' || startsWith (p, "<!--"))
        {
            // A run of character data, with the comments in it, as JUCE reads it into
            // one text.
            const auto* runStart = p;

            for (;;)
            {
                if (*p != '<')
                {
                    // A run that reaches the 0 byte means the root was never closed, so the text
                    // is refused.
                    if (! skipCharactersUpTo ('<'))
                        return refuse();
                }
                else if (startsWith (p, "<!--"))
                {
                    if (! skipSection ("<!--", "-->"))
                        return refuse();
                }
                else
                {
                    break;
                }
            }

            if (reportText)
            {
                textSpan = std::string_view (runStart, (size_t) (p - runStart));
                return Token::text;
            }
        }
        else if (startsWith (p, "<![CDATA["))
        {
            const auto* contentStart = p + std::strlen ("<![CDATA[");

            if (! skipSection ("<![CDATA[", "]]>"))
                return refuse();

            if (reportText)
            {
                textSpan = std::string_view (contentStart, (size_t) (p - std::strlen ("]]>") - contentStart));
                return Token::cdata;
            }
        }
        else if (startsWith (p, "<?"))        { if (! skipSection ("<?", "?>")) return refuse(); }
        else if (startsWith (p, "</"))
        {
            // The end tag closes the innermost element by count alone; whatever lies between "</"
            // and ">" is skipped, not read as a name.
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
    // Once failed is set, every later call returns refused, so the position where a helper left p
    // when it rejected a byte is never read again.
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
    // The text ends with a 0 byte, which ends the reference too.
    const auto* text = p;
    const auto reference = readReferenceAt ([text] (size_t k) { return text[k]; });
    p += reference.length;
    return reference.length > 0;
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
            // For example, "<a x='1'/>" leaves attributes as " x='1'" with p after "/>" and
            // openElements unchanged, while "<a>" raises the count by one.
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

        // The value runs to the matching quote, and every '&' in it is checked as a reference; the
        // other kind of quote may appear inside the value.
        if ((quote != '"' && quote != '\'') || ! skipCharactersUpTo (quote))
            return false;

        ++p;
    }
}
