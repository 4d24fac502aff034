/*
 * Shows an integer parameter as a row of clickable cells. One optional separator cell has no
 * index, so each cell after it stands for one index lower. follow maps a parameter value to a
 * cell, and indexOfCell maps a clicked cell back to a value, the two undoing each other. The
 * attachment calls follow on every value it reports. A click sends the value as one gesture and
 * then calls onChange. labels is indexed by cell, separator included, and paint never reads the
 * separator's entry.
 */
#include "ui/controls/FractionGrid.h"

#include "ui/controls/PulsotLookAndFeel.h"

#include <cmath>

namespace
{
const juce::Colour separatorColour { 0xff121b20 };
const juce::Colour selectedColour { 0xff386878 };
const juce::Colour cellColour { 0xff1c2c34 };
const juce::Colour outlineColour { 0xff2e4450 };
const juce::Colour textColour { 0xffe0f0e8 };
constexpr float labelFontHeight = 18.9f;
} // namespace

FractionGrid::FractionGrid (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                            const char* const* labelTexts, int numCells, int separatorCell)
    : parameter (tree.getParameter (parameterId)),
      labels (labelTexts),
      count (numCells),
      separatorIndex (separatorCell)
{
    // With no parameter there is no attachment, so the selection never changes and clicks only
    // call onChange.
    if (parameter != nullptr)
    {
        attachment = std::make_unique<SafeParameterAttachment> (tree, parameterId, [this] (float v) { follow (v); });
        // The first update selects the cell for the current value at once.
        attachment->sendInitialUpdate();
    }
}

FractionGrid::~FractionGrid()
{
    attachment.reset();
}

void FractionGrid::follow (float plainValue)
{
    // For example, with the separator at 3 and 7 cells, value 2 selects cell 2, value 3 selects
    // cell 4, and value 6 selects cell 6 (capped at the last cell).
    const auto n = juce::roundToInt (plainValue);
    const auto last = count - 1;
    const auto previous = selectedCell;

    if (separatorIndex < 0 || n < separatorIndex)
        selectedCell = juce::jlimit (0, juce::jmax (0, last), n);
    else
        selectedCell = juce::jmin (n + 1, last);

    // Only the two cells whose highlight changed (a host sends the same index again and again).
    if (selectedCell != previous)
    {
        repaint (cellArea (previous));
        repaint (cellArea (selectedCell));
    }
}

juce::Rectangle<float> FractionGrid::cellBounds (int cell) const noexcept
{
    // count is raised to 1 here, so an empty grid divides by 1, not 0.
    const auto cellWidth = (float) getWidth() / (float) juce::jmax (1, count);
    return { (float) cell * cellWidth, 0.0f, cellWidth, (float) getHeight() };
}

juce::Rectangle<int> FractionGrid::cellArea (int cell) const noexcept
{
    // A pixel more on each side: the cells' edges fall between pixels.
    return cellBounds (cell).getSmallestIntegerContainer().expanded (1, 0);
}

int FractionGrid::indexOfCell (int cell) const noexcept
{
    if (cell == separatorIndex)
        return -1;

    // The inverse of follow: with the separator at 3, cell 4 gives index 3.
    return separatorIndex >= 0 && separatorIndex < cell ? cell - 1 : cell;
}

void FractionGrid::mouseDown (const juce::MouseEvent& e)
{
    if (count < 1 || getWidth() <= 0)
        return;

    const auto cellWidth = (float) getWidth() / (float) count;

    // A click is mapped to a cell index; a pointer beyond either edge picks the first or the last
    // cell.
    auto cell = (int) (e.position.x / cellWidth);
    cell = cell < 0 ? 0 : juce::jmin (cell, count - 1);

    const auto index = indexOfCell (cell);

    // A click on the separator changes nothing and does not call onChange.
    if (index < 0)
        return;

    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) index);

    if (onChange)
        onChange();
}

void FractionGrid::paint (juce::Graphics& g)
{
    if (count < 1)
        return;

    g.setFont (getAveriaFont (labelFontHeight));

    for (int i = 0; i < count; ++i)
    {
        const auto cell = cellBounds (i);
        const auto isSeparator = i == separatorIndex;

        // The separator takes its own colour even when it matches selectedCell.
        g.setColour (isSeparator ? separatorColour : (i == selectedCell ? selectedColour : cellColour));
        g.fillRect (cell);
        g.setColour (outlineColour);
        g.drawRect (cell, 1.0f);

        if (! isSeparator)
        {
            g.setColour (textColour);
            // drawText's last argument lets a label too wide for its cell end in an ellipsis.
            g.drawText (labels[i], cell, juce::Justification::centred, true);
        }
    }
}
