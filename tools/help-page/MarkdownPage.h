#pragma once

// Turns the Markdown the README is written in into the HTML help page that the modules
// are installed with and the editor's help menu opens: headings (each with an anchor as
// its id), paragraphs, bulleted and numbered lists, block quotes, fenced code, tables and
// rules; code spans, strong and emphasised text, links and backslash escapes inline. Raw
// HTML in the Markdown is shown as text, never passed through.
//
// A desktop's opener (xdg-open) drops the anchor of a file:// address, so each section
// also gets a page of its own that sends the browser on to the section: the help menu
// opens those.

#include <string>
#include <vector>

namespace HelpPage
{
/** The anchor of a heading as documentation sites make it from the heading's text: lower
    case, blanks to dashes, letters, digits, dashes and underscores kept (letters beyond
    ASCII as they are), other punctuation dropped. */
std::string headingAnchor (const std::string& headingText);

struct Section
{
    std::string anchor, title;
};

struct Page
{
    /** The whole page, titled after its first heading. */
    std::string html;
    /** Its headings in order. A heading whose anchor an earlier one took gets "-1"
        appended, the next "-2", and so on; a heading without one is left out. */
    std::vector<Section> sections;
    std::string title;
};

Page makePage (const std::string& markdown);

/** The page of a section: it sends the browser on to the section's anchor in the page
    at `pageAddress` (relative to the section's page). */
std::string makeSectionPage (const Section&, const std::string& pageTitle, const std::string& pageAddress);

/** The help folder holds the page as "index.html" and the page of each section as
    "sections/<anchor>.html". */
inline constexpr const char* pageName = "index.html";
inline constexpr const char* sectionFolder = "sections";
} // namespace HelpPage
