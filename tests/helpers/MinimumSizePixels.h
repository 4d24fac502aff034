#pragma once

// What a host's window shows of the editor at its minimum size (900 x 574) in FAFO mode
// with "Dry" and "Wet" unlinked, read from the captured pixels (0xRRGGBB, row by row).
// At that size the echo-side panel lies at (491, 71, 376, 470); its rows' control column
// starts 81 pixels in and is 267 wide; "Inertia" takes the rows from 271, "Pan" from 450.

#include <cstdint>
#include <utility>
#include <vector>

namespace pulsotrope::testing::minimumSize
{
constexpr int width = 900, height = 574;
constexpr int echoSideX = 491, echoSideBottom = 71 + 470;

inline bool isBright (uint32_t pixel)
{
    return ((pixel >> 16) & 0xff) > 0x90 && ((pixel >> 8) & 0xff) > 0x80;
}

/** Light text pixels in the echo side's first four columns, along the "Inertia" row's
    upper lane: a label wider than its place runs up to the panel's left edge and is cut
    there; one that fits keeps its 4-pixel margin. */
inline int labelPixelsAtTheEchoSidesLeftEdge (const std::vector<uint32_t>& pixels, int stride)
{
    int count = 0;

    for (int y = 271; y < 271 + 14; ++y)
        for (int x = echoSideX; x < echoSideX + 4; ++x)
            count += isBright (pixels[(size_t) (y * stride + x)]) ? 1 : 0;

    return count;
}

/** The runs of the level bars' background colour (0x2c4450) down one column of the
    control column, from "Pan" to the panel's bottom: [first row, end row). Unlinked, each
    of "Dry" and "Wet" is one run of its two bars. */
inline std::vector<std::pair<int, int>> barRunsBelowPan (const std::vector<uint32_t>& pixels, int stride)
{
    constexpr uint32_t barColour = 0x2c4450;
    const auto x = echoSideX + 81 + 267 / 4; // left of the thumbs and the unity marks
    std::vector<std::pair<int, int>> runs;
    int start = -1;

    for (int y = 450; y <= echoSideBottom; ++y)
    {
        const auto onBar = y < echoSideBottom && (pixels[(size_t) (y * stride + x)] & 0xffffff) == barColour;

        if (onBar && start < 0)
            start = y;

        if (! onBar && start >= 0)
        {
            runs.emplace_back (start, y);
            start = -1;
        }
    }

    return runs;
}
} // namespace pulsotrope::testing::minimumSize
