// The sheet of the onset-side panel at the editor's default size, in SANE and FAFO mode.

#include "tools/gallery/GallerySheet.h"
#include "ui/editor/LeftPanel.h"

#include <functional>
#include <utility>

namespace gallery
{
namespace
{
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

        // The sidechain's level bars at the published peaks and the onset lights just lit.
        ++processor.onsetCountA;
        ++processor.onsetCountB;

        for (auto* meter : { panel.scInRow.meterA.get(), panel.scInRow.meterB.get() })
            meter->timerCallback();

        for (auto* light : { panel.scInRow.ledA.get(), panel.scInRow.ledB.get() })
            dynamic_cast<LEDComponent&> (*light).timerCallback();

        panel.timerCallback();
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
        return p;
    }

    static constexpr int margin = 4;
    PulsotropeProcessor processor;
    LeftPanel panel;
};

/** FAFO on a setting of its own: the sidechain with the monitor on, louder, a narrower
    band, a higher sensitivity, the minimum delays apart, and unlinked fractions (a
    polymeter: 3/4 on A, 2/3 on B). */
void sidechainSetting (PulsotropeProcessor& processor)
{
    using P = PulsotropeProcessor;
    const std::pair<const char*, float> values[] = {
        { P::PID_ONSET_SOURCE, 1.0f }, { P::PID_SC_MON, 1.0f },        { P::PID_SC_GAIN_A, 2.0f },
        { P::PID_SC_GAIN_B, 2.0f },    { P::PID_SC_HP_A, 120.0f },     { P::PID_SC_LP_A, 4500.0f },
        { P::PID_SC_HP_B, 120.0f },    { P::PID_SC_LP_B, 4500.0f },    { P::PID_SENSITIVITY_A, 14.0f },
        { P::PID_SENSITIVITY_B, 14.0f }, { P::PID_MIN_DEL_A, 40.0f },  { P::PID_MIN_DEL_B, 90.0f },
        { P::PID_FRAC_LINK, 0.0f },    { P::PID_NUM_INDEX, 2.0f },     { P::PID_DEN_INDEX, 3.0f },
        { P::PID_NUM_INDEX_B, 1.0f },  { P::PID_DEN_INDEX_B, 2.0f },
    };

    for (const auto& [id, value] : values)
        setPlain (processor, id, value);

    processor.meterScA = 0.9f;
    processor.meterScB = 0.6f;
}

Sheet makePanelSheet()
{
    Sheet sheet ("Onset-side panel", 2, 570, 740);
    const auto add = [&sheet] (const Setting& setting, bool fafo, const juce::String& caption, int width = 558,
                               int height = 727)
    {
        sheet.add (std::make_unique<PanelCell> (setting, fafo, width, height), caption);
    };

    // In the editor the cascade display covers the empty middle band in SANE mode.
    const auto defaults = [] (PulsotropeProcessor& p) { p.meterScA = 0.3f; p.meterScB = 0.3f; };
    add (defaults, false, "SANE, defaults");
    add (sidechainSetting, true, "FAFO, Ext SC with SC Mon on, fractions and min del unlinked");
    add ([] (PulsotropeProcessor& p)
         {
             setPlain (p, PulsotropeProcessor::PID_ONSET_SOURCE, 2.0f);
             setPlain (p, PulsotropeProcessor::PID_NUM_INDEX, 2.0f);
             setPlain (p, PulsotropeProcessor::PID_DEN_INDEX, 3.0f);
             setPlain (p, PulsotropeProcessor::PID_NUM_INDEX_B, 2.0f);
             setPlain (p, PulsotropeProcessor::PID_DEN_INDEX_B, 3.0f);
         },
         true, "FAFO, MIDI (SC In and SC Mon dimmed), fractions linked");
    add (sidechainSetting, true, "FAFO at the editor's minimum size", 375, 470);
    return sheet;
}
} // namespace

Sheets makeLeftPanelSheets (PulsotropeProcessor&, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makePanelSheet());
    return sheets;
}
} // namespace gallery
