/*
 * Converts Markdown text into the HTML help page and the redirect pages of its sections. makePage
 * splits the text into lines with tabs expanded, then a BlockWriter walks those lines and picks a
 * block kind for each one. Each block helper takes the shared line index by reference and moves it
 * past the lines it consumes. Lists and block quotes render their content with a new BlockWriter
 * that shares the same anchor set and section list, so headings at any depth get page-wide unique
 * anchors in document order. Inline text goes through renderInline, which escapes characters as it
 * copies them and recurses for emphasis and link text.
 */
#include "tools/help-page/MarkdownPage.h"

#include <cctype>
#include <set>
#include <vector>

namespace HelpPage
{
namespace
{
using Lines = std::vector<std::string>;

// Only spaces and tabs count, so an empty line is blank.
bool isBlank (const std::string& line)
{
    return line.find_first_not_of (" \t") == std::string::npos;
}

// Counts leading spaces only, because splitLines has already turned tabs into spaces; a line of
// nothing but spaces gives its full length.
size_t indentOf (const std::string& line)
{
    const auto first = line.find_first_not_of (' ');
    return first == std::string::npos ? line.size() : first;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");

    if (first == std::string::npos)
        return {};

    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

bool startsWith (const std::string& text, const std::string& start)
{
    return text.compare (0, start.size(), start) == 0;
}

// Escapes the four characters that could start a tag or an entity or end a quoted attribute, so
// raw HTML shows as text and the result can go inside href and id values.
std::string escaped (const std::string& text)
{
    std::string out;
    out.reserve (text.size());

    for (const auto c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:  out += c; break;
        }
    }

    return out;
}

// Printable ASCII other than space, letters and digits; only these may be backslash-escaped, so
// "\a" keeps its backslash.
bool isAsciiPunctuation (char c)
{
    return c > 32 && c < 127 && ! std::isalnum ((unsigned char) c);
}

//==============================================================================
// Inline text.
std::string renderInline (const std::string& text);

/** The end of the run of `marker` that closes one opened at `from`, or npos. */
size_t findClosing (const std::string& text, size_t from, const std::string& marker)
{
    // Backslash-escaped characters and whole code spans are stepped over, so a marker written as
    // \* or inside a code span never closes. A match needs at least one character after `from` and
    // a non-space before it: in "*a *b*" with from 1, the star at 3 follows a space and is passed
    // over, so 5 is returned.
    for (auto i = from; i < text.size(); ++i)
    {
        if (text[i] == '\\')
        {
            ++i;
            continue;
        }

        if (text[i] == '`')
        {
            // Code spans hide what they hold.
            auto run = i;

            while (run < text.size() && text[run] == '`')
                ++run;

            const auto close = text.find (std::string (run - i, '`'), run);

            if (close != std::string::npos)
                i = close + (run - i) - 1;

            continue;
        }

        if (text.compare (i, marker.size(), marker) == 0 && i > from && text[i - 1] != ' ')
            return i;
    }

    return std::string::npos;
}

std::string renderInline (const std::string& text)
{
    std::string out;

    for (size_t i = 0; i < text.size();)
    {
        const auto c = text[i];

        // Before ASCII punctuation a backslash yields that character literally, escaped for HTML;
        // before anything else it falls through and is copied as it is.
        if (c == '\\' && i + 1 < text.size() && isAsciiPunctuation (text[i + 1]))
        {
            out += escaped (std::string (1, text[i + 1]));
            i += 2;
            continue;
        }

        if (c == '`')
        {
            auto run = i;

            while (run < text.size() && text[run] == '`')
                ++run;

            const auto ticks = run - i;
            auto close = text.find (std::string (ticks, '`'), run);

            // Exactly as many backticks close the span, not part of a longer run.
            while (close != std::string::npos && close + ticks < text.size() && text[close + ticks] == '`')
            {
                auto after = close;

                while (after < text.size() && text[after] == '`')
                    ++after;

                close = text.find (std::string (ticks, '`'), after);
            }

            // An unmatched run is copied as literal backticks and scanning resumes after it, so
            // "``a" gives two backticks and then a.
            if (close == std::string::npos)
            {
                out += std::string (ticks, '`');
                i = run;
                continue;
            }

            auto code = text.substr (run, close - run);

            // Line breaks inside a span become spaces. One space is then stripped from each end
            // when both ends have one and the content is not all blank, so a span holding " `x` "
            // shows `x`.
            for (auto& k : code)
                if (k == '\n')
                    k = ' ';

            if (code.size() >= 2 && code.front() == ' ' && code.back() == ' ' && ! isBlank (code))
                code = code.substr (1, code.size() - 2);

            out += "<code>" + escaped (code) + "</code>";
            i = close + ticks;
            continue;
        }

        if (c == '*' || c == '_')
        {
            // Two equal markers in a row choose strong with a two-character marker, and one marker
            // chooses em. The opener must be followed by a character other than a space.
            const auto strong = i + 1 < text.size() && text[i + 1] == c;
            const std::string marker (strong ? 2 : 1, c);
            const auto opensWord = i + marker.size() < text.size() && text[i + marker.size()] != ' ';

            // Underscores inside a word (snake_case) are only underscores.
            const auto afterWordChar = i > 0 && std::isalnum ((unsigned char) text[i - 1]);

            if (opensWord && ! (c == '_' && afterWordChar))
            {
                const auto close = findClosing (text, i + marker.size(), marker);
                // An underscore closer must also end a word, so it may not be followed by a letter
                // or digit.
                const auto closesWord = close != std::string::npos
                                     && (c != '_' || close + marker.size() >= text.size()
                                         || ! std::isalnum ((unsigned char) text[close + marker.size()]));

                if (closesWord)
                {
                    const auto tag = strong ? std::string ("strong") : std::string ("em");
                    // The content is rendered recursively, so code spans and links inside emphasis
                    // still render. An opener that finds no closer is copied literally below.
                    out += "<" + tag + ">" + renderInline (text.substr (i + marker.size(), close - i - marker.size())) + "</" + tag + ">";
                    i = close + marker.size();
                    continue;
                }
            }

            out += marker;
            i += marker.size();
            continue;
        }

        if (c == '[')
        {
            // A link needs "(" right after the closing bracket, and its target runs to the first
            // ")" after that and is trimmed. Anything else falls through and the "[" is copied as
            // text.
            const auto closeText = findClosing (text, i + 1, "]");

            if (closeText != std::string::npos && closeText + 1 < text.size() && text[closeText + 1] == '(')
            {
                const auto closeTarget = text.find (')', closeText + 2);

                if (closeTarget != std::string::npos)
                {
                    const auto target = trimmed (text.substr (closeText + 2, closeTarget - closeText - 2));
                    out += "<a href=\"" + escaped (target) + "\">" + renderInline (text.substr (i + 1, closeText - i - 1)) + "</a>";
                    i = closeTarget + 1;
                    continue;
                }
            }
        }

        out += escaped (std::string (1, c));
        ++i;
    }

    return out;
}

//==============================================================================
// Blocks.
/** A heading's text as a title shows it. */
std::string plainText (const std::string& markdown)
{
    std::string text;

    // Only backticks, asterisks and backslashes are dropped, while underscores and brackets stay;
    // "`run` **now**" titles as "run now".
    for (const auto c : markdown)
        if (c != '`' && c != '*' && c != '\\')
            text += c;

    return text;
}

struct Heading
{
    // Ranges from 1 to 6; text is trimmed and has no closing run of #s.
    int level;
    std::string text;
};

bool parseHeading (const std::string& line, Heading& heading)
{
    // More than three spaces of indent is not a heading. The #s must be followed by a space, a tab
    // or the end of the line, so "#Title" and "#######" are not headings and "#" alone is an empty
    // one.
    if (indentOf (line) > 3)
        return false;

    const auto rest = line.substr (indentOf (line));
    size_t level = 0;

    while (level < rest.size() && rest[level] == '#')
        ++level;

    if (level == 0 || level > 6 || (level < rest.size() && rest[level] != ' ' && rest[level] != '\t'))
        return false;

    auto text = trimmed (rest.substr (level));

    // A closing run of #s is not part of the heading.
    const auto hashes = text.find_last_not_of ('#');

    // "Title ##" gives "Title"; "C#" keeps its # because no blank comes before it; a text made
    // only of #s becomes empty.
    if (hashes == std::string::npos)
        text.clear();
    else if (hashes + 1 < text.size() && (text[hashes] == ' ' || text[hashes] == '\t'))
        text = trimmed (text.substr (0, hashes));

    heading = { (int) level, text };
    return true;
}

bool isFence (const std::string& line, std::string& fence)
{
    if (indentOf (line) > 3)
        return false;

    const auto rest = line.substr (indentOf (line));

    for (const auto* marker : { "```", "~~~" })
    {
        if (startsWith (rest, marker))
        {
            // fence gets only the run of the marker character, so "````cpp" gives "````" and the
            // info string is ignored.
            const auto length = rest.find_first_not_of (marker[0]);
            fence = rest.substr (0, length == std::string::npos ? rest.size() : length);
            return true;
        }
    }

    return false;
}

bool isRule (const std::string& line)
{
    if (indentOf (line) > 3)
        return false;

    // Three or more of the same -, * or _ with only blanks between them make a rule, as in "- -
    // -", "***" or "___ _".
    const auto rest = trimmed (line);

    if (rest.empty() || (rest[0] != '-' && rest[0] != '*' && rest[0] != '_'))
        return false;

    int marks = 0;

    for (const auto c : rest)
    {
        if (c == rest[0])
            ++marks;
        else if (c != ' ' && c != '\t')
            return false;
    }

    return marks >= 3;
}

struct ListItem
{
    // indent is the marker's column. contentIndent is the column where the content starts, which
    // later lines must reach to belong to the item. firstLine is the text after the marker and its
    // gap.
    bool ordered;
    size_t indent, contentIndent;
    std::string firstLine;
};

bool parseListItem (const std::string& line, ListItem& item)
{
    const auto indent = indentOf (line);

    if (indent > 3 || indent >= line.size())
        return false;

    auto marker = indent;
    bool ordered = false;

    if (line[marker] == '-' || line[marker] == '*' || line[marker] == '+')
    {
        ++marker;
    }
    else
    {
        // Up to nine digits followed by "." or ")". Any marker must then be followed by a space or
        // the end of the line, so "-x" and "1.5" are not items.
        while (marker < line.size() && marker - indent < 9 && std::isdigit ((unsigned char) line[marker]))
            ++marker;

        if (marker == indent || marker >= line.size() || (line[marker] != '.' && line[marker] != ')'))
            return false;

        ++marker;
        ordered = true;
    }

    if (marker < line.size() && line[marker] != ' ')
        return false;

    auto content = marker;

    // At most four spaces after the marker count as the gap. For "- item" the marker ends at 1 and
    // content starts at 2, so contentIndent is 2; for "10.  x" it is 5. A marker alone on its line
    // gets contentIndent one past the marker.
    while (content < line.size() && line[content] == ' ' && content - marker < 4)
        ++content;

    item = { ordered, indent, content == line.size() ? marker + 1 : content, line.substr (content) };
    return true;
}

bool isTableRow (const std::string& line)
{
    return indentOf (line) <= 3 && startsWith (trimmed (line), "|");
}

bool isTableSeparator (const std::string& line)
{
    const auto rest = trimmed (line);
    // At least one dash, and nothing but pipes, dashes, colons and blanks; alignment colons are
    // accepted but not used.
    return isTableRow (line) && rest.find ('-') != std::string::npos
        && rest.find_first_not_of ("|-: \t") == std::string::npos;
}

std::vector<std::string> tableCells (const std::string& line)
{
    auto rest = trimmed (line);

    if (startsWith (rest, "|"))
        rest = rest.substr (1);

    // One leading pipe and one trailing pipe are dropped, unless the trailing one is escaped.
    if (! rest.empty() && rest.back() == '|' && (rest.size() < 2 || rest[rest.size() - 2] != '\\'))
        rest.pop_back();

    std::vector<std::string> cells;
    std::string cell;
    size_t inCode = 0;

    for (size_t i = 0; i < rest.size(); ++i)
    {
        // "\|" puts a literal pipe in the cell, and pipes between backticks do not split, so "| a
        // | `x|y` |" gives the cells "a" and "`x|y`".
        if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == '|')
        {
            cell += '|';
            ++i;
            continue;
        }

        if (rest[i] == '`')
            inCode = inCode == 0 ? 1 : 0;

        if (rest[i] == '|' && inCode == 0)
        {
            cells.push_back (trimmed (cell));
            cell.clear();
            continue;
        }

        cell += rest[i];
    }

