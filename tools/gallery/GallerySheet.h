#pragma once

// The gallery's sheets: captioned cells, each holding one control painted at its own
// size, written as one PNG per sheet. Each gallery source file contributes sheets
// through a function declared at the end of this header.

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace gallery
{
inline constexpr float scale = 2.0f;
inline const juce::Colour sheetColour (0xff10171d);
inline const juce::Colour captionColour (0xff90b0a8);

/** A sheet of captioned cells, each holding one control painted at its own size. */
class Sheet
{
public:
    /** `pixelScale` is the sheet's pixels per component pixel: 2 for a close look at the
        controls, 1 where a picture must show the editor exactly as a window does. */
    Sheet (juce::String titleIn, int columnsIn, int cellWidthIn, int cellHeightIn, float pixelScaleIn = scale)
        : title (std::move (titleIn)), columns (columnsIn), cellWidth (cellWidthIn), cellHeight (cellHeightIn),
          pixelScale (pixelScaleIn)
    {
    }

    template <typename ComponentType>
    ComponentType& add (std::unique_ptr<ComponentType> component, const juce::String& caption)
    {
        auto& reference = *component;
        cells.push_back ({ std::move (component), caption });
        return reference;
    }

    /** Paints every cell; returns false when the file could not be written. */
    bool writeTo (const juce::File& folder) const
    {
        const auto rows = ((int) cells.size() + columns - 1) / columns;
        const auto width = columns * (cellWidth + gap) + gap;
        const auto height = titleHeight + rows * (cellHeight + captionHeight + gap) + gap;

        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * pixelScale),
                           juce::roundToInt ((float) height * pixelScale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (pixelScale));
            g.fillAll (sheetColour);
            g.setColour (captionColour);
            g.setFont (getAveriaFont (18.0f));
            g.drawText (title, gap, 0, width - 2 * gap, titleHeight, juce::Justification::centredLeft);

            for (size_t i = 0; i < cells.size(); ++i)
            {
                const auto column = (int) i % columns, row = (int) i / columns;
                const auto x = gap + column * (cellWidth + gap);
                const auto y = titleHeight + row * (cellHeight + captionHeight + gap);
                auto& component = *cells[i].component;

                {
                    juce::Graphics::ScopedSaveState state (g);
                    g.setOrigin (x + (cellWidth - component.getWidth()) / 2, y + (cellHeight - component.getHeight()) / 2);
                    component.paintEntireComponent (g, false);
                }

                g.setColour (captionColour);
                g.setFont (getAveriaFont (13.0f));
                g.drawText (cells[i].caption, x, y + cellHeight, cellWidth, captionHeight, juce::Justification::centred);
            }
        }

        // JUCE's PNG writer ignores failed writes to its stream (a full disk, say), so
        // the file is written in one go and its size checked.
        juce::MemoryOutputStream png;

        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return false;

        const auto file = folder.getChildFile (title.toLowerCase().replaceCharacter (' ', '-') + ".png");
        return file.replaceWithData (png.getData(), png.getDataSize()) && file.getSize() == (juce::int64) png.getDataSize();
    }

private:
    static constexpr int gap = 14, titleHeight = 34, captionHeight = 20;

    struct Cell
    {
        std::unique_ptr<juce::Component> component;
        juce::String caption;
    };

    juce::String title;
    int columns, cellWidth, cellHeight;
    float pixelScale;
    std::vector<Cell> cells;
};

template <typename ComponentType, typename... Args>
std::unique_ptr<ComponentType> sized (int width, int height, Args&&... args)
{
    auto component = std::make_unique<ComponentType> (std::forward<Args> (args)...);
    component->setSize (width, height);
    return component;
}


using Sheets = std::vector<Sheet>;

/** The sheets of the basic controls: sliders, buttons, curve circles, meters, tooltips, fonts. */
Sheets makeBasicControlSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The sheets of the centre panel (SANE, FAFO, busy, minimum size) and the maker logos. */
Sheets makeCenterPanelSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The cascade display, the range row, the fraction and slew/throw grids and the onset source row. */
Sheets makeCompositeControlSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The stereo slider row in its main states. */
Sheets makeRowSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The sheets of the top bar, its buttons, dialogs and message boxes, and the preferences. */
Sheets makeTopBarSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The sheet of the output filter row. */
Sheets makeOutFilterSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The onset-side panel in SANE and FAFO mode at the editor's default size. */
Sheets makeLeftPanelSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The sheet of the echo-side panel (SANE, FAFO, unlinked, send mode, minimum size). */
Sheets makeRightPanelSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);

/** The whole editor: SANE and FAFO, the sidechain-monitor overlay, the minimum size, and
    the window in its own pixels at 900 x 574, 1127 x 724, 1340 x 875 and 2800 x 1640,
    linked and unlinked. */
Sheets makeEditorSheets (PulsotropeProcessor&, const PulsotLookAndFeel&);
} // namespace gallery
