/*
 * Describes the onset-side and echo-side panels' thirteen slider rows as one static table, and
 * builds each row as a StereoSliderRow bound to a processor's apvts. Each row gets the meter,
 * onset-light, curve-circle and fraction-of-delay overlays its table entry asks for.
 * buildPanelRows builds every row in table order, and panelRowParameterIds lists the parameters
 * those rows bind, taken from the same table. The rows are handed pointers into the processor (its
 * meters, onset counts and apvts), so the processor has to outlive them.
 */
#pragma once

// The slider rows the onset-side and echo-side panels build, with the overlays they add,
// for tests that need every row alive on a processor.

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/StereoSliderRow.h"

#include <memory>
#include <vector>

namespace pulsotrope::testing
{
struct PanelRowSpec
{
    const char* label;
    const char* idA;
    const char* idB;
    // Whether the row is built with a link between its A and B sliders; true on the first eight
    // rows, three of which have no stored link parameter.
    bool hasLink;
    const char* storedLink;                              // the link parameter, or null: editor only
    // Member pointers, applied to the processor passed to buildPanelRow; meterB is used only when
    // meterA is set, so the two go together.
    std::atomic<float> PulsotropeProcessor::*meterA;     // level bars, or null
    std::atomic<float> PulsotropeProcessor::*meterB;
    bool lights;                                         // onset lights (the "SC In" row)
    const char* curveA;                                  // curve circles, or null
    const char* curveB;
    // Used only when curveA is set; rows without curve circles leave both at 0.
    CurveCircle::Direction direction;
    StereoSliderRow::CurveSide side;
    const char* indexA;                                  // fraction-of-delay index parameters, or null
    const char* indexB;
    // Passed to both setRelativeModeForChannel calls; true only on the Decay and Atk rows.
    bool envelope;
};

inline const std::vector<PanelRowSpec>& panelRowSpecs()
{
    using P = PulsotropeProcessor;
    // Built on the first call and shared by every later one; the order here is the order in which
    // buildPanelRows returns the rows.
    static const std::vector<PanelRowSpec> specs {
        { "SC In", "scGainA", "scGainB", true, "scGainLink", &P::meterScA, &P::meterScB, true, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Sensitivity", "sensitivityA", "sensitivityB", true, "sensitivityLink", nullptr, nullptr, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Min Del", "minDelA", "minDelB", true, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "In", "inGainA", "inGainB", true, "inGainLink", &P::meterInA, &P::meterInB, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Feedback", "feedbackA", "feedbackB", true, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Dry", "dryGainA", "dryGainB", true, "dryGainLink", &P::meterDryA, &P::meterDryB, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Wet", "wetGainA", "wetGainB", true, "wetGainLink", &P::meterWetA, &P::meterWetB, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "xFeedback", "xFeedbackA", "xFeedbackB", true, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
        { "Decay", "fadeMsA", "fadeMsB", false, nullptr, nullptr, nullptr, false, "fadeCurveA", "fadeCurveB", 0, 1, "fadeFractionA", "fadeFractionB", true },
        { "Atk", "swellMsA", "swellMsB", false, nullptr, nullptr, nullptr, false, "swellCurveA", "swellCurveB", 1, 0, "swellFractionA", "swellFractionB", true },
        { "Inertia", "slewSpeedA", "slewSpeedB", false, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, "slewFractionA", "slewFractionB", false },
        { "Momentum", "throwDistA", "throwDistB", false, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, "throwFractionA", "throwFractionB", false },
        { "Pan", "panA", "panB", false, nullptr, nullptr, nullptr, false, nullptr, nullptr, 0, 0, nullptr, nullptr, false },
    };
    return specs;
}

/** One row as its panel builds it, at its size in the editor (558 x 45 at the default
    size). The fraction-of-delay mode is switched on for both channels when
    `relativeMode` (the panels' default). */
inline std::unique_ptr<StereoSliderRow> buildPanelRow (PulsotropeProcessor& processor, const PanelRowSpec& spec,
                                                       bool relativeMode = true)
{
    auto& tree = processor.apvts;
    auto row = std::make_unique<StereoSliderRow> (spec.label, tree, spec.idA, spec.idB, spec.hasLink);
    // Sized before any overlay is added; setting the size also lays the row out once, before the
    // onset lights exist.
    row->setSize (558, 45);

    if (spec.meterA != nullptr)
        row->addMeterOverlay (&(processor.*spec.meterA), &(processor.*spec.meterB));

    if (spec.lights)
    {
        for (auto [slot, count] : { std::pair<std::unique_ptr<juce::Component>*, std::atomic<int>*> { &row->ledA, &processor.onsetCountA },
                                    std::pair<std::unique_ptr<juce::Component>*, std::atomic<int>*> { &row->ledB, &processor.onsetCountB } })
        {
            auto light = std::make_unique<LEDComponent>();
            // The light keeps a pointer to the processor's onset counter and starts from its
            // present value, so only onsets counted after the build differ from lastCount.
            light->source = count;
            light->lastCount = count->load();
            // Clicks pass through the light to the row beneath it.
            light->setInterceptsMouseClicks (false, false);
            row->addAndMakeVisible (*light);
            *slot = std::move (light);
        }

        // When linked, the B light is hidden; the layout runs again to place the lights that were
        // added after setSize.
        row->ledB->setVisible (! row->linked);
        row->resized();
    }

    if (spec.curveA != nullptr)
        row->addCurveCircleOverlay (tree, spec.curveA, spec.curveB, spec.direction, spec.side);

    // Affects only the four rows that have index parameters; with relativeMode false they stay as
    // the constructor left them.
    if (spec.indexA != nullptr && relativeMode)
    {
        row->setRelativeModeForChannel (0, true, &tree, spec.indexA, spec.envelope);
        row->setRelativeModeForChannel (1, true, &tree, spec.indexB, spec.envelope);
    }

    return row;
}

inline std::vector<std::unique_ptr<StereoSliderRow>> buildPanelRows (PulsotropeProcessor& processor, bool relativeMode = true)
{
    std::vector<std::unique_ptr<StereoSliderRow>> rows;

    for (const auto& spec : panelRowSpecs())
        rows.push_back (buildPanelRow (processor, spec, relativeMode));

    return rows;
}

/** Every parameter the rows are bound to, link parameters included. */
inline juce::StringArray panelRowParameterIds()
{
    juce::StringArray ids;

    // Meter pointers are not identifiers and are left out; null entries are skipped, which for the
    // table as it stands gives 43 identifiers: 26 slider, 5 link, 4 curve and 8 index.
    for (const auto& spec : panelRowSpecs())
        for (const auto* id : { spec.idA, spec.idB, spec.storedLink, spec.curveA, spec.curveB, spec.indexA, spec.indexB })
            if (id != nullptr)
                ids.add (id);

    return ids;
}
} // namespace pulsotrope::testing