    cells.push_back (trimmed (cell));
    return cells;
}

// Renders a run of lines into HTML blocks and records each heading in the anchor set and section
// list it refers to.
class BlockWriter
{
public:
    BlockWriter (std::set<std::string>& anchorsIn, std::vector<Section>& sectionsIn) : anchors (anchorsIn), sections (sectionsIn) {}

    /** The blocks of `lines`; in a tight list item its paragraphs go without <p>. */
    std::string render (const Lines& lines, bool tight = false)
    {
        std::string out;
        size_t i = 0;

        // Checks run in this order: blank, fence, heading, rule, table, list, quote, then
        // paragraph. So "- - -" and "***" become rules, not list items. Each helper moves i past
        // the lines it takes.
        while (i < lines.size())
        {
            const auto& line = lines[i];
            Heading heading;
            ListItem item;
            std::string fence;

            if (isBlank (line))
                ++i;
            else if (isFence (line, fence))
                out += codeBlock (lines, i, fence);
            else if (parseHeading (line, heading))
            {
                out += headingElement (heading);
                ++i;
            }
            else if (isRule (line))
            {
                out += "<hr>\n";
                ++i;
            }
            else if (isTableRow (line) && i + 1 < lines.size() && isTableSeparator (lines[i + 1]))
                out += table (lines, i);
            else if (parseListItem (line, item))
                out += list (lines, i, item);
            else if (startsWith (trimmed (line), ">") && indentOf (line) <= 3)
                out += blockQuote (lines, i);
            else if (tight)
                out += renderInline (paragraph (lines, i)) + "\n";
            else
                out += "<p>" + renderInline (paragraph (lines, i)) + "</p>\n";
        }

        return out;
    }

private:
    // Decides whether a line ends a paragraph, which is stricter than render's test. A list item
    // interrupts only if it has text, and a numbered item only if it starts at 1, so a wrapped
    // line beginning "42." stays in the paragraph.
    bool startsBlock (const Lines& lines, size_t i) const
    {
        Heading heading;
        ListItem item;
        std::string fence;
        const auto& line = lines[i];

        return isFence (line, fence) || parseHeading (line, heading) || isRule (line)
            || (isTableRow (line) && i + 1 < lines.size() && isTableSeparator (lines[i + 1]))
            || (parseListItem (line, item) && ! item.firstLine.empty() && (! item.ordered || startsWith (trimmed (line), "1.") || startsWith (trimmed (line), "1)")))
            || startsWith (trimmed (line), ">");
    }

