#pragma once

// What the module editor tests look for in captures of an editor's window: areas of it,
// how two captures differ, and the sidechain-monitor haze.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace pulsotrope::testing
{
/** The pixels of `area` in a capture of a window `windowWidth` pixels wide (as
    X11TestWindow::capture gives them), row by row. */
inline std::vector<uint32_t> capturedArea (const std::vector<uint32_t>& pixels, int windowWidth, juce::Rectangle<int> area)
{
    std::vector<uint32_t> result;
    result.reserve ((size_t) area.getWidth() * (size_t) area.getHeight());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            result.push_back (pixels[(size_t) (y * windowWidth + x)]);

    return result;
}

/** How many pixels two captures of the same size differ in (all of them when the sizes differ). */
inline int differingPixels (const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return (int) std::max (a.size(), b.size());

    int differing = 0;

    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;

    return differing;
}

/** Whether a captured pixel of the editor's plain background (0xff0c1318) shows the
    sidechain-monitor haze over it (0x59808080). */
inline bool isHazed (uint32_t pixel)
{
    const auto hazed = juce::Colour (0xff0c1318).overlaidWith (juce::Colour (0x59808080));
    const auto seen = juce::Colour (0xff000000 | pixel);
    return std::abs (seen.getRed() - hazed.getRed()) <= 2 && std::abs (seen.getGreen() - hazed.getGreen()) <= 2
        && std::abs (seen.getBlue() - hazed.getBlue()) <= 2;
}
} // namespace pulsotrope::testing
