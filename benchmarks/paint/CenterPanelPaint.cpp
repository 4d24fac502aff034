// The centre panel at the editor's default size, in both modes.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/editor/CenterPanel.h"

namespace
{
void centerPanelPaint (benchmark::State& state)
{
    // The processor is a static shared by every benchmark, so the delays stored here stay set for
    // cases that run later.
    auto& processor = paintbench::sharedProcessor();
    processor.delayMsA.store (375.0f);
    processor.delayMsB.store (1125.0f);

    CenterPanel panel (processor);
    panel.setSize (124, 727);
    panel.showFafoControls (state.range (0) != 0);
    // Each readout's timer callback is called by hand, because the benchmark runs no message loop,
    // so the readouts pick up the delays stored above before the first paint.
    panel.readoutA.timerCallback();
    panel.readoutB.timerCallback();
    paintbench::paintEachIteration (state, panel);
}
} // namespace

BENCHMARK (centerPanelPaint)->ArgName ("fafo")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