    std::string paragraph (const Lines& lines, size_t& i) const
    {
        // Lines are trimmed and joined with newlines, which the browser shows as spaces.
        std::string text = trimmed (lines[i++]);

        while (i < lines.size() && ! isBlank (lines[i]) && ! startsBlock (lines, i))
            text += "\n" + trimmed (lines[i++]);

        return text;
    }

    std::string codeBlock (const Lines& lines, size_t& i, const std::string& fence)
    {
        // An unclosed fence takes every line up to the end of the input.
        const auto indent = indentOf (lines[i]);
        std::string code;

        for (++i; i < lines.size(); ++i)
        {
            std::string closing;

            // A closer must use the same character, be at least as long and have only blanks after
            // it; an opener of ```` is closed by ```` or ````` but not by ```.
            if (isFence (lines[i], closing) && closing[0] == fence[0] && closing.size() >= fence.size()
                && isBlank (trimmed (lines[i]).substr (closing.size())))
            {
                ++i;
                break;
            }

            // The opening fence's indent is taken off each line.
            const auto& line = lines[i];
            code += line.substr (std::min (indent, indentOf (line))) + "\n";
        }

        return "<pre><code>" + escaped (code) + "</code></pre>\n";
    }

    std::string headingElement (const Heading& heading)
    {
        // A duplicate anchor gets -1, -2 and so on, so a second "Setup" becomes "setup-1". An
        // empty anchor is reserved in the set but adds no section.
        const auto base = headingAnchor (heading.text);
        auto anchor = base;

        for (int n = 1; anchors.count (anchor) > 0; ++n)
            anchor = base + "-" + std::to_string (n);

        anchors.insert (anchor);

        if (! anchor.empty())
            sections.push_back ({ anchor, plainText (heading.text) });

        const auto tag = "h" + std::to_string (heading.level);
        return "<" + tag + " id=\"" + escaped (anchor) + "\">" + renderInline (heading.text) + "</" + tag + ">\n";
    }

