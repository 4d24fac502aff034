#pragma once

#include "ui/controls/BeforeAfterButton.h"
#include "ui/controls/FittedText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The two-row, four-column button grid of the echo side: per channel (row 0 A, row 1
    B) the glide on/off ("Inertia"), its overshoot ("Momentum") and whether the glide
    comes before or after the overshoot ("Before", "After"). The grid only builds, lays
    out and paints the cells and their column captions; its owner gives the cells their
    behaviour and shows or hides row B.
*/
class SlewThrowGrid : public juce::Component
{
public:
    enum Column
    {
        inertiaColumn = 0,
        momentumColumn = 1,
        beforeColumn = 2,
        afterColumn = 3
    };

    static constexpr int numRows = 2, numColumns = 4;
    static constexpr const char* colLabels_[numColumns] = { "Inertia", "Momentum", "Before", "After" };

    SlewThrowGrid();
    ~SlewThrowGrid() override;

    /** [row][column]: columns 0 and 1 are toggling text buttons, 2 and 3 BeforeAfterButtons. */
    std::array<std::array<std::unique_ptr<juce::TextButton>, numColumns>, numRows> cells;
    std::array<juce::Label, numColumns> headers;

    /** The Before or After cell of a row. */
    BeforeAfterButton& beforeAfterCell (int row, int column) const;

    /** A column's caption as paintOverChildren draws it over its header: centred, its
        font shrunk where the caption is wider than the header (less 2 pixels each side). */
    FittedText captionText (int column) const;

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlewThrowGrid)
};
