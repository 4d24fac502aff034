// The message thread's load with the editor open: the built modules loaded as a host
// loads them (our CLAP host for the .clap, JUCE's VST3 hosting for the .vst3) on a
// private X server, the editor open at its default size in the host's window, SANE or
// FAFO, while an audio thread plays a decaying tone burst with a MIDI onset at each burst,
// four times a second. The `editor:0` cases serve the same playing plug-in without an
// editor: the host's own share of the thread, which the editor's cases include. In the
// `automation:1` cases the host also automates four parameters in every block, as a
// musician draws them (AutomationLanes.h): a feedback swell ("feedbackA"), a wet fade
// ("wetGainA"), a walk through the numerators ("numeratorIndex") and a sweep of the
// output filter's low-pass ("outFiltLpA").
//
// Each iteration serves for one second of wall time; its time is the CPU time the message
// thread spent in it, and `cpu_percent` says what share of one core that is.

#include "tests/helpers/AutomationLanes.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tools/hosting/ClapInstance.h"
#include "tools/hosting/HostedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// JUCE's Linux message loop: dispatches what is pending or sleeps until something is.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksBetweenOnsets = 47; // about four onsets a second
constexpr int width = 1340, height = 875;

/** The input at a sample: a tone burst that starts with each onset and fades. */
float burstSample (int block, int i)
{
    const auto sinceOnset = (block % blocksBetweenOnsets) * blockSize + i;
    const auto t = (float) (block * blockSize + i);
    return 0.5f * std::exp (-(float) sinceOnset / 4000.0f) * std::sin (0.05f * t);
}

double blockSeconds (int block)
{
    return (double) block * blockSize / sampleRate;
}

double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double wallSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

/** Runs the message loop for a while as a host's event loop does: asleep in poll()
    until a message, an X event or one of the plug-in's file descriptors wakes it.
    (JUCE's runDispatchLoopUntil instead looks for work every millisecond, which would
    add a thousand wake-ups a second of the host's own to every figure.) */
void serveLikeAHost (int milliseconds)
{
    struct WakeUp : juce::Timer
    {
        void timerCallback() override { stopTimer(); }
    } wakeUp;

    const auto until = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (auto now = juce::Time::getMillisecondCounterHiRes(); now < until; now = juce::Time::getMillisecondCounterHiRes())
    {
        if (! wakeUp.isTimerRunning())
            wakeUp.startTimer (juce::jmax (1, (int) std::ceil (until - now)));

        juce::dispatchNextMessageOnSystemQueue (false);
    }
}

XvfbDisplay& privateDisplay()
{
    static XvfbDisplay server;
    return server;
}

/** A host's transport, running. */
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        return position;
    }
};

/** An audio thread that plays blocks in real time until it goes. */
class Player
{
public:
    explicit Player (std::function<void (int block)> playBlock)
        : thread ([this, playBlock]
          {
              for (int block = 0; playing; ++block)
              {
                  playBlock (block);
                  std::this_thread::sleep_for (std::chrono::microseconds (blockSize * 1000000 / (int) sampleRate));
              }
          })
    {
    }

    ~Player()
    {
        playing = false;
        thread.join();
    }

private:
    std::atomic<bool> playing { true };
    std::thread thread;
};

/** Serves the editor for a second per iteration and measures the serving thread. */
void measure (benchmark::State& state, const std::function<void (int milliseconds)>& serve)
{
    serve (500); // settled: opened, drawn, cascades running
    double cpu = 0.0, wall = 0.0;

    for (auto _ : state)
    {
        const auto cpuBefore = threadCpuSeconds(), wallBefore = wallSeconds();
        serve (1000);
        const auto spent = threadCpuSeconds() - cpuBefore;
        cpu += spent;
        wall += wallSeconds() - wallBefore;
        state.SetIterationTime (spent);
    }

    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
}

