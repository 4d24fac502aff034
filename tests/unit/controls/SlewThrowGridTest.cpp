// The slew/throw grid: its eight cells and four captions, their layout and painting.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/SlewThrowGrid.h"

#include <gtest/gtest.h>

using namespace pulsotrope::testing;

namespace
{
// The colour of the dot the grid paints at the centre of each visible cell; the paint test finds
// the dot by this colour and measures it.
const juce::Colour dotColour (0xff8a7030);
// Checked twice: as the colour the captions are given, and as the colour actually sampled inside a
// painted caption.
const juce::Colour captionBackground (0xff121b20);
} // namespace

// Both rows carry the same four kinds of cell, column by column, so tooltips and captions are
// indexed by column alone.
TEST (SlewThrowGrid, BuildsToggleCellsOrderCellsAndCaptions)
{
    SlewThrowGrid grid;
    const char* const tips[] = {
        "Inertia On/Off",
        "Momentum On/Off",
        "Click once to replace *after.* Double click adds *before* and keeps *after.*",
        "Click once to replace *before.* Double click adds *after* and keeps *before.*",
    };

    for (int row = 0; row < 2; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            // The cells are held by pointer and indexed [row][column]; the casts to size_t match
            // the containers' index type.
            auto& cell = *grid.cells[(size_t) row][(size_t) column];
            const auto isOrderCell = column >= 2;
            // Only columns 2 and 3 hold BeforeAfterButtons; the dynamic_cast tells them apart from
            // the plain toggle cells of columns 0 and 1.
            EXPECT_EQ (dynamic_cast<BeforeAfterButton*> (&cell) != nullptr, isOrderCell) << row << column;
            // A toggle cell flips its state on a click, while an order cell must not, as the
            // clicks at the end of this test show.
            EXPECT_EQ (cell.getClickingTogglesState(), ! isOrderCell) << row << column;
            EXPECT_EQ (cell.getButtonText(), "");
            EXPECT_EQ (cell.getTooltip(), tips[column]);
            EXPECT_EQ (cell.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2628));
            EXPECT_EQ (cell.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff285868));
            EXPECT_EQ (cell.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90a8a0));
            EXPECT_EQ (cell.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff5e806c));
            EXPECT_TRUE (cell.isVisible());
            EXPECT_EQ (cell.getParentComponent(), &grid);
        }
    }

    // One caption per column, shared by both rows of cells.
    const char* const captions[] = { "Inertia", "Momentum", "Before", "After" };
    for (int column = 0; column < 4; ++column)
    {
        auto& header = grid.headers[(size_t) column];
        EXPECT_EQ (header.getText(), captions[column]);
        EXPECT_EQ (header.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_FLOAT_EQ (header.getFont().getHeight(), 14.79f);
        EXPECT_EQ (header.findColour (juce::Label::textColourId), juce::Colour (0xfff0f5f0));
        EXPECT_EQ (header.findColour (juce::Label::backgroundColourId), captionBackground);
        EXPECT_EQ (header.findColour (juce::Label::outlineColourId), juce::Colour (0xffc8d8d0));
        EXPECT_TRUE (header.isOpaque());
        // A child with a higher index is painted after the others, so each caption is drawn over
        // the cells rather than hidden by them.
        EXPECT_GT (grid.getIndexOfChildComponent (&header), grid.getIndexOfChildComponent (grid.cells[1][3].get()))
            << "captions lie above the cells";
    }

    // Only the Inertia and Momentum cells toggle on a click.
    grid.cells[0][0]->triggerClick();
    // The second click goes to an order cell, whose toggle state must stay off.
    grid.cells[1][2]->triggerClick();
    // triggerClick posts its click to the message queue, so the loop must run before either click
    // has any effect.
    runMessageLoop();
    EXPECT_TRUE (grid.cells[0][0]->getToggleState());
    EXPECT_FALSE (grid.cells[1][2]->getToggleState());
    // The click leaves the order cell's timer running; it is stopped here so that it cannot fire
    // on a grid that is being destroyed.
    grid.beforeAfterCell (1, 2).stopTimer();
}

