// The output filter row at its size in the echo-side panel at the editor's default size
// (1340 x 875: the panel is 558 x 727, the row 558 x 111), unlinked so that both curves,
// both sets of handles and the channel labels are drawn.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/controls/OutFilterRow.h"

namespace
{
constexpr int rowWidth = 558, rowHeight = 111;

void setPlain (PulsotropeProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A processor whose two filters differ: A in pass mode, B in tilt mode. */
std::unique_ptr<PulsotropeProcessor> makeProcessor (bool bothPass)
{
    auto processor = std::make_unique<PulsotropeProcessor>();
    setPlain (*processor, "outFiltHpA", 80.0f);
    setPlain (*processor, "outFiltMidGainA", 6.0f);
    setPlain (*processor, "outFiltLpA", 9000.0f);
    setPlain (*processor, "outFiltMidGainB", -4.0f);
    setPlain (*processor, "outFiltBassTiltGainB", 5.0f);
    setPlain (*processor, "outFiltTrebTiltGainB", 3.0f);
    setPlain (*processor, "outFiltEqModeXB", bothPass ? 0.0f : 1.0f);
    return processor;
}

/** Nothing changed since the last paint: the curves are reused. */
void outFilterRowPaint (benchmark::State& state)
{
    const auto processor = makeProcessor (false);
    const auto row = makeOutFilterRow ("Out EQ", processor->apvts);
    row->setSize (rowWidth, rowHeight);
    paintbench::paintEachIteration (state, *row);
}

/** A setting changes before every paint, as during a drag: one curve is worked out anew. */
void outFilterRowPaintWhileDragging (benchmark::State& state)
{
    const auto processor = makeProcessor (true);
    const auto row = makeOutFilterRow ("Out EQ", processor->apvts);
    row->setSize (rowWidth, rowHeight);

    juce::Image image (juce::Image::ARGB, rowWidth, rowHeight, true);
    auto* gain = processor->apvts.getParameter ("outFiltMidGainA");
    int step = 0;

    for (auto _ : state)
    {
        gain->setValueNotifyingHost ((float) (step++ % 100) / 100.0f);
        juce::Graphics g (image);
        row->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
} // namespace

BENCHMARK (outFilterRowPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (outFilterRowPaintWhileDragging)->Unit (benchmark::kMicrosecond);
