#pragma once

// What the help menu links to and what its About box says. The links open sections of
// the project's own README, which the build knows the place of.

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

/** The help menu's seven links, in menu order. */
const std::array<Link, 7>& getLinks();

/** The README this build was made from. */
juce::File getReadmeFile();

/** The address a link opens: the README file with the section's anchor. */
juce::URL getAddress (const Link&);

/** The build tag the About box names. */
inline constexpr const char* buildTag = "0.9.8i";

/** The About box's text; its first line is the product name and the build tag. */
juce::String getAboutMessage();
} // namespace HelpLinks
