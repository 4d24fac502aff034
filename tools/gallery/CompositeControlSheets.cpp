// The sheets of the cascade display and the composite controls of the onset and echo
// sides: the sidechain range row, the fraction grids, the slew/throw grid and the onset
// source row, each bound to the processor's parameters as the panels build them.

#include "tests/helpers/CascadeOnsets.h"
#include "tools/gallery/GallerySheet.h"
#include "ui/controls/CascadeDelayMeter.h"
#include "ui/controls/DualHandleFilterRow.h"
#include "ui/controls/FractionGrid.h"
#include "ui/controls/FractionGridLabels.h"
#include "ui/controls/OnsetSourceRow.h"
#include "ui/controls/SlewThrowGrid.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <memory>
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

//==============================================================================
/** Plays a few seconds of onsets into a display: A every 700 ms with a 350 ms delay, B
    every 450 ms with a 180 ms delay, the decay following a feedback of `feedback`. */
void playOnsets (CascadeDelayMeter& meter, PulsotropeProcessor& processor, float feedback, double seconds)
{
    std::atomic<float> decay { feedback };
    meter.onsetCountSourceA = &processor.onsetCountA;
    meter.onsetCountSourceB = &processor.onsetCountB;
    meter.delaySourceA = &processor.delayMsA;
    meter.delaySourceB = &processor.delayMsB;
    meter.feedbackSource = &decay;
    meter.lastOnsetCountA = processor.onsetCountA.load();
    meter.lastOnsetCountB = processor.onsetCountB.load();

    // As many ticks as fit in the time, the last one partly.
    pulsotrope::testing::playCascadeOnsets (processor, meter, (int) std::ceil (seconds * 1000.0 / CascadeDelayMeter::tickIntervalMs));

    meter.feedbackSource = nullptr;
}

Sheet makeCascadeSheet (PulsotropeProcessor& processor)
{
    Sheet sheet ("Cascade display", 1, 834, 183); // the editor's minimum size

    playOnsets (sheet.add (sized<CascadeDelayMeter> (834, 183), "SANE: fallback decay 0.33, just after an onset of A"),
                processor, 0.33f, 2.8);

    playOnsets (sheet.add (sized<CascadeDelayMeter> (834, 183), "feedback 0.8"), processor, 0.8f, 2.9);

    auto& fafo = sheet.add (sized<CascadeDelayMeter> (834, 183), "FAFO: no background, 30 % opacity");
    playOnsets (fafo, processor, 0.8f, 2.9);
    fafo.noBackground = true;
    fafo.setAlpha (0.3f);

    auto& off = sheet.add (sized<CascadeDelayMeter> (834, 183), "Display Off: the box only, lanes cleared");
    playOnsets (off, processor, 0.8f, 2.9);
    off.displayOn = false;
    off.clearLanes();

    return sheet;
}

//==============================================================================
/** A control bound to a processor of its own: the controls follow their parameters at
    once, so states that share one processor would all show the last one. */
template <typename Control>
class WithOwnProcessor : public juce::Component
{
public:
    using Values = std::initializer_list<std::pair<const char*, float>>;

    template <typename... Args>
    WithOwnProcessor (int width, int height, Values values, Args&&... args)
    {
        for (const auto& [id, value] : values)
            setPlain (processor, id, value);

        control = std::make_unique<Control> (processor.apvts, std::forward<Args> (args)...);
        addAndMakeVisible (*control);
        setSize (width, height);
    }

    void resized() override { control->setBounds (getLocalBounds()); }

    PulsotropeProcessor processor;
    std::unique_ptr<Control> control;
};

/** The range row's constructor takes its label first. */
struct ScFilterRow : DualHandleFilterRow
{
    explicit ScFilterRow (juce::AudioProcessorValueTreeState& tree)
        : DualHandleFilterRow ("SC Filter", tree, "scHpA", "scLpA", "scHpB", "scLpB")
    {
    }
};

Sheet makeRangeRowSheet()
{
    // The onset side at the editor's default size: 558 wide, int(50 * 727 / 802) high.
    Sheet sheet ("Sidechain range row", 1, 558, 45);

    struct State
    {
        const char* caption;
        float hpA, lpA, hpB, lpB;
        bool amber;
        int width, height;
    };

    const State states[] = {
        { "defaults: the bands agree, linked", 20.0f, 20000.0f, 20.0f, 20000.0f, false, 558, 45 },
        { "bands differ: unlinked", 120.0f, 4000.0f, 60.0f, 12000.0f, false, 558, 45 },
        { "as the onset side shows it: amber", 120.0f, 4000.0f, 60.0f, 12000.0f, true, 558, 45 },
        { "B's thumbs together at 900 Hz", 120.0f, 4000.0f, 900.0f, 900.0f, true, 558, 45 },
        { "the editor's minimum size, linked", 300.0f, 3000.0f, 300.0f, 3000.0f, true, 375, 29 },
    };

    for (const auto& state : states)
    {
        auto& row = *sheet.add (std::make_unique<WithOwnProcessor<ScFilterRow>> (
                                    state.width, state.height,
                                    WithOwnProcessor<ScFilterRow>::Values {
                                        { "scHpA", state.hpA }, { "scLpA", state.lpA },
                                        { "scHpB", state.hpB }, { "scLpB", state.lpB } }),
                                state.caption)
                         .control;

        for (auto* slider : { &row.sliderA, &row.sliderB })
            slider->applyFafoColors (state.amber);
    }

    return sheet;
}

