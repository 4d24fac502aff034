// The sheets of the whole editor window: SANE and FAFO at the default size with echoes in
// the cascade display, the sidechain-monitor overlay, the minimum size, and the window at
// its minimum, an in-between, the default and the maximum size, linked and unlinked, in
// its own pixels.

#include "tests/helpers/CascadeOnsets.h"
#include "tests/helpers/ChannelsApart.h"
#include "tools/gallery/GallerySheet.h"
#include "ui/editor/PulsotropeEditor.h"

#include <functional>
#include <utility>

namespace gallery
{
namespace
{
using P = PulsotropeProcessor;

void setPlain (PulsotropeProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

using Setting = std::function<void (PulsotropeProcessor&)>;

/** An editor on a processor of its own, opened on the given setting as a host opens it
    (made visible, which re-applies the stored mode and links), with a few seconds of
    onsets played into its cascade display and its meters at the published peaks. */
class EditorCell : public juce::Component
{
public:
    EditorCell (const Setting& setting, int width, int height, bool unlinkEverything = false)
    {
        setting (processor);
        processor.meterScA = 0.4f;
        processor.meterInA = 0.5f;
        processor.meterDryA = 0.35f;
        processor.meterWetA = 0.25f;

        editor = std::make_unique<PulsotropeEditor> (processor);
        editor->setSize (width, height);
        addAndMakeVisible (*editor);
        setSize (width, height);

        // As the double click on "Link All" does.
        if (unlinkEverything)
            editor->linkAllLogic.unlinkEverything();

        pulsotrope::testing::playCascadeOnsets (processor, editor->cascadeMeter, 75);
        updateMeters (*editor);
    }

    ~EditorCell() override
    {
        editor.reset();
    }

private:
    /** Every timer-driven meter in the editor takes the published values once. */
    static void updateMeters (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* meter = dynamic_cast<MeterBar*> (child))
                meter->timerCallback();

            updateMeters (*child);
        }
    }

    PulsotropeProcessor processor;
    std::unique_ptr<PulsotropeEditor> editor;
};

void fafoSetting (PulsotropeProcessor& processor)
{
    setPlain (processor, P::PID_FAFO_MODE, 1.0f);
}

/** FAFO with the sidechain chosen and its monitor on. */
void monitorSetting (PulsotropeProcessor& processor)
{
    fafoSetting (processor);
    setPlain (processor, P::PID_ONSET_SOURCE, 1.0f);
    setPlain (processor, P::PID_SC_MON, 1.0f);
}

void fafoChannelsApartSetting (PulsotropeProcessor& processor)
{
    pulsotrope::testing::setChannelsApart (processor);
    fafoSetting (processor);
}

/** The window at one size in its own pixels: SANE and FAFO, linked and unlinked. */
Sheet makeEditorSizeSheet (int width, int height)
{
    const auto defaults = [] (PulsotropeProcessor&) {};
    const auto size = juce::String (width) + " x " + juce::String (height);
    Sheet sheet ("Editor at " + juce::String (width) + "x" + juce::String (height), 2, width, height, 1.0f);

    sheet.add (std::make_unique<EditorCell> (defaults, width, height), "SANE, linked, at " + size);
    sheet.add (std::make_unique<EditorCell> (pulsotrope::testing::setChannelsApart, width, height, true), "SANE, unlinked, at " + size);
    sheet.add (std::make_unique<EditorCell> (fafoSetting, width, height), "FAFO, linked, at " + size);
    sheet.add (std::make_unique<EditorCell> (fafoChannelsApartSetting, width, height, true), "FAFO, unlinked, at " + size);
    return sheet;
}

Sheet makeEditorSheet (const juce::String& title, std::initializer_list<std::pair<Setting, juce::String>> cells,
                       int width, int height)
{
    Sheet sheet (title, (int) cells.size(), width, height);

    for (const auto& [setting, caption] : cells)
        sheet.add (std::make_unique<EditorCell> (setting, width, height), caption);

    return sheet;
}
} // namespace

Sheets makeEditorSheets (PulsotropeProcessor&, const PulsotLookAndFeel&)
{
    const auto defaults = [] (PulsotropeProcessor&) {};

    Sheets sheets;
    sheets.push_back (makeEditorSheet ("Editor", { { defaults, "SANE at the default size" },
                                                   { fafoSetting, "FAFO at the default size" } },
                                       PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight));
    sheets.push_back (makeEditorSheet ("Editor sidechain monitor", { { monitorSetting, "FAFO with the sidechain monitor on" } },
                                       PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight));
    sheets.push_back (makeEditorSheet ("Editor minimum size", { { defaults, "SANE at 900 x 574" },
                                                                { fafoSetting, "FAFO at 900 x 574" } },
                                       PulsotropeEditor::minWidth, PulsotropeEditor::minHeight));

    for (const auto& [width, height] : { std::pair { PulsotropeEditor::minWidth, PulsotropeEditor::minHeight },
                                         std::pair { 1127, 724 },
                                         std::pair { PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight },
                                         std::pair { PulsotropeEditor::maxWidth, PulsotropeEditor::maxHeight } })
        sheets.push_back (makeEditorSizeSheet (width, height));

    return sheets;
}
} // namespace gallery
