/*
 * Maps the help menu's links to pages in the installed help folder and builds the About text.
 * findHelpFolder picks the folder from a module's path, getHelpFolder feeds it the running module,
 * and getSectionPage and getHelpPage only build paths under that folder; they do not check that
 * the files exist.
 */
#include "ui/editor/HelpLinks.h"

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

juce::File findHelpFolder (const juce::File& moduleFile)
{
    const auto folder = moduleFile.getParentDirectory();
    const auto contents = folder.getParentDirectory();

    // Example: a module at X.vst3/Contents/x86_64-linux/m.so has the parent folder x86_64-linux,
    // whose parent is Contents, so the help lies in X.vst3/Contents/Resources; a module at
    // plugins/m.clap gets plugins/ plus the help folder's name.
    if (contents.getFileName() == "Contents")
        return contents.getChildFile ("Resources").getChildFile (helpFolderName);

    return folder.getChildFile (helpFolderName);
}

juce::File getHelpFolder()
{
    return findHelpFolder (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::File getSectionPage (const Link& link, const juce::File& helpFolder)
{
    return helpFolder.getChildFile ("sections").getChildFile (juce::String (link.readmeSection) + ".html");
}

juce::File getHelpPage (const juce::File& helpFolder)
{
    return helpFolder.getChildFile ("index.html");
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