    std::string table (const Lines& lines, size_t& i)
    {
        // The header's cell count sets the number of columns, so body rows are padded with empty
        // cells or cut to fit. The separator row is skipped, and the body ends at the first line
        // that does not start with a pipe.
        const auto header = tableCells (lines[i]);
        i += 2;

        std::string out = "<table>\n<thead>\n<tr>";

        for (const auto& cell : header)
            out += "<th>" + renderInline (cell) + "</th>";

        out += "</tr>\n</thead>\n<tbody>\n";

        for (; i < lines.size() && isTableRow (lines[i]); ++i)
        {
            auto cells = tableCells (lines[i]);
            cells.resize (header.size());
            out += "<tr>";

            for (const auto& cell : cells)
                out += "<td>" + renderInline (cell) + "</td>";

            out += "</tr>\n";
        }

        return out + "</tbody>\n</table>\n";
    }

    std::string list (const Lines& lines, size_t& i, ListItem item)
    {
        // Gathers the items of one list, then renders each with an inner writer. Rendering is
        // tight, with no <p>, unless a blank line came between items or between blocks within an
        // item.
        const auto ordered = item.ordered;
        std::vector<Lines> items;
        bool loose = false;

        for (;;)
        {
            // The item's own lines, without its indent: what follows its marker, lines
            // indented as far as its content and lines that continue its paragraph.
            Lines content { item.firstLine };
            bool afterBlank = false;

            for (++i; i < lines.size(); ++i)
            {
                const auto& line = lines[i];

                if (isBlank (line))
                {
                    afterBlank = true;
                    content.push_back ({});
                    continue;
                }

                // A blank line followed by a line indented to the content column makes the whole
                // list loose.
                if (indentOf (line) >= item.contentIndent)
                {
                    loose = loose || afterBlank;
                    afterBlank = false;
                    content.push_back (line.substr (item.contentIndent));
                    continue;
                }

                ListItem next;

                // A less indented line ends the item if a blank line came before it or if it is a
                // list item or starts a block. Otherwise it lazily continues the paragraph.
                if (afterBlank || parseListItem (line, next) || startsBlock (lines, i))
                    break;

                content.push_back (trimmed (line));
            }

            while (! content.empty() && isBlank (content.back()))
                content.pop_back();

            items.push_back (content);

            // Blank lines between items keep the list going, loose.
            auto next = i;

            while (next < lines.size() && isBlank (lines[next]))
                ++next;

            ListItem following;

            // A sibling must be the same kind and must start left of this item's content column. A
            // bullet after numbered items ends this list, and render then starts a new list.
            if (next < lines.size() && parseListItem (lines[next], following) && following.ordered == ordered
                && following.indent < item.contentIndent)
            {
                loose = loose || afterBlank || next > i;
                i = next;
                item = following;
                continue;
            }

            break;
        }

        std::string out = ordered ? "<ol>\n" : "<ul>\n";

        for (const auto& content : items)
        {
            BlockWriter inner (anchors, sections);
            out += "<li>" + inner.render (content, ! loose) + "</li>\n";
        }

        return out + (ordered ? "</ol>\n" : "</ul>\n");
    }

