// The sheet of the echo-side panel at the editor's default size, in SANE and FAFO mode.

#include "tools/gallery/GallerySheet.h"
#include "ui/editor/RightPanel.h"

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

/** A panel on a processor of its own (so that no later cell changes what it shows),
    built on the given setting, on the editor's background with a margin that shows
    its corners. */
class PanelCell : public juce::Component
{
public:
    PanelCell (const Setting& setting, bool fafo, int width, int height)
        : panel (prepared (processor, setting))
    {
        addAndMakeVisible (panel);
        panel.setBounds (margin, margin, width, height);
        setSize (width + 2 * margin, height + 2 * margin);
        panel.showFafoControls (fafo);

        // The level bars at the published peaks.
        for (auto* row : { &panel.inRow, &panel.dryRow, &panel.wetRow })
            for (auto* meter : { row->meterA.get(), row->meterB.get() })
                meter->timerCallback();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff0c1318));
        g.fillRect (getLocalBounds()); // the sheet does not clip a cell to its bounds
    }

private:
    static PulsotropeProcessor& prepared (PulsotropeProcessor& p, const Setting& setting)
    {
        setting (p);
        p.meterInA = 0.5f;
        p.meterInB = 0.45f;
        p.meterDryA = 0.35f;
        p.meterDryB = 0.3f;
        p.meterWetA = 0.25f;
        p.meterWetB = 0.2f;
        return p;
    }

    static constexpr int margin = 4;
    PulsotropeProcessor processor;
    RightPanel panel;
};

/** A busy FAFO setting: everything unlinked with the channels apart, glide and
    overshoot on with After only on B, slew and fade times in milliseconds on B, an output
    filter with a bell, curves bent, M/S on. */
void unlinkedSetting (PulsotropeProcessor& processor)
{
    const std::pair<const char*, float> values[] = {
        { P::PID_IN_GAIN_LINK, 0.0f },     { P::PID_IN_GAIN_A, 1.0f },         { P::PID_IN_GAIN_B, 0.6f },
        { P::PID_FEEDBACK_A, 0.45f },      { P::PID_FEEDBACK_B, 0.6f },        { P::PID_XFEEDBACK_A, 0.2f },
        { P::PID_XFEEDBACK_B, 0.35f },     { P::PID_SWELL_MS_A, 40.0f },       { P::PID_SWELL_MS_B, 120.0f },
        { P::PID_FADE_MS_A, 300.0f },      { P::PID_FADE_MS_B, 800.0f },       { P::PID_SWELL_CURVE_A, 0.6f },
        { P::PID_SWELL_CURVE_B, -0.4f },   { P::PID_FADE_CURVE_A, -0.7f },     { P::PID_FADE_CURVE_B, 0.3f },
        { P::PID_FADE_FRACTION_A, 7.0f },  { P::PID_FADE_RELATIVE_B, 0.0f },   { P::PID_SLEW_FRACTION_A, 9.0f },
        { P::PID_THROW_FRACTION_A, 4.0f }, { P::PID_SLEW_RELATIVE_B, 0.0f },   { P::PID_SLEW_MS_B, 250.0f },
        { P::PID_THROW_MS_B, 90.0f },      { P::PID_SLEW_ON_A, 1.0f },         { P::PID_THROW_ON_A, 1.0f },
        { P::PID_SLEW_ON_B, 1.0f },        { P::PID_SLEW_BEFORE_B, 0.0f },     { P::PID_SLEW_AFTER_B, 1.0f },
        { P::PID_OUT_FILT_HP_A, 120.0f },  { P::PID_OUT_FILT_MID_GAIN_A, 6.0f }, { P::PID_OUT_FILT_LP_A, 7000.0f },
        { P::PID_PAN_A, -0.6f },           { P::PID_PAN_B, 0.8f },             { P::PID_DRY_GAIN_LINK, 0.0f },
        { P::PID_DRY_GAIN_A, 0.8f },       { P::PID_DRY_GAIN_B, 0.5f },        { P::PID_MS_MODE, 1.0f },
    };

    for (const auto& [id, value] : values)
        setPlain (processor, id, value);
}

/** Linked, with glide and overshoot on, Before and After both on, and the send mode on
    ("Dry" dimmed). */
void sendSetting (PulsotropeProcessor& processor)
{
    const std::pair<const char*, float> values[] = {
        { P::PID_FEEDBACK_A, 0.5f },       { P::PID_FEEDBACK_B, 0.5f },       { P::PID_SLEW_FRACTION_A, 6.0f },
        { P::PID_SLEW_FRACTION_B, 6.0f },  { P::PID_SLEW_ON_A, 1.0f },        { P::PID_SLEW_ON_B, 1.0f },
        { P::PID_THROW_ON_A, 1.0f },       { P::PID_THROW_ON_B, 1.0f },       { P::PID_SLEW_AFTER_A, 1.0f },
        { P::PID_SLEW_AFTER_B, 1.0f },     { P::PID_SEND_MODE, 1.0f },        { P::PID_DRY_GAIN_A, 0.001f },
        { P::PID_DRY_GAIN_B, 0.001f },     { P::PID_WET_GAIN_A, 1.0f },       { P::PID_WET_GAIN_B, 1.0f },
    };

    for (const auto& [id, value] : values)
        setPlain (processor, id, value);
}

Sheet makePanelSheet()
{
    Sheet sheet ("Echo-side panel", 2, 570, 740);
    const auto add = [&sheet] (const Setting& setting, bool fafo, const juce::String& caption, int width = 558,
                               int height = 727)
    {
        sheet.add (std::make_unique<PanelCell> (setting, fafo, width, height), caption);
    };

    // In the editor the cascade display covers the middle band and the maker logo the
    // lower one in SANE mode.
    const auto defaults = [] (PulsotropeProcessor&) {};
    add (defaults, false, "SANE, defaults");
    add (defaults, true, "FAFO, defaults: everything linked");
    add (unlinkedSetting, true, "FAFO, channels apart and unlinked, B in ms, M/S");
    add (sendSetting, true, "FAFO, send mode (Dry dimmed), glide and overshoot on");
    add (unlinkedSetting, true, "FAFO at the editor's minimum size", 376, 470);
    return sheet;
}
} // namespace

Sheets makeRightPanelSheets (PulsotropeProcessor&, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makePanelSheet());
    return sheets;
}
} // namespace gallery
