// The stereo slider row painted whole (label, sliders, bars, lights, circles), at its
// size in the editor: 558 x 45 at the default editor size (a panel of 558 x 727, rows
// of int(50 x 727 / 802) pixels), and 626 x 60 in an editor enlarged by a third.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/StereoSliderRow.h"

#include <memory>

namespace
{
// Each enumerator adds to the row what it names; barsAndLights also gets the bars, because the bar
// branch in makeRow tests for it too.
enum class Overlays
{
    none,
    bars,
    barsAndLights,
    circlesAndFractions
};

// The label and the two parameter ids go straight to StereoSliderRow's constructor, and overlays
// picks the branches taken in makeRow.
struct RowSetup
{
    const char* label;
    const char* idA;
    const char* idB;
    Overlays overlays;
};

std::unique_ptr<StereoSliderRow> makeRow (const RowSetup& setup, int width, int height)
{
    auto& processor = paintbench::sharedProcessor();
    auto& tree = processor.apvts;
    auto row = std::make_unique<StereoSliderRow> (setup.label, tree, setup.idA, setup.idB, true);
    row->setSize (width, height);
    // The size is set first, so every later layout, including the resized() call after the lights
    // are added, works at the benchmarked size.
    row->showLinked (false); // both channels shown: the most to paint

    if (setup.overlays == Overlays::bars || setup.overlays == Overlays::barsAndLights)
    {
        row->addMeterOverlay (&processor.meterInA, &processor.meterInB);
        processor.meterInA = 0.5f;
        processor.meterInB = 1.2f;
        // The meter timers are ticked by hand, as no message loop runs, so the bars take the two
        // different levels before painting.
        row->meterA->timerCallback();
        row->meterB->timerCallback();
    }

    if (setup.overlays == Overlays::barsAndLights)
    {
        row->ledA = std::make_unique<LEDComponent>();
        row->ledB = std::make_unique<LEDComponent>();
        row->addAndMakeVisible (*row->ledA);
        row->addAndMakeVisible (*row->ledB);
        // Only channel A's light gets a glow, and reaching glow needs a cast to LEDComponent.
        dynamic_cast<LEDComponent&> (*row->ledA).glow = 0.6f;
        // The lights were added after setSize, so the row is laid out again to give them bounds;
        // without this they would keep a zero size and draw nothing.
        row->resized();
    }

    if (setup.overlays == Overlays::circlesAndFractions)
    {
        row->applyFafoColors (true);
        row->addCurveCircleOverlay (tree, "fadeCurveA", "fadeCurveB", 0, 1);
        row->showLinked (false);
        row->setRelativeModeForChannel (0, true, &tree, "fadeFractionA", true);
        row->stopTimer(); // the benchmark has no message loop
    }

    return row;
}

// The row is built outside the timed loop, so only painting it is measured.
void rowPaint (benchmark::State& state, RowSetup setup, int width, int height)
{
    auto row = makeRow (setup, width, height);
    paintbench::paintEachIteration (state, *row);
}

const RowSetup plain { "Feedback", "feedbackA", "feedbackB", Overlays::none };
const RowSetup metered { "In", "inGainA", "inGainB", Overlays::bars };
const RowSetup meteredWithLights { "SC In", "scGainA", "scGainB", Overlays::barsAndLights };
const RowSetup circles { "Decay", "fadeMsA", "fadeMsB", Overlays::circlesAndFractions };
} // namespace

// BENCHMARK_CAPTURE passes the setup, width and height to rowPaint, and the second argument
// becomes the case's name suffix.
BENCHMARK_CAPTURE (rowPaint, plain_558x45, plain, 558, 45)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (rowPaint, bars_558x45, metered, 558, 45)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (rowPaint, barsAndLights_558x45, meteredWithLights, 558, 45)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (rowPaint, circlesAndFraction_558x45, circles, 558, 45)->Unit (benchmark::kMicrosecond);
// The enlarged 626 x 60 size is measured only for the two setups with the most overlays.
BENCHMARK_CAPTURE (rowPaint, barsAndLights_626x60, meteredWithLights, 626, 60)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (rowPaint, circlesAndFraction_626x60, circles, 626, 60)->Unit (benchmark::kMicrosecond);
