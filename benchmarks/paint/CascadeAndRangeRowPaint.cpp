// The cascade display and the sidechain range row at the sizes the editor gives them:
// the cascade at the default (1240 x 283) and the largest window (2592 x 524), the range
// row on the onset side at the default (558 x 45) and the largest window (1166 x 94).

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/controls/CascadeDelayMeter.h"
#include "ui/controls/DualHandleFilterRow.h"

namespace
{
/** Fills every lane with one cascade of `dotsPerLane` echoes spread over the three
    seconds a dot lives, as a stream of onsets leaves them. */
void fillLanes (CascadeDelayMeter& meter, int dotsPerLane, float decay)
{
    meter.stopTimer();

    for (int i = 0; i < CascadeDelayMeter::numLanes; ++i)
    {
        auto& lane = meter.lanes[(size_t) i];
        lane.channel = i % 2;
        lane.hue = 0.025f * (float) i;
        lane.delayMs = CascadeDelayMeter::dotLifetimeMs / (float) dotsPerLane;
        lane.dots.clear();

        auto amplitude = CascadeDelayMeter::onsetAmplitude;
        for (int d = 0; d < dotsPerLane; ++d)
        {
            lane.dots.push_back ({ CascadeDelayMeter::dotLifetimeMs - lane.delayMs * (float) d - 7.0f * (float) i, amplitude });
            amplitude = juce::jmax (CascadeDelayMeter::faintestAmplitude, amplitude * decay);
        }
    }

    meter.flash = 0.5f;
}

void cascadePaint (benchmark::State& state)
{
    CascadeDelayMeter meter;
    meter.setSize ((int) state.range (0), (int) state.range (1));
    // 4 dots a lane: the fallback decay; 75: the most a lane can hold with the decay's limit.
    fillLanes (meter, (int) state.range (2), state.range (2) > 4 ? CascadeDelayMeter::maxDecay : CascadeDelayMeter::fallbackDecay);
    meter.noBackground = state.range (3) != 0;
    paintbench::paintEachIteration (state, meter);
}

void rangeRowPaint (benchmark::State& state)
{
    auto& tree = paintbench::sharedProcessor().apvts;
    for (const auto& [id, value] : { std::pair { "scHpA", 120.0f }, { "scLpA", 4000.0f }, { "scHpB", 60.0f }, { "scLpB", 12000.0f } })
        tree.getParameter (id)->setValueNotifyingHost (tree.getParameter (id)->convertTo0to1 (value));

    DualHandleFilterRow row ("SC Filter", tree, "scHpA", "scLpA", "scHpB", "scLpB"); // unlinked: both sliders
    row.sliderA.applyFafoColors (true);
    row.sliderB.applyFafoColors (true);
    row.setSize ((int) state.range (0), (int) state.range (1));
    paintbench::paintEachIteration (state, row);
}
} // namespace

// width, height, dots per lane, FAFO (no background)
BENCHMARK (cascadePaint)
    ->Args ({ 1240, 283, 0, 0 })
    ->Args ({ 1240, 283, 4, 0 })
    ->Args ({ 1240, 283, 75, 0 })
    ->Args ({ 1240, 283, 75, 1 })
    ->Args ({ 2592, 524, 4, 0 })
    ->Args ({ 2592, 524, 75, 0 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (rangeRowPaint)->Args ({ 558, 45 })->Args ({ 1166, 94 })->Unit (benchmark::kMicrosecond);
