// The whole editor at its default size (1340 x 875), SANE and FAFO, with cascades playing
// in the display: painted whole (opening, resizing), only over the cascade display's
// area, and frame by frame as a window paints what each 33 ms tick of the display and of
// the meters, lights and readouts asked to be repainted, with or without a host
// automating four parameters meanwhile.

#include "benchmarks/paint/PaintBenchmarkSupport.h"
#include "tests/helpers/AutomationLanes.h"
#include "tests/helpers/CascadeOnsets.h"
#include "tests/helpers/RepaintingWindow.h"
#include "ui/controls/PollClock.h"
#include "ui/editor/PulsotropeEditor.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using P = PulsotropeProcessor;
using pulsotrope::testing::AutomatingThread;

constexpr int cascadeRoundTicks = 42; // A every 21 ticks, B every 14

/** An editor opened as a host opens it, in the mode asked for, with a few seconds of
    onsets played into its cascade display (A every 700 ms at 350 ms, B every 450 ms at
    180 ms) and the meters at their published peaks. Puts back the desktop's default
    look-and-feel when it goes. */
class OpenEditor
{
public:
    explicit OpenEditor (bool fafo)
        : previousLook (juce::LookAndFeel::getDefaultLookAndFeel())
    {
        if (fafo)
            processor.apvts.getParameter (P::PID_FAFO_MODE)->setValueNotifyingHost (1.0f);

        processor.meterScA = 0.4f;
        processor.meterInA = 0.5f;
        processor.meterDryA = 0.35f;
        processor.meterWetA = 0.25f;

        editor = std::make_unique<PulsotropeEditor> (processor);
        editor->setVisible (true);

        pulsotrope::testing::playCascadeOnsets (processor, editor->cascadeMeter, 90);
    }

    ~OpenEditor()
    {
        editor.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (&previousLook);
    }

    /** The 33 ms refreshes of the editor besides the cascade display's (meters, lights,
        readouts, the panels' own), each called once: what a tick of their timers does. */
    void tickTheOtherRefreshes()
    {
        if (refreshes.empty())
            collectRefreshes (*editor);

        for (auto* refresh : refreshes)
            refresh->timerCallback();
    }

    PulsotropeProcessor processor;
    juce::LookAndFeel& previousLook;
    std::unique_ptr<PulsotropeEditor> editor;

private:
    void collectRefreshes (juce::Component& component)
    {
        for (auto* child : component.getChildren())
        {
            if (auto* timer = dynamic_cast<juce::Timer*> (child); timer != nullptr && child != &editor->cascadeMeter
                && timer->isTimerRunning() && timer->getTimerInterval() <= CascadeDelayMeter::tickIntervalMs)
                refreshes.push_back (timer);

            collectRefreshes (*child);
        }
    }

    std::vector<juce::Timer*> refreshes;
};

void editorPaint (benchmark::State& state)
{
    OpenEditor open (state.range (0) != 0);
    paintbench::paintEachIteration (state, *open.editor);
}

void editorCascadeRepaint (benchmark::State& state)
{
    OpenEditor open (state.range (0) != 0);
    auto& editor = *open.editor;
    const auto area = editor.cascadeMeter.getBounds();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (area.getX(), area.getY()));
    }
}
/** What the engine publishes for the meters before a tick: a burst four times a second on
    every meter, falling away between them. */
void publishMeterLevels (PulsotropeProcessor& processor, int tick)
{
    const auto level = 0.6f * std::exp (-0.5f * (float) (tick % 8));

    for (auto* meter : { &processor.meterInA, &processor.meterInB, &processor.meterScA, &processor.meterScB,
                         &processor.meterDryA, &processor.meterDryB, &processor.meterWetA, &processor.meterWetB })
        meter->store (level);
}

/** One frame: a tick of the display and of the editor's other refreshes (with the
    automation, first the host's new values and the poll that picks them up), and the
    window's paint of what they asked to be repainted. Returns the pixels painted. */
int paintCascadeFrame (OpenEditor& open, pulsotrope::testing::RepaintingWindow& window, juce::Image& image, int tick,
                       double& nowMs, AutomatingThread* automation)
{
    pulsotrope::testing::publishCascadeOnsets (open.processor, tick);
    publishMeterLevels (open.processor, tick);
    nowMs += CascadeDelayMeter::tickIntervalMs;

    if (automation != nullptr)
    {
        automation->automateTo (nowMs * 0.001);
        PollClock::pollNow();
    }

    open.editor->cascadeMeter.tick (nowMs);
    open.tickTheOtherRefreshes();
    return window.paintWhatWasRepainted (image);
}

/** The frames of one round of the onsets' pattern (it repeats every 42 ticks, 1.4 s). A
    function of its own, so that valgrind's callgrind can count the instructions of the
    measured rounds alone: --toggle-collect='*paintCascadeRound*' --collect-atstart=no. */
[[gnu::noinline]] int paintCascadeRound (OpenEditor& open, pulsotrope::testing::RepaintingWindow& window,
                                         juce::Image& image, double& nowMs, AutomatingThread* automation)
{
    int pixels = 0;

    for (int tick = 0; tick < cascadeRoundTicks; ++tick)
        pixels += paintCascadeFrame (open, window, image, tick, nowMs, automation);

    return pixels;
}

/** Frames of the open editor while cascades play and the meters move: each a tick of the
    display and the other refreshes, and the window's paint of what they asked to be
    repainted; with `automation`, a host moves four parameters before each frame. An
    iteration is one round of 42 frames; `frames_per_second` is how many the message
    thread could paint. */
void editorCascadeFrames (benchmark::State& state)
{
    OpenEditor open (state.range (0) != 0);
    auto& editor = *open.editor;
    pulsotrope::testing::RepaintingWindow window (editor);
    auto image = window.makeFrame();
    window.paintWhatWasRepainted (image);

    std::unique_ptr<AutomatingThread> automation;

    if (state.range (1) != 0)
        automation = std::make_unique<AutomatingThread> (open.processor.apvts);

    auto now = editor.cascadeMeter.lastTickMs;
    // A round first, to be in step with the pattern and to have every picture kept once.
    for (int tick = 0; tick < cascadeRoundTicks; ++tick)
        paintCascadeFrame (open, window, image, tick, now, automation.get());

    double pixels = 0.0;

    for (auto _ : state)
        pixels += paintCascadeRound (open, window, image, now, automation.get());

    state.counters["frames_per_second"] = benchmark::Counter ((double) cascadeRoundTicks, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels_per_frame"] = benchmark::Counter (pixels / cascadeRoundTicks, benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK (editorPaint)->ArgName ("fafo")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorCascadeRepaint)->ArgName ("fafo")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorCascadeFrames)->ArgNames ({ "fafo", "automation" })->Args ({ 0, 0 })->Args ({ 1, 0 })
    ->Args ({ 0, 1 })->Args ({ 1, 1 })->Unit (benchmark::kMillisecond);
