// The fraction pickers: which index a click picks, which cell the parameter highlights,
// and that a pick writes one gesture only when it changes the value.

#include "processor/engine/Fractions.h"
#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/helpers/RepaintingWindow.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/controls/FractionGrid.h"
#include "ui/controls/FractionGridLabels.h"

#include <gtest/gtest.h>

#include <thread>

using namespace pulsotrope::testing;
namespace Frac = GUIConstants::Frac;

namespace
{
/** The denominator grid of channel A, 16 cells of 20 px. */
struct DenominatorGrid
{
    // The arguments are the parameter id, the labels, the cell count and the separator cell. 320
    // px over 16 cells gives cells of 20 px.
    explicit DenominatorGrid (ProcessorFixture& f)
        : grid (f.tree, "denominatorIndex", Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex)
    {
        grid.setSize (320, 30);
        grid.onChange = [this] { ++changes; };
    }

    // y 15 is the vertical middle of the 30 px height, so only x chooses the cell.
    void clickAt (float x) { grid.mouseDown (mouseEventAt (grid, { x, 15.0f })); }
    // Clicks at the cell's centre, 10 px in from its left edge.
    void clickCell (int cell) { clickAt (20.0f * (float) cell + 10.0f); }

    FractionGrid grid;
    int changes = 0;
};
} // namespace

TEST (FractionGrid, TheLabelsAreTheEnginesFractionValues)
{
    ASSERT_EQ (Frac::numCount, Fractions::numNumerators);
    for (int i = 0; i < Frac::numCount; ++i)
        EXPECT_EQ (juce::String (Frac::numLabels[i]), juce::String (Fractions::numValues[i]));

    ASSERT_EQ (Frac::denCombinedCount, Fractions::numDenominators + 1);
    for (int cell = 0; cell < Frac::denCombinedCount; ++cell)
    {
        // Cells after the separator hold index cell − 1, so 16 cells carry the 15 denominators and
        // one empty separator.
        const auto index = cell < Frac::denSeparatorIndex ? cell : cell - 1;
        const juce::String expected = cell == Frac::denSeparatorIndex ? "" : juce::String (Fractions::denValues[index]);
        EXPECT_EQ (juce::String (Frac::denCombinedLabels[cell]), expected) << cell;
    }
}

TEST (FractionGrid, AClickPicksTheIndexOfItsCellSkippingTheSeparator)
{
    struct Case
    {
        float x;
        int index;   // written; -1: nothing happens
    };

    // x / 20 gives the cell, and cells past separator cell 11 pick index cell − 1. A click outside
    // clamps to the first or last cell, and a click on the separator does nothing.
    const Case cases[] = {
        { 10.0f, 0 },
        { 79.0f, 3 },
        { 210.0f, 10 },
        { 230.0f, -1 },  // the separator, cell 11
        { 250.0f, 11 },  // cell 12
        { 310.0f, 14 },  // cell 15
        { 400.0f, 14 },  // beyond the last cell
        { -5.0f, 0 },    // before the first
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        fixture.setRaw ("denominatorIndex", 5.0f);
        DenominatorGrid g (fixture);
        ParameterActivity activity (fixture.processor, { "denominatorIndex" });

        g.clickAt (c.x);
        const auto expected = c.index < 0 ? 5.0f : (float) c.index;
        EXPECT_FLOAT_EQ (fixture.raw ("denominatorIndex"), expected) << c.x;
        EXPECT_EQ (g.changes, c.index < 0 ? 0 : 1) << c.x;
        // A gesture starts only where the pick changes the value set beforehand, 5. onChange fires
        // for every pick except the separator.
        EXPECT_EQ (activity.gesturesBegun, c.index < 0 || c.index == 5 ? 0 : 1) << c.x;
    }
}