    std::string blockQuote (const Lines& lines, size_t& i)
    {
        Lines quoted;

        // The quote runs up to the next blank line. Lines without ">" stay in it as continuation,
        // and one ">" plus one space after it is stripped.
        for (; i < lines.size() && ! isBlank (lines[i]); ++i)
        {
            auto line = trimmed (lines[i]);

            if (startsWith (line, ">"))
                line = line.substr (line.size() > 1 && line[1] == ' ' ? 2 : 1);

            quoted.push_back (line);
        }

        BlockWriter inner (anchors, sections);
        return "<blockquote>\n" + inner.render (quoted) + "</blockquote>\n";
    }

    // Refer to makePage's anchor set and section list. Every nested writer shares them, so they
    // must outlive all writers.
    std::set<std::string>& anchors;
    std::vector<Section>& sections;
};

Lines splitLines (const std::string& text)
{
    Lines lines;
    std::string line;

    for (const auto c : text)
    {
        if (c == '\n')
        {
            lines.push_back (line);
            line.clear();
        }
        else if (c == '\t')
        {
            // A tab moves to the next multiple-of-four column, so after "ab" it adds two spaces.
            // Carriage returns are dropped, and a last line without a newline is kept only if it
            // is not empty.
            line += std::string (4 - line.size() % 4, ' ');
        }
        else if (c != '\r')
        {
            line += c;
        }
    }

    if (! line.empty())
        lines.push_back (line);

    return lines;
}

// The stylesheet is placed inline in each page's head; :target leaves a small margin above the
// section a redirect jumps to.
const char* const style = R"(
body { margin: 0; background: #0c1318; color: #c8d8d0; font: 16px/1.5 sans-serif; }
main { max-width: 52em; margin: 0 auto; padding: 1em 1.5em 4em; }
h1, h2, h3 { color: #e4eee8; line-height: 1.25; }
h2 { margin-top: 2em; border-bottom: 1px solid #272f34; padding-bottom: 0.2em; }
a { color: #8fc8a8; }
code { font-family: monospace; font-size: 0.92em; background: #1a2628; padding: 0.1em 0.3em; border-radius: 3px; }
pre { background: #1a2628; padding: 0.8em 1em; overflow-x: auto; border-radius: 4px; }
pre code { padding: 0; background: none; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #272f34; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #121b20; }
blockquote { margin: 1em 0; padding: 0 1em; border-left: 3px solid #5e806c; }
:target { scroll-margin-top: 0.5em; }
)";
} // namespace

std::string headingAnchor (const std::string& headingText)
{
    std::string anchor;

    for (const auto c : headingText)
    {
        const auto byte = (unsigned char) c;

        // Bytes 0x80 and above are kept, so UTF-8 text survives. Each space becomes a dash and
        // other punctuation is dropped, so "MIDI & CV" gives "midi--cv".
        if (byte >= 0x80 || std::isalnum (byte) || c == '-' || c == '_')
            anchor += (char) std::tolower (byte);
        else if (c == ' ')
            anchor += '-';
    }

    return anchor;
}

Page makePage (const std::string& markdown)
{
    Page page;
    std::set<std::string> anchors;
    BlockWriter writer (anchors, page.sections);
    const auto body = writer.render (splitLines (markdown));
    // The title is the first recorded section's title, or empty when no heading produced an
    // anchor.
    page.title = page.sections.empty() ? std::string() : page.sections.front().title;

    page.html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>" + escaped (page.title) + "</title>\n"
                "<style>" + style + "</style>\n</head>\n<body>\n<main>\n"
              + body + "</main>\n</body>\n</html>\n";
    return page;
}

std::string makeSectionPage (const Section& section, const std::string& pageTitle, const std::string& pageAddress)
{
    // Redirects at once with a meta refresh, and adds a link for browsers that do not follow it.
    // For section "Install" on page "Guide" the title is "Install - Guide"; it is the section
    // title alone when the page title is empty or the same.
    const auto target = escaped (pageAddress + "#" + section.anchor);
    const auto title = escaped (section.title + (pageTitle.empty() || pageTitle == section.title ? "" : " - " + pageTitle));

    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\">\n"
           "<title>" + title + "</title>\n</head>\n<body>\n"
           "<p><a href=\"" + target + "\">" + title + "</a></p>\n</body>\n</html>\n";
}
} // namespace HelpPage
