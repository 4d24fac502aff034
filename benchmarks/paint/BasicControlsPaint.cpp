// The basic controls at the sizes the editor gives them.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "ui/controls/MeterBar.h"
#include "ui/controls/PulsotSlider.h"

namespace
{
// The slider is set up once, outside the timed loop, so each iteration times only
// paintEntireComponent into a 445 x 26 image.
void sliderPaint (benchmark::State& state)
{
    PulsotSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.4, juce::dontSendNotification);
    slider.markerValue = 0.7f;
    slider.setSize (445, 26);
    paintbench::paintEachIteration (state, slider);
}

// The meter is set up and sized before paintEachIteration, so only painting it into a 425 x 26
// image is timed.
void meterBarPaint (benchmark::State& state)
{
    MeterBar meter;
    meter.level = 0.5f;
    meter.setSize (425, 26);
    paintbench::paintEachIteration (state, meter);
}
} // namespace

BENCHMARK (sliderPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (meterBarPaint)->Unit (benchmark::kMicrosecond);
