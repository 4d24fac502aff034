// The grid the row controls share, at the sizes the rows get.

#include "ui/controls/RowGrid.h"

#include <gtest/gtest.h>

TEST (RowGrid, PlacesTheColumnsLanesAndLinkButtonByTheDesignWidth)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> laneA, laneB, link;
    };

    const Case cases[] = {
        { 313, 40, { 67, 0, 222, 20 }, { 67, 20, 222, 20 }, { 288, 6, 28, 28 } },
        { 626, 41, { 135, 0, 445, 20 }, { 135, 20, 445, 21 }, { 590, 6, 28, 28 } },
        { 1252, 20, { 270, 0, 890, 10 }, { 270, 10, 890, 10 }, { 1194, 0, 28, 28 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const RowGrid grid (c.width, c.height);
        EXPECT_EQ (grid.laneA(), c.laneA);
        EXPECT_EQ (grid.laneB(), c.laneB);
        EXPECT_EQ (grid.linkButton(), c.link);
    }
}
