#pragma once

#include <string>
#include <string_view>

/** Whether `a` and `b` are the same bytes but for the case of ASCII letters: how the
    names this plug-in looks for (all ASCII) are compared, as JUCE compares names in any
    case. */
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept;

/** Walks the tags of an XML text one at a time, without recursion, as JUCE's parser reads
    them, as long as the text keeps to plain XML: names, quoted attributes, the five named
    and the numeric character references, comments, CDATA sections and processing
    instructions. On anything else the parser recovers in ways a document could use to
    hide what it holds (how deeply it nests, which elements it has), so the scanner stops
    and refuses the text.

    The text must be well-formed UTF-8 (OutsideText) and end with a 0 byte; what follows
    the root element is not read. Every byte the scanner looks at is ASCII, so it sees
    the characters JUCE's decoding sees. A reference must be one of the five names (in
    any case) or a number that names a character: not 0, not a surrogate, not above
    U+10FFFF, which the plug-in's writer never writes. */
class PlainXmlScanner
{
public:
    /** With `reportText`, next() also returns the character data between tags. */
    explicit PlainXmlScanner (const char* nulTerminatedText, bool reportTextIn = false) noexcept
        : p (nulTerminatedText), reportText (reportTextIn) {}

    enum class Token
    {
        startTag, ///< a start tag, or an empty element ("<a/>"), which has no end tag
        endTag,   ///< the end tag of the innermost open element
        text,     ///< character data inside an element, with any comments in it (only when reported)
        cdata,    ///< the content of a CDATA section (only when reported)
        end,      ///< the root element is complete
        refused   ///< the text is not plain XML
    };

    /** The next start or end tag, or the next text or CDATA section when they are
        reported. Otherwise text, comments and CDATA sections between tags are skipped,
        and so are processing instructions always; before the root, white space,
        comments, processing instructions and the declaration too. After `end` or
        `refused` every call returns the same. */
    Token next() noexcept;

    /** Of the last `text`: the run from the end of the tag or section before it to the
        next '<' that opens no comment, as written (references, comments and line ends
        still in it, see decodeCharacterData). Of the last `cdata`: its content. */
    std::string_view text() const noexcept { return textSpan; }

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

    /** The reference that `fromAmpersand` begins with: the character it names and how
        many bytes it takes, ';' included; a length of 0 when the scanner would refuse it. */
    struct Reference
    {
        char32_t character;
        size_t length;
    };

    static Reference readReference (std::string_view fromAmpersand) noexcept;

    /** An attribute value as JUCE's parser reads it: its references replaced. The value
        must be one the scanner read. */
    static std::string decodeAttributeValue (std::string_view rawValue);

    /** A text() of a `text` token as JUCE's parser reads it: comments left out,
        references replaced, and a CR LF pair or a lone CR written as LF. */
    static std::string decodeCharacterData (std::string_view run);

private:
    const char* p;
    const bool reportText;
    int openElements = 0;
    bool started = false, finished = false, failed = false, emptyElement = false;
    std::string_view tagName, attributes, textSpan;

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
