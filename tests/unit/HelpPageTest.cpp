// The help page made from the README: the HTML of each kind of Markdown the README uses,
// the anchors of its headings, text that must never become markup, the pages that send
// the browser on to a section, and the README itself.

#include "tools/help-page/MarkdownPage.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

namespace
{
/** The page's body, between <main> and </main>. */
std::string bodyOf (const std::string& markdown)
{
    // The body begins after the 7 characters of "<main>\n" and ends just before "</main>".
    const auto html = HelpPage::makePage (markdown).html;
    const auto start = html.find ("<main>\n") + 7;
    return html.substr (start, html.find ("</main>") - start);
}

// Counts occurrences that do not overlap: each search resumes after the whole match, so "aa"
// occurs once in "aaa".
int count (const std::string& text, const std::string& part)
{
    int n = 0;

    for (auto at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
        ++n;

    return n;
}
} // namespace

TEST (HelpPage, EachKindOfMarkdownBecomesItsHtml)
{
    struct Case
    {
        const char* what;
        std::string markdown, html;
    };

    // Each case is compared with the whole body, so a stray newline fails it. Cases to note: words
    // joined by underscores and a lone "2 * 3" stay plain text, two trailing spaces give no line
    // break, a table row with too few cells is filled with empty cells, and raw HTML is escaped.
    const Case cases[] = {
        { "headings", "# Title\n\n### Sub *part* ###\n", "<h1 id=\"title\">Title</h1>\n<h3 id=\"sub-part\">Sub <em>part</em></h3>\n" },
        { "a paragraph over lines", "one\ntwo  \nthree\n", "<p>one\ntwo\nthree</p>\n" },
        { "code, strong, emphasis", "`a*b*` **bold** *em* _em_ snake_case_name 2 * 3\n",
          "<p><code>a*b*</code> <strong>bold</strong> <em>em</em> <em>em</em> snake_case_name 2 * 3</p>\n" },
        { "code spans of several backticks", "``a ` b`` and ` `` `\n", "<p><code>a ` b</code> and <code>``</code></p>\n" },
        { "links", "[the **page**](https://example.org/a?b=1&c=2)\n",
          "<p><a href=\"https://example.org/a?b=1&amp;c=2\">the <strong>page</strong></a></p>\n" },
        { "backslash escapes", "\\*not em\\* \\`not code\\` a\\b\n", "<p>*not em* `not code` a\\b</p>\n" },
        { "a tight list with a line that goes on", "- one\n  goes on\n- `two`\n", "<ul>\n<li>one\ngoes on\n</li>\n<li><code>two</code>\n</li>\n</ul>\n" },
        { "a loose list", "- one\n\n- two\n", "<ul>\n<li><p>one</p>\n</li>\n<li><p>two</p>\n</li>\n</ul>\n" },
        { "a numbered list", "1. one\n2. two\n", "<ol>\n<li>one\n</li>\n<li>two\n</li>\n</ol>\n" },
        { "a list inside a list", "- one\n  - inner\n- two\n", "<ul>\n<li>one\n<ul>\n<li>inner\n</li>\n</ul>\n</li>\n<li>two\n</li>\n</ul>\n" },
        { "a paragraph that a list interrupts", "text\n- item\n", "<p>text</p>\n<ul>\n<li>item\n</li>\n</ul>\n" },
        { "fenced code", "```sh\nmake <all> && run\n  indented\n```\n", "<pre><code>make &lt;all&gt; &amp;&amp; run\n  indented\n</code></pre>\n" },
        { "a fence inside another", "~~~\n```\n~~~\n", "<pre><code>```\n</code></pre>\n" },
        { "a table", "| A | `b|c` |\n|---|:-:|\n| x \\| y | **z** |\n| short |\n",
          "<table>\n<thead>\n<tr><th>A</th><th><code>b|c</code></th></tr>\n</thead>\n<tbody>\n"
          "<tr><td>x | y</td><td><strong>z</strong></td></tr>\n<tr><td>short</td><td></td></tr>\n</tbody>\n</table>\n" },
        { "a quote", "> quoted\n> text\n", "<blockquote>\n<p>quoted\ntext</p>\n</blockquote>\n" },
        { "a rule", "above\n\n---\n\nbelow\n", "<p>above</p>\n<hr>\n<p>below</p>\n" },
        { "raw HTML stays text", "<script>alert(\"x\")</script> & <b>\n", "<p>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &lt;b&gt;</p>\n" },
        { "Windows line ends", "# A\r\n\r\ntext\r\n", "<h1 id=\"a\">A</h1>\n<p>text</p>\n" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (bodyOf (c.markdown), c.html) << c.what;
}

TEST (HelpPage, HeadingsGetTheAnchorsDocumentationSitesGiveThem)
{
    // Anchors are lowercased with spaces as hyphens; other punctuation is dropped, underscores and
    // hyphens stay, and non-ASCII letters pass through unchanged, not lowercased.
    const std::pair<const char*, const char*> anchors[] = {
        { "Build and install", "build-and-install" },
        { "The `.clap` module, 1.2!", "the-clap-module-12" },
        { "Render audio through the plug-in", "render-audio-through-the-plug-in" },
        { "snake_case and CAPS", "snake_case-and-caps" },
        { "\xc3\x89t\xc3\xa9 (summer)", "\xc3\x89t\xc3\xa9-summer" },
    };

    for (const auto& [heading, anchor] : anchors)
        EXPECT_EQ (HelpPage::headingAnchor (heading), anchor) << heading;

    // A repeated heading's anchor is made unique; a heading without one is no section.
    const auto page = HelpPage::makePage ("# Notes\n## Notes\n## Notes\n## !!!\n");
    // Only three sections: "!!!" yields no anchor, so it is no section. The h1 counts as the first
    // section, its repeats get -1 and -2, and the page title comes from the first heading.
    ASSERT_EQ (page.sections.size(), 3u);
    EXPECT_EQ (page.sections[0].anchor, "notes");
    EXPECT_EQ (page.sections[1].anchor, "notes-1");
    EXPECT_EQ (page.sections[2].anchor, "notes-2");
    EXPECT_NE (page.html.find ("<h2 id=\"notes-2\">Notes</h2>"), std::string::npos);
    EXPECT_EQ (page.title, "Notes");
    EXPECT_NE (page.html.find ("<title>Notes</title>"), std::string::npos);
}

TEST (HelpPage, ASectionsPageSendsTheBrowserOnToItsAnchor)
{
    // The arguments are the section (anchor and heading), the site name and the page to send the
    // browser to.
    const auto html = HelpPage::makeSectionPage ({ "using-the-editor", "Using <the> editor" }, "Pulsotrope", "../index.html");
    // A refresh with a delay of 0 sends the browser at once to the target page plus "#" and the
    // anchor.
    EXPECT_NE (html.find ("<meta http-equiv=\"refresh\" content=\"0; url=../index.html#using-the-editor\">"), std::string::npos) << html;
    EXPECT_NE (html.find ("<a href=\"../index.html#using-the-editor\">"), std::string::npos) << "a link for browsers that do not follow";
    // The heading is escaped and joined to the site name with " - " to form the title.
    EXPECT_NE (html.find ("<title>Using &lt;the&gt; editor - Pulsotrope</title>"), std::string::npos) << html;
}

TEST (HelpPage, TheReadmeBecomesAWholePageWithASectionForEveryHeading)
{
    // PULSOTROPE_README_PATH is supplied to the test at build time; ASSERT stops the test if the
    // file is missing or empty.
    const auto readme = juce::File (PULSOTROPE_README_PATH).loadFileAsString().toStdString();
    ASSERT_FALSE (readme.empty());
    const auto page = HelpPage::makePage (readme);

    // Every heading outside the code blocks is a section, in order.
    std::vector<std::string> headings;
    // Lines starting with ``` toggle code blocks, and headings inside them are skipped. The
    // expected anchors are made without the -1 suffixes, so this matches only while the README's
    // headings are unique.
    bool inCode = false;
    juce::StringArray lines;
    lines.addLines (juce::String (readme));

    for (const auto& line : lines)
    {
        if (line.startsWith ("```"))
            inCode = ! inCode;
        else if (! inCode && line.startsWith ("#"))
            headings.push_back (HelpPage::headingAnchor (line.trimCharactersAtStart ("#").trim().toStdString()));
    }

    // The same number of sections as headings, then the same anchors in the same order, each also
    // present as an id attribute in the HTML.
    ASSERT_EQ (page.sections.size(), headings.size());

    for (size_t i = 0; i < headings.size(); ++i)
    {
        EXPECT_EQ (page.sections[i].anchor, headings[i]);
        EXPECT_NE (page.html.find ("id=\"" + headings[i] + "\""), std::string::npos) << headings[i];
    }

    EXPECT_EQ (page.title, "Pulsotrope");

    // Every element that is opened is closed.
    for (const auto* tag : { "p", "ul", "ol", "li", "pre", "code", "table", "tr", "th", "td", "strong", "em", "h1", "h2", "a" })
    {
        // Opening tags are counted both bare and with attributes (h1 id, a href); requiring ">" or
        // a space keeps "<p" from matching "<pre>".
        const auto opened = count (page.html, std::string ("<") + tag + ">") + count (page.html, std::string ("<") + tag + " ");
        EXPECT_EQ (opened, count (page.html, std::string ("</") + tag + ">")) << tag;
    }

    // Nothing of the Markdown is left as markup characters where it should have become HTML.
    EXPECT_EQ (page.html.find ("**"), std::string::npos);
    // No code fence may be left, and no line of the page may start with "#".
    EXPECT_EQ (page.html.find ("```"), std::string::npos);
    EXPECT_EQ (page.html.find ("\n#"), std::string::npos);
}
