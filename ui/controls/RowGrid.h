#pragma once

#include "ui/controls/FittedText.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The layout grid every row control shares (slider rows, the sidechain range row, the
    output filter row, the slew/throw grid, the onset source row).

    A row is laid out in a design width of 626 units, s = width / 626: the label column
    runs from 0 to the control column, which starts at int(135 s) and is int(445 s) wide;
    channel A takes the upper lane (height / 2, integer division) and channel B the rest;
    the 28 x 28 link button is centred on design x 604 and on the row's middle (in a row
    less than 28 pixels high it is a square of the row's height, so that it stays inside).

    Row labels are drawn 25.5 px high while channel A's lane is at least 18 px high, as
    every lane is at the editor's default size; in a lower lane they shrink with it, so
    that a label keeps between whatever lies above its row and channel B's lane. Either
    way they shrink further where they are wider than their box (FittedText).
*/
struct RowGrid
{
    static constexpr float designWidth = 626.0f;
    static constexpr float labelFontHeight = 25.5f;
    static constexpr int linkButtonSize = 28;
    static constexpr float fullLabelLaneHeight = 18.0f;

    RowGrid (int rowWidth, int rowHeight) noexcept
        : width (rowWidth), height (rowHeight), scale ((float) rowWidth / designWidth),
          controlX ((int) (135.0f * scale)), controlWidth ((int) (445.0f * scale)), laneHeight (rowHeight / 2)
    {
    }

    explicit RowGrid (const juce::Component& row) noexcept : RowGrid (row.getWidth(), row.getHeight()) {}

    juce::Rectangle<int> laneA() const noexcept { return { controlX, 0, controlWidth, laneHeight }; }
    juce::Rectangle<int> laneB() const noexcept { return { controlX, laneHeight, controlWidth, height - laneHeight }; }
    juce::Rectangle<int> lane (int channel) const noexcept { return channel == 0 ? laneA() : laneB(); }

    juce::Rectangle<int> linkButton() const noexcept
    {
        const auto size = juce::jmax (0, juce::jmin (linkButtonSize, height));
        return { linkButtonCentreX() - size / 2, juce::jmax (0, height / 2 - size / 2), size, size };
    }

    int linkButtonCentreX() const noexcept { return (int) (604.0f * scale); }

    /** The label font for a text in a box of the given width. */
    juce::Font labelFont (const juce::String& text, float boxWidth) const
    {
        const auto laneLimit = labelFontHeight * (float) laneHeight / fullLabelLaneHeight;
        return FittedText::fit (getAveriaFont (labelFontHeight), text, boxWidth, juce::jmin (labelFontHeight, laneLimit));
    }

    const int width, height;
    const float scale;
    const int controlX, controlWidth, laneHeight;
};
