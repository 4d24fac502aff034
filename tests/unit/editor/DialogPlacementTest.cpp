// Where a dialog opens for every place of the editor window on its screen: over the
// editor, and wholly on the screen, moved only as far as it has to be.

#include "ui/editor/DialogPlacement.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;
} // namespace

TEST (DialogPlacement, OverTheEditorAndWhollyOnTheScreen)
{
    // A screen right of another one, its usable area below a 30-pixel panel.
    const Rect screen (1920, 30, 2560, 1410);
    const juce::Point<int> dialog (400, 200);

    struct Case
    {
        const char* where;
        Rect editor;
        juce::Point<int> topLeft;
    };

    const Case cases[] = {
        { "in the middle: centred", { 2500, 400, 1340, 875 }, { 2970, 737 } },
        { "at the top: centred, the title in sight", { 2500, 30, 1340, 875 }, { 2970, 367 } },
        { "with its centre near the top: against the top", { 2500, -800, 1340, 875 }, { 2970, 30 } },
        { "above the screen: against the top", { 2500, -2000, 1340, 875 }, { 2970, 30 } },
        { "over the bottom edge: against the bottom", { 2500, 1200, 1340, 875 }, { 2970, 1240 } },
        { "over the right edge: against the right", { 4000, 400, 1340, 875 }, { 4080, 737 } },
        { "over the left edge: against the left", { 1000, 400, 1340, 875 }, { 1920, 737 } },
        { "over the bottom right corner", { 4300, 1300, 1340, 875 }, { 4080, 1240 } },
        { "smaller than the dialog: centred on it", { 3000, 500, 100, 60 }, { 2850, 430 } },
    };

    for (const auto& c : cases)
    {
        const auto placed = DialogPlacement::over (c.editor, dialog, screen);
        EXPECT_EQ (placed, Rect (c.topLeft.x, c.topLeft.y, dialog.x, dialog.y)) << c.where << ": " << placed.toString();
        EXPECT_TRUE (screen.contains (placed)) << c.where;
    }

    // Larger than the screen: its top left stays in sight.
    EXPECT_EQ (DialogPlacement::over ({ 2500, 400, 1340, 875 }, { 3000, 1600 }, screen), Rect (1920, 30, 3000, 1600));
}