TEST (FractionGrid, TheCurrentIndexIsHighlighted)
{
    struct Case
    {
        int cells, separator;
        const char* id;
        float value;
        int selected;
    };

    // The reverse mapping: an index at or past the separator is shown one cell later (11 → 12, 14
    // → 15). An index beyond the cells shows the last one; with 5 cells and separator 2, index 9
    // clamps to cell 4.
    const Case cases[] = {
        { 16, 11, "denominatorIndex", 0.0f, 0 },
        { 16, 11, "denominatorIndex", 10.0f, 10 },
        { 16, 11, "denominatorIndex", 11.0f, 12 },
        { 16, 11, "denominatorIndex", 14.0f, 15 },
        { 13, -1, "numeratorIndex", 12.0f, 12 },
        { 5, -1, "numeratorIndex", 12.0f, 4 },  // beyond the cells: the last one
        { 5, 2, "numeratorIndex", 9.0f, 4 },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        fixture.setRaw (c.id, c.value);
        FractionGrid grid (fixture.tree, c.id, Frac::denCombinedLabels, c.cells, c.separator);
        EXPECT_EQ (grid.selectedCell, c.selected) << c.id << " " << c.value << " of " << c.cells;
    }

    // And it follows the parameter, also from another thread.
    ProcessorFixture fixture;
    DenominatorGrid g (fixture);
    // On the message thread the highlight follows at once: index 12 sits past the separator, in
    // cell 13.
    fixture.setRaw ("denominatorIndex", 12.0f);
    EXPECT_EQ (g.grid.selectedCell, 13);

    std::thread automation ([&] { fixture.setRaw ("denominatorIndex", 3.0f); });
    automation.join();
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (g.grid.selectedCell != 3 && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (g.grid.selectedCell, 3);
}

TEST (FractionGrid, APickThatChangesTheValueIsOneUndoStepAndAPickOfTheSameValueNone)
{
    ProcessorFixture fixture;
    DenominatorGrid g (fixture);
    ParameterActivity activity (fixture.processor, { "denominatorIndex" });
    const auto undoSteps = fixture.processor.undoStack.size();

    g.clickCell (13); // index 12
    EXPECT_FLOAT_EQ (fixture.raw ("denominatorIndex"), 12.0f);
    EXPECT_EQ (activity.gesturesBegun, 1);
    EXPECT_EQ (activity.gesturesEnded, 1);
    EXPECT_EQ (activity.writesTo ("denominatorIndex"), 1);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
    EXPECT_EQ (g.grid.selectedCell, 13);

    activity.clear();
    // Clicking the already chosen cell writes nothing and adds no undo step, but onChange still
    // runs.
    g.clickCell (13);
    EXPECT_EQ (activity.gesturesBegun, 0);
    EXPECT_EQ (activity.writesTo ("denominatorIndex"), 0);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
    EXPECT_EQ (g.changes, 2) << "onChange runs for every pick";
}

TEST (FractionGrid, WithoutItsParameterItShowsCellZeroAndWritesNothing)
{
    ProcessorFixture fixture;
    ParameterActivity activity (fixture.processor);
    // With an id absent from the tree, the grid shows cell 0, writes nothing and still calls
    // onChange on a click.
    FractionGrid grid (fixture.tree, "noSuchIndex", Frac::numLabels, Frac::numCount, -1);
    grid.setSize (260, 30);
    int changes = 0;
    grid.onChange = [&] { ++changes; };

    grid.mouseDown (mouseEventAt (grid, { 100.0f, 10.0f }));
    EXPECT_EQ (grid.selectedCell, 0);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (activity.totalWrites(), 0);
}

TEST (FractionGrid, PaintsCellsSelectionSeparatorAndLabels)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    fixture.setRaw ("denominatorIndex", 11.0f); // "7", cell 12
    DenominatorGrid g (fixture);
    const auto image = paintToImage (g.grid);

    // At y 4, x 243 lies in cell 12, x 223 in separator cell 11 and x 23 in cell 1. Pixel (0, 15)
    // is on the outline.
    EXPECT_EQ (image.getPixelAt (243, 4), juce::Colour (0xff386878)) << "selected";
    EXPECT_EQ (image.getPixelAt (223, 4), juce::Colour (0xff121b20)) << "separator";
    EXPECT_EQ (image.getPixelAt (23, 4), juce::Colour (0xff1c2c34)) << "other cells";
    EXPECT_EQ (image.getPixelAt (0, 15), juce::Colour (0xff2e4450)) << "outline";

    const auto text = isColour (juce::Colour (0xffe0f0e8), 90);
    // Counts label-coloured pixels within 90 of the text colour, inside cell 12 and inside the
    // separator cell less its edges.
    EXPECT_GT (countPixels (image, text, { 240, 0, 20, 30 }), 5) << "\"7\"";
    EXPECT_EQ (countPixels (image, text, { 221, 1, 18, 28 }), 0) << "the separator has no label";
}

// A host sends the index with every block: the grid repaints the two cells whose highlight
// moves, and nothing while the index stays (also when the value moves within its step).
TEST (FractionGrid, ANewIndexRepaintsTheTwoCellsAndTheSameIndexNothing)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    DenominatorGrid g (fixture);
    // The window records which areas the grid asks to repaint, so each step can count the pixels
    // redrawn.
    RepaintingWindow window (g.grid);
    auto frame = window.makeFrame();
    window.paintWhatWasRepainted (frame);
    constexpr int cellWidth = 20, height = 30;

    fixture.setRaw ("denominatorIndex", 4.0f);
    const auto pixels = window.paintWhatWasRepainted (frame);
    // No pixel differing by more than 2 is left unrepainted after the move from index 0 to 4.
    EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0);
    EXPECT_GT (pixels, 0);
    // Only old cell 0 and new cell 4 are redrawn, with an edge pixel on each side.
    EXPECT_LE (pixels, 2 * (cellWidth + 2) * height) << "two cells and their edges";

    auto& index = parameter (fixture.processor, "denominatorIndex");
    index.setValueNotifyingHost (index.getValue());
    EXPECT_EQ (window.paintWhatWasRepainted (frame), 0) << "the same index again";
    // A fifth of a step rounds to the same index, so the highlight stays and nothing repaints.
    index.setValueNotifyingHost (index.getValue() + 0.2f / (float) index.getNumSteps());
    EXPECT_EQ (window.paintWhatWasRepainted (frame), 0) << "within the same step";

    // Index 12 lies past the separator, so the highlight moves to cell 13.
    fixture.setRaw ("denominatorIndex", 12.0f); // past the separator
    window.paintWhatWasRepainted (frame);
    EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0);
}
