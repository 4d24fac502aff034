// State benchmarks: restoring the plug-in state a host keeps, as saved (the parameters and
// the factory bank), and filled with elements that name no parameter up to a sixteenth of
// the largest size taken and up to all of it; saving such a state again; importing a
// preset of those sizes.

#include "processor/PulsotropeProcessor.h"
#include "tests/helpers/ProcessorState.h"

#include <benchmark/benchmark.h>

namespace
{
/** A state block of about `bytes` of XML text whose root holds one value followed by
    short elements that name no parameter. */
juce::MemoryBlock stateFilledTo (size_t bytes)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PulsotropeParams schemaVersion=\"4\">"
            "<PARAM id=\"feedbackA\" value=\"0.5\"/>";

    const juce::String unknown ("<u id=\"1\"/>");
    const juce::String end ("</PulsotropeParams>");

    while (text.getDataSize() + unknown.getNumBytesAsUTF8() + end.getNumBytesAsUTF8() <= bytes)
        text << unknown;

    text << end;
    return pulsotrope::testing::stateBlockWithText (text.toUTF8());
}

void restoreState (benchmark::State& state, const juce::MemoryBlock& block)
{
    PulsotropeProcessor processor;

    for (auto _ : state)
        if (! processor.restoreStateInformation (block.getData(), (int) block.getSize()))
            state.SkipWithError ("the state was refused");

    state.counters["bytes"] = (double) block.getSize();
}

void BM_RestoreSavedState (benchmark::State& state)
{
    PulsotropeProcessor original;
    juce::MemoryBlock block;
    original.getStateInformation (block);
    restoreState (state, block);
}

/** The argument: the state's size in sixteenths of the largest taken, which holds about
    1.5 million elements that name no parameter. */
size_t sizeOf (const benchmark::State& state)
{
    return (size_t) state.range (0) * (maxExternalXmlBytes / 16);
}

void BM_RestoreStateOfUnknownElements (benchmark::State& state)
{
    restoreState (state, stateFilledTo (sizeOf (state)));
}

void BM_SaveStateHoldingUnknownElements (benchmark::State& state)
{
    PulsotropeProcessor processor;
    const auto block = stateFilledTo (sizeOf (state));
    processor.restoreStateInformation (block.getData(), (int) block.getSize());

    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
}

void BM_ImportPresetOfUnknownElements (benchmark::State& state)
{
    const auto block = stateFilledTo (sizeOf (state) - 100);
    const auto stateText = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    const auto preset = "<Slot name=\"large\">" + stateText.fromFirstOccurrenceOf ("?> ", false, false) + "</Slot>";
    PulsotropeProcessor processor;

    for (auto _ : state)
        if (! processor.importSlotFromXmlString (7, preset))
            state.SkipWithError ("the preset was refused");
}
} // namespace

BENCHMARK (BM_RestoreSavedState)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreStateOfUnknownElements)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveStateHoldingUnknownElements)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportPresetOfUnknownElements)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
