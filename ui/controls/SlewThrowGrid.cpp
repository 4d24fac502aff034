/*
 * Builds a grid of two rows and four columns of buttons, plus a caption label for each column. The
 * first two columns are click-toggling text buttons and the last two are BeforeAfterButtons; every
 * cell gets the same colours and its column's tooltip. resized splits the height into two
 * half-height rows inside a side padding taken from that half-height, and centres each caption on
 * the line between the rows. paintOverChildren then draws each visible cell's outline and centre
 * dot, and redraws the caption boxes and their fitted text on top. captionText supplies that text
 * from the headers' current bounds.
 */
#include "ui/controls/SlewThrowGrid.h"

#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/RowGrid.h"

namespace
{
const juce::Colour cellColour { 0xff1a2628 };
const juce::Colour cellOnColour { 0xff285868 };
const juce::Colour cellTextOffColour { 0xff90a8a0 };
const juce::Colour cellTextOnColour { 0xff5e806c };
const juce::Colour captionTextColour { 0xfff0f5f0 };
const juce::Colour captionBackgroundColour { 0xff121b20 };
const juce::Colour captionOutlineColour { 0xffc8d8d0 };
const juce::Colour cellOutlineColour { 0xfff0f5f0 };
const juce::Colour cellDotColour { 0xff8a7030 };
constexpr float captionFontHeight = 14.79f;

// Indexed by column, in the same order as the Column enum and colLabels_.
const char* const colTips[SlewThrowGrid::numColumns] = {
    "Inertia On/Off",
    "Momentum On/Off",
    "Click once to replace *after.* Double click adds *before* and keeps *after.*",
    "Click once to replace *before.* Double click adds *after* and keeps *before.*",
};
} // namespace

SlewThrowGrid::SlewThrowGrid()
{
    for (auto& row : cells)
    {
        for (int column = 0; column < numColumns; ++column)
        {
            std::unique_ptr<juce::TextButton> cell;

            // Only the two on/off columns toggle on click. The Before and After columns must hold
            // BeforeAfterButtons, because beforeAfterCell downcasts those cells to that type.
            if (column == inertiaColumn || column == momentumColumn)
            {
                cell = std::make_unique<juce::TextButton>();
                cell->setClickingTogglesState (true);
            }
            else
            {
                cell = std::make_unique<BeforeAfterButton>();
            }

            cell->setColour (juce::TextButton::buttonColourId, cellColour);
            cell->setColour (juce::TextButton::buttonOnColourId, cellOnColour);
            cell->setColour (juce::TextButton::textColourOffId, cellTextOffColour);
            cell->setColour (juce::TextButton::textColourOnId, cellTextOnColour);
            cell->setTooltip (colTips[column]);
            addAndMakeVisible (*cell);
            // The unique_ptr in cells owns the button; the component only refers to it as a child.
            row[(size_t) column] = std::move (cell);
        }
    }

    for (int column = 0; column < numColumns; ++column)
    {
        auto& header = headers[(size_t) column];
        header.setText (colLabels_[column], juce::dontSendNotification);
        header.setFont (getAveriaFont (captionFontHeight));
        header.setJustificationType (juce::Justification::centred);
        header.setColour (juce::Label::textColourId, captionTextColour);
        header.setColour (juce::Label::backgroundColourId, captionBackgroundColour);
        header.setColour (juce::Label::outlineColourId, captionOutlineColour);
        // The caption straddles both rows, so it must not take clicks; clicks on it pass through
        // to the cells beneath.
        header.setInterceptsMouseClicks (false, false);
        header.setOpaque (true);
        addAndMakeVisible (header);
    }
}

SlewThrowGrid::~SlewThrowGrid()
{
    // The cells are destroyed in the destructor body, so they are gone before the headers and the
    // Component base are destroyed.
    for (auto& row : cells)
        for (auto& cell : row)
            cell.reset();
}

BeforeAfterButton& SlewThrowGrid::beforeAfterCell (int row, int column) const
{
    // Precondition: only columns 2 and 3 hold BeforeAfterButtons, so the static_cast below is
    // valid only for them.
    jassert (column == beforeColumn || column == afterColumn);
    return static_cast<BeforeAfterButton&> (*cells[(size_t) row][(size_t) column]);
}

void SlewThrowGrid::resized()
{
    const RowGrid grid (*this);
    // Example: a height of 60 gives half 30 and pad 12. With controlWidth 400 each column is (400
    // - 24) * 0.25 = 94 wide, starting at controlX + 12.
    const auto half = getHeight() / 2;
    const auto pad = (int) ((float) half * 0.4f);
    const auto columnWidth = (float) (grid.controlWidth - 2 * pad) * 0.25f;
    const auto left = pad + grid.controlX;

    for (int row = 0; row < numRows; ++row)
        for (int column = 0; column < numColumns; ++column)
            cells[(size_t) row][(size_t) column]->setBounds (left + (int) ((float) column * columnWidth), row * half,
                                                             (int) columnWidth, half);

    // A caption is 80% of a column's width (at least 40) and a quarter of the component's height
    // (at least 12).
    const auto captionWidth = juce::jmax (40, (int) (columnWidth * 0.8f));
    const auto captionHeight = juce::jmax (12, getHeight() / 4);

    for (int column = 0; column < numColumns; ++column)
    {
        auto& header = headers[(size_t) column];
        // The caption is centred on its column's centre and on the row boundary at half. toFront
        // keeps it above the cells it overlaps.
        header.setBounds ((int) (((float) column + 0.5f) * columnWidth + (float) left - 0.5f * (float) captionWidth),
                          half - captionHeight / 2, captionWidth, captionHeight);
        header.toFront (false);
    }
}

void SlewThrowGrid::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children so the outline and dot sit on top of the button faces. Hidden cells,
    // such as a hidden row B, are skipped.
    for (const auto& row : cells)
    {
        for (const auto& cell : row)
        {
            if (! cell->isVisible())
                continue;

            const auto bounds = cell->getBounds().toFloat();
            g.setColour (cellOutlineColour);
            g.drawRoundedRectangle (bounds, 2.0f, 1.0f);

            // The dot's radius is 12% of the cell height, at least 3; a 30-pixel cell gives 3.6.
            const auto radius = juce::jmax (3.0f, 0.12f * bounds.getHeight());
            g.setColour (cellDotColour);
            g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (bounds.getCentre()));
        }
    }

    // The captions are drawn after the cell outlines and dots in this same pass, so their filled
    // boxes cover whatever of those overlaps them.
    for (int column = 0; column < numColumns; ++column)
    {
        const auto bounds = headers[(size_t) column].getBounds().toFloat();
        g.setColour (captionBackgroundColour);
        g.fillRect (bounds);
        g.setColour (captionOutlineColour);
        g.drawRect (bounds, 1.0f);
        g.setColour (captionTextColour);
        captionText (column).draw (g);
    }
}

FittedText SlewThrowGrid::captionText (int column) const
{
    // Uses the header's current bounds, so the result is meaningful only after resized has placed
    // the headers.
    const auto bounds = headers[(size_t) column].getBounds();
    const auto* caption = colLabels_[column];
    const auto font = FittedText::fit (getAveriaFont (captionFontHeight), caption, (float) (bounds.getWidth() - 4));
    return { caption, bounds, font, juce::Justification::centred };
}
