// The sheet of the stereo slider row in its main states.

#include "tools/gallery/GallerySheet.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/StereoSliderRow.h"

#include <functional>
#include <map>

namespace gallery
{
namespace
{
/** One row on a processor of its own, so that the values one cell sets (and the copies
    of its link) stay out of the other cells. */
class RowCell : public juce::Component
{
public:
    // The parameters are set first and the row is built on them afterwards. Values whose ID is not
    // a parameter are skipped. The row and the cell get the same size, so the row fills the cell.
    RowCell (const juce::String& label, const juce::String& idA, const juce::String& idB, bool hasLink,
             const std::map<juce::String, float>& values, int width, int height)
    {
        for (const auto& [id, value] : values)
            if (auto* parameter = processor.apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        row = std::make_unique<StereoSliderRow> (label, processor.apvts, idA, idB, hasLink);
        row->setSize (width, height);
        addAndMakeVisible (*row);
        setSize (width, height);
    }

    // These members are public so the configure lambdas and helpers below can reach them. The
    // processor is declared before row, so it outlives the row built on its apvts.
    PulsotropeProcessor processor;
    std::unique_ptr<StereoSliderRow> row;
};

// Replaces ledA and ledB with LEDComponents that read the processor's onset counters. Each light's
// lastCount starts at its counter's current value. When flashA is set, A's counter is moved past
// that value before A's timer runs.
void addLights (RowCell& cell, bool flashA)
{
    auto& row = *cell.row;

    // Each pair ties one slot of the row to the counter its light reads. Moving the new light into
    // the slot destroys whatever component the slot held before.
    for (auto [slot, count] : { std::pair<std::unique_ptr<juce::Component>*, std::atomic<int>*> { &row.ledA, &cell.processor.onsetCountA },
                                std::pair<std::unique_ptr<juce::Component>*, std::atomic<int>*> { &row.ledB, &cell.processor.onsetCountB } })
    {
        auto light = std::make_unique<LEDComponent>();
        light->source = count;
        light->lastCount = count->load();
        row.addAndMakeVisible (*light);
        *slot = std::move (light);
    }

    // B's light is hidden while the row is linked. resized then lays out the newly added lights.
    row.ledB->setVisible (! row.linked);
    row.resized();

    if (flashA)
    {
        // A's counter is bumped and its timer is run once here, so the flash is already in the
        // painted picture without waiting for a real tick.
        ++cell.processor.onsetCountA;
        dynamic_cast<LEDComponent&> (*row.ledA).timerCallback();
    }
}

// Stores the levels where the meters read them, then runs each meter's timer once so the painted
// bars show them. Every call below follows addMeterOverlay on the same pair of atomics, which
// gives the row meterA and meterB.
void showLevels (RowCell& cell, std::atomic<float>& levelA, std::atomic<float>& levelB, float a, float b)
{
    levelA = a;
    levelB = b;
    cell.row->meterA->timerCallback();
    cell.row->meterB->timerCallback();
}

Sheet makeRowSheet()
{
    // Cells are 20 wider and 6 taller than a row, so each row sits 10 px in from the sides and 3
    // px down.
    constexpr int width = 558, height = 45; // a row in the editor at its default size
    Sheet sheet ("Stereo slider rows", 2, width + 20, height + 6);

    // The cell is added to the sheet first and then configured. The reference stays valid as the
    // vector grows, because the cell itself lives on the heap behind its unique_ptr.
    const auto add = [&] (const juce::String& caption, const juce::String& label, const juce::String& idA,
                          const juce::String& idB, bool hasLink, std::map<juce::String, float> values,
                          const std::function<void (RowCell&)>& configure)
    {
        auto& cell = sheet.add (std::make_unique<RowCell> (label, idA, idB, hasLink, values, width, height), caption);
        configure (cell);
    };

    add ("Feedback, linked (A = B)", "Feedback", "feedbackA", "feedbackB", true, { { "feedbackA", 0.45f }, { "feedbackB", 0.45f } },
         [] (RowCell& c) { c.row->applyFafoColors (false); });
    add ("Feedback, unlinked (A 0.2, B 0.8)", "Feedback", "feedbackA", "feedbackB", true, { { "feedbackA", 0.2f }, { "feedbackB", 0.8f } },
         [] (RowCell& c) { c.row->applyFafoColors (false); });
    add ("In, level bars (A -6 dB, B 0 dB), unlinked", "In", "inGainA", "inGainB", true, { { "inGainB", 0.5f } },
         [] (RowCell& c)
         {
             c.row->addMeterOverlay (&c.processor.meterInA, &c.processor.meterInB);
             c.row->sliderA.markerValue = 1.0f;
             c.row->sliderB.markerValue = 1.0f;
             // Linear levels: 20·log10(0.5) ≈ -6 dB and 20·log10(1.0) = 0 dB, the two readings the
             // caption names.
             showLevels (c, c.processor.meterInA, c.processor.meterInB, 0.5f, 1.0f);
         });
    add ("In, level bars, linked (B's bar hidden)", "In", "inGainA", "inGainB", true, {},
         [] (RowCell& c)
         {
             c.row->addMeterOverlay (&c.processor.meterInA, &c.processor.meterInB);
             c.row->sliderA.markerValue = 1.0f;
             // 0.1 on both channels is 20·log10(0.1) = -20 dB. Only A gets a marker here.
             showLevels (c, c.processor.meterInA, c.processor.meterInB, 0.1f, 0.1f);
         });
    add ("SC In, bars and onset lights (A flashing), unlinked", "SC In", "scGainA", "scGainB", true, { { "scGainB", 2.0f } },
         [] (RowCell& c)
         {
             c.row->addMeterOverlay (&c.processor.meterScA, &c.processor.meterScB);
             // The lights are added before the levels are shown. 0.03 and 0.3 come to about -30.5
             // dB and -10.5 dB.
             addLights (c, true);
             showLevels (c, c.processor.meterScA, c.processor.meterScB, 0.03f, 0.3f);
         });
    add ("Decay, curve circles after the label, linked", "Decay", "fadeMsA", "fadeMsB", false, { { "fadeCurveA", 0.6f }, { "fadeCurveB", 0.6f } },
         [] (RowCell& c)
         {
             c.row->applyFafoColors (true);
             // The last two arguments are 0 and 1 here but 1 and 0 in the Atk cell, whose caption
             // puts the circles before the label instead of after it.
             c.row->addCurveCircleOverlay (c.processor.apvts, "fadeCurveA", "fadeCurveB", 0, 1);
         });
    add ("Atk, circles before the label (+60 %, -60 %), unlinked", "Atk", "swellMsA", "swellMsB", false,
         { { "swellCurveA", 0.6f }, { "swellCurveB", -0.6f } },
         [] (RowCell& c)
         {
             c.row->applyFafoColors (true);
             c.row->addCurveCircleOverlay (c.processor.apvts, "swellCurveA", "swellCurveB", 1, 0);
             // The row was already laid out when it was sized, so resized runs again to apply the
             // new circleX.
             c.row->circleX = 16;
             c.row->resized();
         });
    add ("Inertia, fraction of delay: A 1/2, B 3/2", "Inertia", "slewSpeedA", "slewSpeedB", false,
         { { "slewFractionA", 7.0f }, { "slewFractionB", 12.0f }, { "slewSpeedB", 10.0f } },
         [] (RowCell& c)
         {
             c.row->applyFafoColors (true);
             c.row->labelBesideCircles = true;
             c.row->curveSide = 1;
             // Each channel is switched to relative mode against its own fraction parameter. The
             // Decay cell below does this for channel 0 only, so its B keeps its 300 ms.
             c.row->setRelativeModeForChannel (0, true, &c.processor.apvts, "slewFractionA", false);
             c.row->setRelativeModeForChannel (1, true, &c.processor.apvts, "slewFractionB", false);
         });
    add ("Decay, fraction of delay on A only (\"min\"), B 300 ms", "Decay", "fadeMsA", "fadeMsB", false, { { "fadeMsB", 300.0f } },
         [] (RowCell& c)
         {
             c.row->applyFafoColors (true);
             c.row->addCurveCircleOverlay (c.processor.apvts, "fadeCurveA", "fadeCurveB", 0, 1);
             c.row->setRelativeModeForChannel (0, true, &c.processor.apvts, "fadeFractionA", true);
         });
    add ("Sensitivity, SANE colours, linked", "Sensitivity", "sensitivityA", "sensitivityB", true, {},
         [] (RowCell& c) { c.row->applyFafoColors (false); });
    add ("Sensitivity, FAFO colours, unlinked", "Sensitivity", "sensitivityA", "sensitivityB", true, { { "sensitivityB", 4.0f } },
         [] (RowCell& c) { c.row->applyFafoColors (true); });
    add ("Pan, centre notch (A 40 % L, B 60 % R)", "Pan", "panA", "panB", false, { { "panA", -0.4f }, { "panB", 0.6f } },
         [] (RowCell& c)
         {
             c.row->applyFafoColors (true);
             c.row->centreNotch = true;
             // A colour set on a component overrides the look-and-feel's colour for that component
             // only, so these two tracks alone change.
             for (auto* slider : { &c.row->sliderA, &c.row->sliderB })
                 slider->setColour (juce::Slider::trackColourId, juce::Colour (0xff3e3418));
         });
    add ("Wet, label pad 25 (room for a mode button)", "Wet", "wetGainA", "wetGainB", true, {},
         [] (RowCell& c)
         {
             c.row->addMeterOverlay (&c.processor.meterWetA, &c.processor.meterWetB);
             c.row->labelPad = 25;
             // 2.5 is 20·log10(2.5) ≈ +8 dB, a level above 0 dB on both bars.
             showLevels (c, c.processor.meterWetA, c.processor.meterWetB, 2.5f, 2.5f);
         });
    return sheet;
}

Sheet makeSmallRowSheet()
{
    // Rows of 313 x 40 in 330 x 46 cells, which leaves 8 px on each side and 3 px above each row.
    Sheet sheet ("Stereo slider rows small", 2, 330, 46);

    for (const auto linked : { true, false })
    {
        // Only fadeMsB is set, and A stays at its default. The captions read 6.25 as linked and
        // 900 as unlinked.
        auto& cell = sheet.add (std::make_unique<RowCell> ("Decay", "fadeMsA", "fadeMsB", false,
                                                           std::map<juce::String, float> { { "fadeMsB", linked ? 6.25f : 900.0f } },
                                                           313, 40),
                                linked ? "313 x 40, linked" : "313 x 40, unlinked");
        cell.row->applyFafoColors (true);
        cell.row->addCurveCircleOverlay (cell.processor.apvts, "fadeCurveA", "fadeCurveB", 0, 1);
    }

    return sheet;
}
} // namespace

// Both arguments go unused, because every cell owns its processor.
Sheets makeRowSheets (PulsotropeProcessor&, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makeRowSheet());
    sheets.push_back (makeSmallRowSheet());
    return sheets;
}
} // namespace gallery
