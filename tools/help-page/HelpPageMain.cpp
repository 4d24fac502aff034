// pulsotrope_help_page <README.md> <help folder>...: makes the help the modules are
// installed with from the README, in every folder given: the page (index.html) and the
// page of each of its sections (sections/<anchor>.html). Each file is replaced only once
// its new copy is whole; section pages of headings that are gone are removed.

#include "tools/help-page/MarkdownPage.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

bool writeWhole (const fs::path& path, const std::string& text)
{
    auto partial = path;
    partial += ".part";

    {
        std::ofstream out (partial, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();

        if (! out)
            return false;
    }

    std::error_code error;
    fs::rename (partial, path, error);
    return ! error;
}

bool writeHelp (const fs::path& folder, const HelpPage::Page& page)
{
    const auto sections = folder / HelpPage::sectionFolder;
    std::error_code error;
    fs::remove_all (sections, error);
    fs::create_directories (sections, error);

    if (error)
        return false;

    for (const auto& section : page.sections)
        if (! writeWhole (sections / (section.anchor + ".html"),
                          HelpPage::makeSectionPage (section, page.title, std::string ("../") + HelpPage::pageName)))
            return false;

    // Last: the build knows the help is up to date by this file.
    return writeWhole (folder / HelpPage::pageName, page.html);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: pulsotrope_help_page <README.md> <help folder>...\n";
        return 2;
    }

    std::ifstream in (argv[1], std::ios::binary);
    std::stringstream markdown;
    markdown << in.rdbuf();

    if (! in)
    {
        std::cerr << "pulsotrope_help_page: cannot read " << argv[1] << "\n";
        return 1;
    }

    const auto page = HelpPage::makePage (markdown.str());

    for (int i = 2; i < argc; ++i)
    {
        if (! writeHelp (argv[i], page))
        {
            std::cerr << "pulsotrope_help_page: cannot write the help into " << argv[i] << "\n";
            return 1;
        }
    }

    return 0;
}
