// State benchmarks: restoring the plug-in state a host keeps, as saved (the parameters and
// the factory bank), and as large as it may be, filled with elements that name no
// parameter; saving the large one again; importing a preset of the largest size.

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

// About 1.5 million elements that name no parameter, the most a state may hold.
void BM_RestoreLargestStateOfUnknownElements (benchmark::State& state)
{
    restoreState (state, stateFilledTo (maxExternalXmlBytes));
}

void BM_SaveStateHoldingUnknownElements (benchmark::State& state)
{
    PulsotropeProcessor processor;
    const auto block = stateFilledTo (maxExternalXmlBytes);
    processor.restoreStateInformation (block.getData(), (int) block.getSize());

    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }
}

void BM_ImportLargestPresetOfUnknownElements (benchmark::State& state)
{
    const auto block = stateFilledTo (maxExternalXmlBytes - 100);
    const auto stateText = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    const auto preset = "<Slot name=\"large\">" + stateText.fromFirstOccurrenceOf ("?> ", false, false) + "</Slot>";
    PulsotropeProcessor processor;

    for (auto _ : state)
        if (! processor.importSlotFromXmlString (7, preset))
            state.SkipWithError ("the preset was refused");
}
} // namespace

BENCHMARK (BM_RestoreSavedState)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreLargestStateOfUnknownElements)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveStateHoldingUnknownElements)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportLargestPresetOfUnknownElements)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