// setSize alone lays out the children, so the bounds are checked without showing the grid. The
// rows split the height in half: at 54 the second row starts at y = 27.
TEST (SlewThrowGrid, LaysOutFourColumnsWithCaptionsOnTheLineBetweenTheRows)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> firstCell, lastCell, firstCaption, lastCaption;
    };

    // Each caption is centred on its column and on the line between the rows. In the first case: x
    // = 130 + (94 - 75) / 2 = 139.5 → 139, y = 27 - 13 / 2 = 20.5 → 21. In the last case, 40 x 12
    // on the line at y = 5 gives y = -1, above the grid's top edge.
    const Case cases[] = {
        // The echo side at the editor's default size: cw = (396 - 2 * 10) / 4 = 94.
        { 558, 54, { 130, 0, 94, 27 }, { 412, 27, 94, 27 }, { 139, 21, 75, 13 }, { 421, 21, 75, 13 } },
        // The design width: cw = (445 - 2 * 10) / 4 = 106.25.
        { 626, 50, { 145, 0, 106, 25 }, { 463, 25, 106, 25 }, { 155, 19, 85, 12 }, { 474, 19, 85, 12 } },
        // Very small: the captions keep 40 x 12 and overlap.
        { 100, 10, { 23, 0, 16, 5 }, { 73, 5, 16, 5 }, { 11, -1, 40, 12 }, { 61, -1, 40, 12 } },
    };

    for (const auto& c : cases)
    {
        SlewThrowGrid grid;
        grid.setSize (c.width, c.height);
        EXPECT_EQ (grid.cells[0][0]->getBounds(), c.firstCell) << c.width;
        EXPECT_EQ (grid.cells[1][3]->getBounds(), c.lastCell) << c.width;
        EXPECT_EQ (grid.headers[0].getBounds(), c.firstCaption) << c.width;
        EXPECT_EQ (grid.headers[3].getBounds(), c.lastCaption) << c.width;
    }
}

// The caption over column 1 spans y 21 to 34, so both points below lie on it. The cell returned
// therefore shows that the caption does not take the click, and that the row line at 27 decides
// which cell does.
TEST (SlewThrowGrid, AClickOnACaptionReachesTheCellBeneath)
{
    SlewThrowGrid grid;
    grid.setSize (558, 54);
    // getComponentAt returns nothing for a component that is not visible, so the grid must be
    // shown first.
    grid.setVisible (true);
    const auto caption = grid.headers[1].getBounds();

    EXPECT_EQ (grid.getComponentAt (caption.getCentreX(), 23), grid.cells[0][1].get());
    EXPECT_EQ (grid.getComponentAt (caption.getCentreX(), 30), grid.cells[1][1].get());
}

// Row B is hidden, as it is while the channels are linked. Its area must stay fully transparent,
// while all four captions are still painted over it.
TEST (SlewThrowGrid, PaintsOutlinesAndDotsOnVisibleCellsOnlyAndCaptionsAlways)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    SlewThrowGrid grid;
    grid.setSize (558, 54);

    for (auto& cell : grid.cells[1])
        cell->setVisible (false); // row B while linked

    const auto image = paintToImage (grid);

    for (int column = 0; column < 4; ++column)
    {
        const auto upper = grid.cells[0][(size_t) column]->getBounds();
        const auto lower = grid.cells[1][(size_t) column]->getBounds();
        // A visible cell gets its dot at its centre, while the centre of a hidden cell gets
        // nothing at all (alpha 0).
        EXPECT_EQ (image.getPixelAt (upper.getCentreX(), upper.getCentreY()), dotColour) << column;
        EXPECT_EQ (image.getPixelAt (lower.getCentreX(), lower.getCentreY()).getAlpha(), 0) << column;
        // The outline is looked for on the cell's top edge, 20 pixels in from its left. It must be
        // brighter than the face 4 pixels lower by more than 0.2.
        EXPECT_GT (image.getPixelAt (upper.getX() + 20, upper.getY()).getBrightness(),
                   image.getPixelAt (upper.getX() + 20, upper.getY() + 4).getBrightness() + 0.2f)
            << column << ": the light outline over the cell's face";
        // A hidden cell gets no outline, not even on its bottom edge.
        EXPECT_EQ (image.getPixelAt (lower.getX() + 20, lower.getBottom() - 1).getAlpha(), 0) << column;

        const auto caption = grid.headers[(size_t) column].getBounds();
        // Sampled 2 pixels inside the caption's left edge, past the outline.
        EXPECT_EQ (image.getPixelAt (caption.getX() + 2, caption.getCentreY()), captionBackground) << column;
        // More than 5 pixels near the text colour (tolerance 90) inside the caption's inner area
        // show that the caption text is drawn.
        EXPECT_GT (countPixels (image, isColour (juce::Colour (0xfff0f5f0), 90), caption.reduced (2)), 5) << column;
    }

    // The dot's radius: 0.12 of the cell height, at least 3.
    const auto cell = grid.cells[0][0]->getBounds();
    // Clipping to the first cell keeps the other cells' dots out of the measurement.
    const auto dot = boundsOfPixels (image.getClippedImage (cell), isColour (dotColour, 30));
    // At this size 0.12 × 27 = 3.24, which exceeds the minimum of 3, so the width tests the
    // proportional rule: 6.48 wide, give or take 1.5 for antialiasing.
    EXPECT_NEAR (dot.getWidth(), 2 * 3.24f, 1.5f);
}