//==============================================================================
Sheet makeFractionGridSheet()
{
    namespace Frac = GUIConstants::Frac;
    using Grid = WithOwnProcessor<FractionGrid>;
    // The onset side at the editor's default size: 428 and 527 wide, 33 high.
    Sheet sheet ("Fraction grids", 1, 527, 33);

    sheet.add (std::make_unique<Grid> (428, 33, Grid::Values { { "numeratorIndex", 0.0f } }, "numeratorIndex",
                                       Frac::numLabels, Frac::numCount, -1),
               "numerator 1");
    sheet.add (std::make_unique<Grid> (428, 33, Grid::Values { { "numeratorIndex", 9.0f } }, "numeratorIndex",
                                       Frac::numLabels, Frac::numCount, -1),
               "numerator 12");
    sheet.add (std::make_unique<Grid> (527, 33, Grid::Values { { "denominatorIndex", 4.0f } }, "denominatorIndex",
                                       Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex),
               "denominator 8, the blank separator before the primes");
    sheet.add (std::make_unique<Grid> (527, 33, Grid::Values { { "denominatorIndex", 12.0f } }, "denominatorIndex",
                                       Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex),
               "denominator 11 (index 12, cell 13)");
    sheet.add (std::make_unique<Grid> (352, 21, Grid::Values { { "denominatorIndex", 1.0f } }, "denominatorIndex",
                                       Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex),
               "the editor's minimum size");

    return sheet;
}

//==============================================================================
Sheet makeSlewThrowSheet()
{
    // The echo side at the editor's default size: 558 wide, int(60 * 727 / 802) high.
    Sheet sheet ("Slew-throw grid", 1, 558, 54);

    sheet.add (sized<SlewThrowGrid> (558, 54), "all off");

    auto& some = sheet.add (sized<SlewThrowGrid> (558, 54), "A: Inertia, Momentum, Before; B: Inertia, After");
    for (const auto& [row, column] : { std::pair { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 3 } })
        some.cells[(size_t) row][(size_t) column]->setToggleState (true, juce::dontSendNotification);

    auto& linked = sheet.add (sized<SlewThrowGrid> (558, 54), "row B hidden (linked), Inertia on");
    linked.cells[0][0]->setToggleState (true, juce::dontSendNotification);
    linked.cells[0][3]->setToggleState (true, juce::dontSendNotification);
    for (auto& cell : linked.cells[1])
        cell->setVisible (false);

    sheet.add (sized<SlewThrowGrid> (376, 36), "the editor's minimum size");
    sheet.add (sized<SlewThrowGrid> (160, 16), "very small: captions keep 40 x 12");

    return sheet;
}

//==============================================================================
Sheet makeOnsetSourceSheet()
{
    using Row = WithOwnProcessor<OnsetSourceRow>;
    // The onset side at the editor's default size: 558 wide, int(32 * 727 / 802) high.
    Sheet sheet ("Onset source row", 1, 558, 29);

    struct State
    {
        float source, monitor;
        const char* caption;
    };

    const State states[] = {
        { 0.0f, 0.0f, "Main" },
        { 1.0f, 0.0f, "Ext SC" },
        { 1.0f, 1.0f, "Ext SC with SC Mon on (the onset side gives it its red)" },
        { 2.0f, 0.0f, "MIDI" },
    };

    for (const auto& state : states)
        sheet.add (std::make_unique<Row> (558, 29, Row::Values { { "onsetSource", state.source }, { "scMon", state.monitor } },
                                          "onsetSource", "scMon"),
                   state.caption);

    return sheet;
}
} // namespace

Sheets makeCompositeControlSheets (PulsotropeProcessor& processor, const PulsotLookAndFeel&)
{
    Sheets sheets;
    sheets.push_back (makeCascadeSheet (processor));
    sheets.push_back (makeRangeRowSheet());
    sheets.push_back (makeFractionGridSheet());
    sheets.push_back (makeSlewThrowSheet());
    sheets.push_back (makeOnsetSourceSheet());
    return sheets;
}
} // namespace gallery
