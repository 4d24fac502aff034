// The grid the row controls share, at the sizes the rows get.

#include "tests/helpers/ControlTestSupport.h"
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
        // Rows lower than the link button get a square link of their own height, inside
        // the row: "Dry" and "Wet" in the editor at its minimum size are 23 pixels high.
        { 1252, 20, { 270, 0, 890, 10 }, { 270, 10, 890, 10 }, { 1198, 0, 20, 20 } },
        { 376, 23, { 81, 0, 267, 11 }, { 81, 11, 267, 12 }, { 351, 0, 23, 23 } },
        { 376, 28, { 81, 0, 267, 14 }, { 81, 14, 267, 14 }, { 348, 0, 28, 28 } },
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

TEST (RowGrid, DrawsLabelsAtTheirDesignSizeWhereTheyFitAndSmallerWhereTheyDoNot)
{
    pulsotrope::testing::ScopedPulsotLookAndFeel lookAndFeel;
    const auto designWidth = getAveriaFont (RowGrid::labelFontHeight).getStringWidthFloat ("Momentum");

    struct Case
    {
        int rowHeight;
        float boxWidth, expectedHeight;
        const char* why;
    };

    const Case cases[] = {
        { 45, 112.0f, 25.5f, "the default size: lanes of 22 and a box wider than the label" },
        { 36, 112.0f, 25.5f, "lanes of 18, as Dry and Wet have at the default size" },
        { 83, 243.0f, 25.5f, "the maximum size: never larger than the design" },
        { 28, 112.0f, 25.5f * 14.0f / 18.0f, "lanes of 14 shrink it with them" },
        { 45, designWidth * 0.8f, 25.5f * 0.8f, "a box narrower than the label shrinks it to the box" },
        { 28, designWidth * 0.5f, 25.5f * 0.5f, "the narrower of the two limits wins" },
        { 45, 10.0f, FittedText::legibleFloor, "never below the legible floor" },
    };

    for (const auto& c : cases)
    {
        const auto font = RowGrid (626, c.rowHeight).labelFont ("Momentum", c.boxWidth);

        // Where nothing needs to shrink, exactly the design's font, so the label is drawn
        // as before.
        if (c.expectedHeight == RowGrid::labelFontHeight)
            EXPECT_EQ (font.getHeight(), RowGrid::labelFontHeight) << c.why;
        else
            EXPECT_NEAR (font.getHeight(), c.expectedHeight, 0.001f) << c.why;

        if (c.expectedHeight > FittedText::legibleFloor)
        {
            EXPECT_LE (font.getStringWidthFloat ("Momentum"), c.boxWidth) << c.why;
        }
    }
}
