#include "ui/editor/HelpLinks.h"

#ifndef PULSOTROPE_README_PATH
 #error "the build defines PULSOTROPE_README_PATH, the README the help menu links to"
#endif

namespace HelpLinks
{
const std::array<Link, 7>& getLinks()
{
    static const std::array<Link, 7> links { {
        { 1, "Velmoran", "about" },
        { 2, "Pulsotrope", "pulsotrope" },
        { 3, "Help", "using-the-editor" },
        { 4, "Pulsotrope on YouTube", "render-audio-through-the-plug-in" },
        { 5, "Community", "feedback-and-bug-reports" },
        { 6, "Report a bug or suggest a feature", "feedback-and-bug-reports" },
        { 7, "check for updates", "build-and-install" },
    } };

    return links;
}

juce::File getReadmeFile()
{
    return juce::File (juce::CharPointer_UTF8 (PULSOTROPE_README_PATH));
}

juce::URL getAddress (const Link& link)
{
    // The file's address is escaped by juce::URL; the anchor holds only letters and dashes.
    return juce::URL (juce::URL (getReadmeFile()).toString (false) + "#" + link.readmeSection);
}

juce::String getAboutMessage()
{
    return juce::String ("Pulsotrope ") + buildTag + "\n"
         + "A stereo echo whose delay times follow the onsets of the incoming audio.\n"
         + "Velmoran\n"
         + "Built with JUCE. Fonts: Averia Gruesa Libre and Barlow Condensed (SIL Open Font License 1.1), "
           "Unifont (GNU GPL 2).";
}
} // namespace HelpLinks
