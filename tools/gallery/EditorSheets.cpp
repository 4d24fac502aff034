// The sheets of the whole editor window: SANE and FAFO at the default size with echoes in
// the cascade display, the sidechain-monitor overlay, and the minimum size.

#include "tests/helpers/CascadeOnsets.h"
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
    EditorCell (const Setting& setting, int width, int height)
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
    return sheets;
}
} // namespace gallery
