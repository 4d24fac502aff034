// Engine benchmarks: whole processBlock calls at 48 kHz in blocks of 64 on an onset-rich
// stereo signal, in SANE mode and in FAFO mode with the output filter on, reported per
// stereo sample; and the blocks that empty the delay lines, a Clear, a host's reset and a
// Hold wipe at 48 and 192 kHz and a block of 64 note-ons under Hold, per block (a
// 64-sample block lasts 1333 us at 48 kHz and 333 us at 192 kHz).

#include "processor/PulsotropeProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
constexpr double defaultRate = 48000.0;
constexpr int blockSize = 64;

/** Ten seconds of drum-like hits whose tempo drifts (decaying noise bursts every 180 to
    420 ms, different on the two sides) over a quiet sustained tone. */
juce::AudioBuffer<float> onsetRichSignal (double sampleRate)
{
    const int length = (int) (10.0 * sampleRate);
    juce::AudioBuffer<float> signal (2, length);
    juce::Random random (2024);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = signal.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
            data[i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * i / sampleRate);

        for (double t = 0.0; t < 9.5; )
        {
            const auto start = (int) (t * sampleRate);
            for (int i = 0; i < (int) (0.05 * sampleRate); ++i)
                data[start + i] += 0.8f * std::exp (-(float) i / (float) (0.00625 * sampleRate)) * (random.nextFloat() * 2.0f - 1.0f);

            t += 0.18 + 0.24 * (0.5 + 0.5 * std::sin (t * (1.3 + ch)));
        }
    }

    return signal;
}

const juce::AudioBuffer<float>& sharedSignal (double sampleRate)
{
    static std::map<double, juce::AudioBuffer<float>> signals;
    auto found = signals.find (sampleRate);
    if (found == signals.end())
        found = signals.emplace (sampleRate, onsetRichSignal (sampleRate)).first;
    return found->second;
}

void setParameter (PulsotropeProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Plays the signal block by block; `beforeBlock` may change the processor between blocks
    (it is timed too, so keep it cheap). The time column is per block; the counter gives the
    time per stereo sample. */
void runBlocks (benchmark::State& state, const std::function<void (PulsotropeProcessor&)>& configure,
                const std::function<void (PulsotropeProcessor&, juce::MidiBuffer&)>& beforeBlock = {},
                double sampleRate = defaultRate)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PulsotropeProcessor processor;
    configure (processor);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    const auto& signal = sharedSignal (sampleRate);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    for (auto _ : state)
    {
        if (position + blockSize > signal.getNumSamples())
            position = 0;

        block.copyFrom (0, 0, signal, 0, position, blockSize);
        block.copyFrom (1, 0, signal, 1, position, blockSize);
        position += blockSize;

        if (beforeBlock)
            beforeBlock (processor, midi);

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }

    const auto samples = (double) state.iterations() * blockSize;
    state.counters["time_per_stereo_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    processor.releaseResources();
}

void configureFafo (PulsotropeProcessor& p)
{
    setParameter (p, "fafoMode", 1.0f);
    setParameter (p, "outFiltHpA", 80.0f);
    setParameter (p, "outFiltLpA", 6000.0f);
    setParameter (p, "outFiltMidGainA", 4.0f);
    setParameter (p, "outFiltHpB", 120.0f);
    setParameter (p, "outFiltLpB", 9000.0f);
    setParameter (p, "outFiltMidGainB", -3.0f);
}
} // namespace

static void SaneMode (benchmark::State& state)
{
    runBlocks (state, [] (PulsotropeProcessor&) {});
}
BENCHMARK (SaneMode);

static void FafoWithOutputFilter (benchmark::State& state)
{
    runBlocks (state, configureFafo);
}
BENCHMARK (FafoWithOutputFilter);

static void FafoWithOutputFilterInFeedbackAndGlide (benchmark::State& state)
{
    runBlocks (state, [] (PulsotropeProcessor& p)
    {
        configureFafo (p);
        setParameter (p, "outFiltRouteB", 1.0f);
        for (auto* id : { "slewOnA", "slewOnB", "slewAfterA", "throwOnA" })
            setParameter (p, id, 1.0f);
    });
}
BENCHMARK (FafoWithOutputFilterInFeedbackAndGlide);

// The blocks that empty the delay lines (read the time per block), at the rate given as
// the argument. One that starts with a Clear: both lines and their delay-time histories.
static void BlockWithClear (benchmark::State& state)
{
    runBlocks (state, [] (PulsotropeProcessor&) {}, [] (PulsotropeProcessor& p, juce::MidiBuffer&)
    {
        p.clearRequested = true;
    }, (double) state.range (0));
}
BENCHMARK (BlockWithClear)->Arg (48000)->Arg (192000);

// One after the host's reset: both lines, every filter and detector and the glides.
static void BlockAfterReset (benchmark::State& state)
{
    runBlocks (state, [] (PulsotropeProcessor&) {}, [] (PulsotropeProcessor& p, juce::MidiBuffer&)
    {
        p.reset();
    }, (double) state.range (0));
}
BENCHMARK (BlockAfterReset)->Arg (48000)->Arg (192000);

void configureHold (PulsotropeProcessor& p)
{
    setParameter (p, "onsetSource", 2.0f);
    setParameter (p, "holdMode", 1.0f);
}

// A block with a note-on under Hold: both rings are wiped in the middle of the block.
static void BlockWithHoldWipe (benchmark::State& state)
{
    runBlocks (state, configureHold, [] (PulsotropeProcessor&, juce::MidiBuffer& midi)
    {
        if (midi.isEmpty())
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), blockSize / 2);
    }, (double) state.range (0));
}
BENCHMARK (BlockWithHoldWipe)->Arg (48000)->Arg (192000);

// A note-on on every sample of the block under Hold: 64 wipes of both rings.
static void BlockWith64HoldNoteOns (benchmark::State& state)
{
    runBlocks (state, configureHold, [] (PulsotropeProcessor&, juce::MidiBuffer& midi)
    {
        if (midi.isEmpty())
            for (int i = 0; i < blockSize; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);
    });
}
BENCHMARK (BlockWith64HoldNoteOns);

BENCHMARK_MAIN();
