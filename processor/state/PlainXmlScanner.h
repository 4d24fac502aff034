#pragma once

#include <string_view>

/** Walks the tags of an XML text one at a time, without recursion, as JUCE's parser reads
    them, as long as the text keeps to plain XML: names, quoted attributes, the five named
    and the numeric character references, comments, CDATA sections and processing
    instructions. On anything else the parser recovers in ways a document could use to
    hide what it holds (how deeply it nests, which elements it has), so the scanner stops
    and refuses the text.

    The text must end with a 0 byte; what follows the root element is not read. */
class PlainXmlScanner
{
public:
    explicit PlainXmlScanner (const char* nulTerminatedText) noexcept : p (nulTerminatedText) {}

    enum class Token
    {
        startTag, ///< a start tag, or an empty element ("<a/>"), which has no end tag
        endTag,   ///< the end tag of the innermost open element
        end,      ///< the root element is complete
        refused   ///< the text is not plain XML
    };

    /** The next start or end tag. Text, comments, CDATA sections and processing
        instructions between tags are skipped; white space, comments, processing
        instructions and the declaration before the root too. After `end` or `refused`
        every call returns the same. */
    Token next() noexcept;

    /** The number of open elements: after a start tag it counts that element unless it
        is empty; after an end tag, no longer the one it closed. */
    int depth() const noexcept { return openElements; }

    /** Of the last start tag: its name, whether it was an empty element, and the text of
        its attributes (from after the name to before its closing "/>" or ">"). */
    std::string_view name() const noexcept { return tagName; }
    bool isEmptyElement() const noexcept { return emptyElement; }
    std::string_view attributeText() const noexcept { return attributes; }

    /** One attribute of a start tag as written: its value still holds its references. */
    struct Attribute
    {
        std::string_view name;
        char quote;
        std::string_view rawValue;
    };

    /** Calls `visit (const Attribute&)` for each attribute of the attributeText() of a
        start tag the scanner read, in their order. */
    template <typename Visit>
    static void forEachAttribute (std::string_view text, Visit&& visit);

private:
    const char* p;
    int openElements = 0;
    bool started = false, finished = false, failed = false, emptyElement = false;
    std::string_view tagName, attributes;

    Token refuse() noexcept;
    void skipSpace() noexcept;
    /** Moves past a section that begins at p with `opener` and ends with `terminator`. */
    bool skipSection (const char* opener, const char* terminator) noexcept;
    bool skipName() noexcept;
    bool skipReference() noexcept;
    bool skipCharactersUpTo (char stop) noexcept;
    bool readStartTag() noexcept;
};

template <typename Visit>
void PlainXmlScanner::forEachAttribute (std::string_view text, Visit&& visit)
{
    const auto isSpace = [] (char c) { return c == ' ' || (c >= 9 && c <= 13); };
    size_t i = 0;

    for (;;)
    {
        while (i < text.size() && isSpace (text[i]))
            ++i;

        if (i >= text.size())
            return;

        const auto nameStart = i;

        while (text[i] != '=' && ! isSpace (text[i]))
            ++i;

        const auto name = text.substr (nameStart, i - nameStart);

        while (text[i] != '"' && text[i] != '\'')
            ++i;

        const auto quote = text[i++];
        const auto valueStart = i;

        while (text[i] != quote)
            ++i;

        visit (Attribute { name, quote, text.substr (valueStart, i - valueStart) });
        ++i;
    }
}
