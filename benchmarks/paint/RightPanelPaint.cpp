// The echo-side panel at the editor's default size, in both modes.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/editor/RightPanel.h"

namespace
{
void rightPanelPaint (benchmark::State& state)
{
    // The processor is a static shared by every benchmark, so these meter levels stay set for
    // cases that run later.
    auto& processor = paintbench::sharedProcessor();
    processor.meterInA = 0.5f;
    processor.meterDryA = 0.35f;
    processor.meterWetA = 0.25f;

    RightPanel panel (processor);
    panel.setSize (558, 727);
    panel.showFafoControls (state.range (0) != 0);

    // Only each row's A meter gets its timer callback, called by hand since no message loop runs,
    // so its bar takes the level stored above.
    for (auto* row : { &panel.inRow, &panel.dryRow, &panel.wetRow })
        row->meterA->timerCallback();

    paintbench::paintEachIteration (state, panel);
}
} // namespace

// The argument goes to showFafoControls: 0 paints the panel with those controls hidden, 1 with
// them shown.
BENCHMARK (rightPanelPaint)->ArgName ("fafo")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
