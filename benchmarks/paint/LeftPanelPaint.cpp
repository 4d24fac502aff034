// The onset-side panel painted whole at the editor's default size (558 x 727), in SANE
// and FAFO mode, with both channels of every row and the fractions unlinked in FAFO:
// the most there is to paint.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/editor/LeftPanel.h"

namespace
{
void leftPanelPaint (benchmark::State& state)
{
    auto& processor = paintbench::sharedProcessor();
    const auto fafo = state.range (0) != 0;
    processor.meterScA = 0.5f;
    processor.meterScB = 0.8f;

    LeftPanel panel (processor);
    panel.setSize (558, 727);
    panel.showFafoControls (fafo);

    if (fafo)
    {
        for (auto* row : { &panel.scInRow, &panel.sensitivityRow, &panel.minDelRow })
            row->showLinked (false);

        panel.scFilterRow.showLinked (false);
        panel.applyingFracLink = true;
        panel.setFracLinked (false);
        panel.applyingFracLink = false;
    }

    panel.scInRow.meterA->timerCallback();
    panel.scInRow.meterB->timerCallback();
    paintbench::paintEachIteration (state, panel);
}
} // namespace

BENCHMARK (leftPanelPaint)->ArgName ("fafo")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
