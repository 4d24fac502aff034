#pragma once

// What the help menu links to and what its About box says. The links open sections of the
// help the modules are installed with: a page made from the README at build time, in a
// folder inside the VST3 bundle's Contents/Resources and beside the CLAP module. Each
// section also has a page of its own that sends the browser on to it, since a desktop's
// opener drops the anchor of a file:// address.

#include <juce_core/juce_core.h>

#include <array>

namespace HelpLinks
{
struct Link
{
    int menuId;
    const char* text;
    /** The README section, as the anchor of its heading. */
    const char* readmeSection;
};

/** The help menu's seven links, in menu order. The items that have no page of ours (the
    videos, the community, the updates) open the section that fits them best. */
const std::array<Link, 7>& getLinks();

/** The name of the help folder the modules are installed with. */
inline constexpr const char* helpFolderName = "Pulsotrope-help";

/** The help folder of a module at `moduleFile`: in the Resources folder of the bundle when
    the module lies in a bundle's Contents (Pulsotrope.vst3/Contents/x86_64-linux/),
    otherwise beside the module. */
juce::File findHelpFolder (const juce::File& moduleFile);

/** The help folder of the running module (juce::File::currentExecutableFile names the
    module itself when the code runs in a plug-in). */
juce::File getHelpFolder();

/** The page that opens a link's section, in the help folder `helpFolder`. */
juce::File getSectionPage (const Link&, const juce::File& helpFolder);

/** The help page itself, in the help folder `helpFolder`. */
juce::File getHelpPage (const juce::File& helpFolder);

/** The build tag the About box names. */
inline constexpr const char* buildTag = "0.9.8i";

/** The About box's text; its first line is the product name and the build tag. */
juce::String getAboutMessage();
} // namespace HelpLinks