//==============================================================================
void clapEditorOpen (benchmark::State& state)
{
    std::string error;
    auto module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
    auto instance = module != nullptr ? ClapInstance::create (module, ClapHost::Extensions::usual, error) : nullptr;

    if (instance == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }

    const auto* gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    const auto* plugin = &instance->getPlugin();
    {
        ClapInputEvents in;
        ClapOutputEvents out;
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 2.0).header);
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("fafoMode"), (double) state.range (1)).header);
        instance->flushParams (in, out);
    }

    instance->activate (sampleRate, 1, blockSize);
    X11TestWindow window (privateDisplay().getName(), width, height, 0);
    const auto withEditor = state.range (0) != 0;

    if (withEditor)
    {
        gui->create (plugin, CLAP_WINDOW_API_X11, false);
        gui->set_scale (plugin, 1.0);
        clap_window parent {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.getWindowId();
        gui->set_parent (plugin, &parent);
        gui->show (plugin);
    }

    // The automated parameters as the host knows them: their ids, cookies and ranges.
    std::vector<std::pair<clap_param_info, const AutomationLane*>> automated;

    if (state.range (2) != 0)
        for (const auto& info : instance->getParameterInfos())
            for (const auto& lane : automationLanes)
                if (info.id == expectedHostId (lane.id))
                    automated.emplace_back (info, &lane);

    {
        std::vector<float> left (blockSize), right (blockSize);
        ClapInputEvents in;
        ClapOutputEvents out;
        in.reserve (4 + std::size (automationLanes));
        out.reserve (64);

        const Player player ([&] (int block)
        {
            const ClapHost::AudioThreadScope scope;
            in.clear();
            out.clear();

            if (block % blocksBetweenOnsets == 0)
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_ON, 0, 0, 60, 0.9).header);

            for (const auto& [info, lane] : automated)
            {
                // Continuous values on the plug-in's 0..1 scale, steps as their own numbers.
                const auto plain = info.min_value + (double) automatedValue (*lane, blockSeconds (block)) * (info.max_value - info.min_value);
                const auto value = (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round (plain) : plain;
                in.add (pulsotrope::hosting::makeParamValueEvent (0, info.id, value, info.cookie).header);
            }

            for (int i = 0; i < blockSize; ++i)
                left[(size_t) i] = right[(size_t) i] = burstSample (block, i);

            ClapPortBuffers io;
            io.numChannels = 2;
            io.channels[0] = left.data();
            io.channels[1] = right.data();
            instance->process (blockSize, &io, 1, &io, 1, in, out);
        });

        measure (state, [&instance] (int milliseconds) { instance->getHost().runFor (std::chrono::milliseconds (milliseconds)); });
    }

    instance->stopProcessing();

    if (withEditor)
        gui->destroy (plugin);

    instance->getHost().runFor (std::chrono::milliseconds (50));
    instance->deactivate();
}

void vst3EditorOpen (benchmark::State& state)
{
    auto loaded = pulsotrope::hosting::loadVst3 (builtVst3Bundle(), sampleRate, blockSize);

    if (! loaded)
    {
        state.SkipWithError (loaded.error.toRawUTF8());
        return;
    }

    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);
    pulsotrope::hosting::findParameter (plugin, "onsetSource")->setValueNotifyingHost (1.0f);
    pulsotrope::hosting::findParameter (plugin, "fafoMode")->setValueNotifyingHost ((float) state.range (1));

    X11TestWindow window (privateDisplay().getName(), width, height, 0);
    juce::Component holder;
    holder.setSize (width, height);
    holder.addToDesktop (0, reinterpret_cast<void*> (static_cast<uintptr_t> (window.getWindowId())));
    holder.setVisible (true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (state.range (0) != 0 ? plugin.createEditorIfNeeded() : nullptr);

    if (editor != nullptr)
        holder.addAndMakeVisible (*editor);

    const auto serve = [] (int milliseconds) { serveLikeAHost (milliseconds); };

    std::vector<std::pair<juce::AudioProcessorParameter*, const AutomationLane*>> automated;

    if (state.range (2) != 0)
        for (const auto& lane : automationLanes)
            if (auto* parameter = pulsotrope::hosting::findParameter (plugin, lane.id))
                automated.emplace_back (parameter, &lane);

    // A host plays automation while its transport runs, and says so with every block.
    Transport transport;

    if (! automated.empty())
        plugin.setPlayHead (&transport);

    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        const Player player ([&] (int block)
        {
            // A host's automation: each block's values go to the plug-in with that block.
            for (const auto& [parameter, lane] : automated)
                parameter->setValue (automatedValue (*lane, blockSeconds (block)));

            midi.clear();

            if (block % blocksBetweenOnsets == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, burstSample (block, i));

            plugin.processBlock (buffer, midi);
        });

        measure (state, serve);
    }

    plugin.setPlayHead (nullptr);
    editor.reset();
    holder.removeFromDesktop();
    serve (50);
    plugin.releaseResources();
}
} // namespace

void editorCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "editor", "fafo", "automation" });

    for (const auto automation : { 0, 1 })
        b->Args ({ 0, 0, automation })->Args ({ 1, 0, automation })->Args ({ 1, 1, automation });

    b->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
}

BENCHMARK (clapEditorOpen)->Apply (editorCases);
BENCHMARK (vst3EditorOpen)->Apply (editorCases);

int main (int argc, char** argv)
{
    // The private display before JUCE opens one; it outlives JUCE's connections.
    if (! privateDisplay().isRunning())
    {
        std::cerr << "no X server: " << privateDisplay().getError() << "\n";
        return 1;
    }

    ::setenv ("DISPLAY", privateDisplay().getName().c_str(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    return result;
}
