// The cost of a block's input events in the built Pulsotrope.clap, loaded as a host loads
// it (our CLAP host): one process() call of 256 frames at 48 kHz (5333 us of audio) with
// 100 to 100,000 events spread evenly over the block, of one kind each: CLAP note-ons and
// note-offs, the same as raw MIDI, or parameter values for every parameter in turn, with
// the onset source on Main or on MIDI. `time_per_event` is the time per event (the block's
// own time included): a handling that is linear in the events keeps it about constant
// from 1,000 events up.
//
// Under callgrind (`--toggle-collect='*processFloodedBlock*' --collect-atstart=no`) the
// instructions of the measured blocks alone give a figure the machine's load does not move.

#include "clap/ClapAbi.h"
#include "tools/hosting/ClapInstance.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 256;

enum class EventKind { notes, midi, parameters };
enum Source { mainInput = 0, midiNotes = 2 };

const char* kindName (EventKind kind)
{
    switch (kind)
    {
        case EventKind::notes:      return "notes";
        case EventKind::midi:       return "midi";
        case EventKind::parameters: return "parameters";
    }

    return "";
}

const clap_param_info* findInfo (const std::vector<clap_param_info>& infos, const char* name)
{
    for (const auto& info : infos)
        if (std::strcmp (info.name, name) == 0)
            return &info;

    return nullptr;
}

/** `count` events over one block: note-ons and note-offs taking turns on changing keys,
    or values for every parameter in turn (but bypass and the onset source), each moving
    between a quarter and three quarters of its range. */
void fillEvents (ClapInputEvents& events, EventKind kind, int count, const std::vector<clap_param_info>& infos)
{
    std::vector<const clap_param_info*> automated;

    for (const auto& info : infos)
        if ((info.flags & CLAP_PARAM_IS_BYPASS) == 0 && std::strcmp (info.name, "Onset Source") != 0)
            automated.push_back (&info);

    events.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto time = (uint32_t) ((uint64_t) i * blockSize / (uint64_t) count);
        const bool on = i % 2 == 0;
        const auto key = (int16_t) (36 + (i / 2) % 60);

        if (kind == EventKind::notes)
        {
            events.add (pulsotrope::hosting::makeNoteEvent (on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF,
                                                            time, 0, key, 0.8).header);
        }
        else if (kind == EventKind::midi)
        {
            events.add (pulsotrope::hosting::makeMidiEvent (time, on ? 0x90 : 0x80, (uint8_t) key, 100).header);
        }
        else
        {
            const auto& info = *automated[(size_t) i % automated.size()];
            const auto round = i / (int) automated.size();
            const auto value = info.min_value + (info.max_value - info.min_value) * (round % 2 == 0 ? 0.25 : 0.75);
            events.add (pulsotrope::hosting::makeParamValueEvent (time, info.id, value, info.cookie).header);
        }
    }
}

/** One block, kept out of line so that callgrind can count it alone. */
[[gnu::noinline]] clap_process_status processFloodedBlock (ClapInstance& instance, ClapPortBuffers& input,
                                                          ClapPortBuffers& output, const ClapInputEvents& events,
                                                          ClapOutputEvents& out)
{
    out.clear();
    return instance.process (blockSize, &input, 1, &output, 1, events, out);
}

void eventFlood (benchmark::State& state, EventKind kind, Source source)
{
    const auto count = (int) state.range (0);

    std::string error;
    auto module = ClapModule::open (PULSOTROPE_CLAP_BINARY, error);

    if (module == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }

    auto instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);

    if (instance == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }

    const auto infos = instance->getParameterInfos();
    const auto* onsetSource = findInfo (infos, "Onset Source");

    if (onsetSource == nullptr)
    {
        state.SkipWithError ("no onset source parameter");
        return;
    }

    ClapInputEvents setUp;
    ClapOutputEvents setUpOut;
    setUp.add (pulsotrope::hosting::makeParamValueEvent (0, onsetSource->id, (double) source, onsetSource->cookie).header);
    instance->flushParams (setUp, setUpOut);

    if (! instance->activate (sampleRate, 1, blockSize))
    {
        state.SkipWithError ("activate failed");
        return;
    }

    ClapInputEvents events;
    fillEvents (events, kind, count, infos);

    // Room for what the plug-in may send back, so that the host allocates nothing either.
    ClapOutputEvents out;
    out.reserve (infos.size() * 3);

    std::vector<float> samples[2];
    std::vector<float> outputs[2];

    for (int ch = 0; ch < 2; ++ch)
    {
        samples[ch].assign (blockSize, 0.0f);
        outputs[ch].assign (blockSize, 0.0f);

        for (uint32_t i = 0; i < blockSize; i += 64)
            samples[ch][i] = 0.5f;
    }

    ClapPortBuffers input, output;
    input.numChannels = output.numChannels = 2;

    for (int ch = 0; ch < 2; ++ch)
    {
        input.channels[ch] = samples[ch].data();
        output.channels[ch] = outputs[ch].data();
    }

    {
        const ClapHost::AudioThreadScope audioThread;

        for (auto _ : state)
        {
            const auto status = processFloodedBlock (*instance, input, output, events, out);
            benchmark::DoNotOptimize (status);
            benchmark::DoNotOptimize (outputs[0].data());
        }

        instance->stopProcessing();
    }

    instance->deactivate();
    state.counters["time_per_event"] = benchmark::Counter ((double) count,
                                                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (std::string (kindName (kind)) + (source == midiNotes ? ", onset source MIDI" : ", onset source Main"));
}

void eventCounts (benchmark::internal::Benchmark* b)
{
    for (const auto count : { 100, 1000, 10000, 100000 })
        b->Arg (count);

    b->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE (eventFlood, notesMain, EventKind::notes, mainInput)->Apply (eventCounts);
BENCHMARK_CAPTURE (eventFlood, notesMidi, EventKind::notes, midiNotes)->Apply (eventCounts);
BENCHMARK_CAPTURE (eventFlood, midiMain, EventKind::midi, mainInput)->Apply (eventCounts);
BENCHMARK_CAPTURE (eventFlood, midiMidi, EventKind::midi, midiNotes)->Apply (eventCounts);
BENCHMARK_CAPTURE (eventFlood, parametersMain, EventKind::parameters, mainInput)->Apply (eventCounts);
BENCHMARK_CAPTURE (eventFlood, parametersMidi, EventKind::parameters, midiNotes)->Apply (eventCounts);

BENCHMARK_MAIN();
