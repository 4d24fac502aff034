// The top bar and the preferences content at their editor sizes, and the top bar's own
// periodic work: the modified check of every tick and the rebuild after a change message.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/editor/OptionsPanel.h"
#include "ui/editor/TopPanel.h"

namespace
{
void topBarPaint (benchmark::State& state)
{
    TopPanel topPanel (paintbench::sharedProcessor());
    topPanel.setSize (1240, 38);
    paintbench::paintEachIteration (state, topPanel);
}

void optionsPanelPaint (benchmark::State& state)
{
    OptionsPanel panel (paintbench::sharedProcessor());
    paintbench::paintEachIteration (state, panel);
}

// Every 250 ms: a copy of the whole parameter state compared with the clean snapshot.
void topBarModifiedCheck (benchmark::State& state)
{
    TopPanel topPanel (paintbench::sharedProcessor());

    for (auto _ : state)
        topPanel.timerCallback();
}

// After every change message: the 128 selector items, the undo and redo buttons, the marker.
void topBarRefresh (benchmark::State& state)
{
    TopPanel topPanel (paintbench::sharedProcessor());

    for (auto _ : state)
        topPanel.refresh();
}
} // namespace

BENCHMARK (topBarPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (optionsPanelPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (topBarModifiedCheck)->Unit (benchmark::kMicrosecond);
BENCHMARK (topBarRefresh)->Unit (benchmark::kMicrosecond);
