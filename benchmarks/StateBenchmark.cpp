// State benchmarks: restoring the plug-in state a host keeps, as saved (the parameters and
// the factory bank), and crafted states up to a sixteenth of the largest size taken and up
// to all of it, which repeat one piece that is no part of a state; saving again after such
// a restore; importing real presets and banks beside ones filled with elements that name
// no parameter or with attributes no slot has, pasted or from a file.

#include "processor/PulsotropeProcessor.h"
#include "tests/helpers/CraftedImports.h"
#include "tests/helpers/MalformedTexts.h"
#include "tests/helpers/ProcessorState.h"

#include <benchmark/benchmark.h>

namespace
{
/** A crafted state: `unit` repeated between `head` and `tail`, with "#" in it replaced by
    the repetition's number. */
struct CraftedState
{
    const char* what;
    const char* head;
    const char* unit;
    const char* tail;
};

const CraftedState craftedStates[] = {
    { "unknown elements",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/>", "<u id=\"1\"/>", "</PulsotropeParams>" },
    { "attributes of the root",
      "<PulsotropeParams schemaVersion=\"4\"", " a#=\"\"", "><PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams>" },
    { "one parameter again and again",
      "<PulsotropeParams schemaVersion=\"4\">", "<PARAM id=\"feedbackA\" value=\"0.5\"/>", "</PulsotropeParams>" },
    { "parameters that do not exist",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/>", "<PARAM id=\"p#\" value=\"1\"/>", "</PulsotropeParams>" },
    { "slots of one number",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><PresetBank currentSlot=\"1\">",
      "<Slot index=\"1\" name=\"x\"/>", "</PresetBank></PulsotropeParams>" },
    { "a slot of unknown elements",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><PresetBank><Slot index=\"1\" name=\"x\"><PulsotropeParams>",
      "<u id=\"1\"/>", "</PulsotropeParams></Slot></PresetBank></PulsotropeParams>" },
    { "a slot's name of references",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><PresetBank><Slot index=\"1\" name=\"",
      "&amp;", "\"/></PresetBank></PulsotropeParams>" },
    { "a parameter's identifier of references",
      "<PulsotropeParams schemaVersion=\"4\"><PARAM id=\"feedbackA\" value=\"0.5\"/><PARAM id=\"",
      "&amp;", "\" value=\"1\"/></PulsotropeParams>" },
};

/** A state block of about `bytes` of XML text of a crafted kind. */
juce::MemoryBlock craftedStateOf (const CraftedState& kind, size_t bytes)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> " << kind.head;

    const juce::String unit (kind.unit), tail (kind.tail);

    for (int i = 0;; ++i)
    {
        const auto piece = unit.replace ("#", juce::String (i));

        if (text.getDataSize() + piece.getNumBytesAsUTF8() + tail.getNumBytesAsUTF8() > bytes)
            break;

        text << piece;
    }

    text << tail;
    return pulsotrope::testing::stateBlockWithText (text.toUTF8());
}

/** A state block of about `bytes` of XML text whose root holds one value followed by
    short elements that name no parameter. */
juce::MemoryBlock stateFilledTo (size_t bytes)
{
    return craftedStateOf (craftedStates[0], bytes);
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

/** The arguments: the kind of crafted state (craftedStates) and its size in sixteenths. */
void BM_RestoreCraftedState (benchmark::State& state)
{
    const auto& kind = craftedStates[state.range (0)];
    state.SetLabel (kind.what);
    restoreState (state, craftedStateOf (kind, (size_t) state.range (1) * (maxExternalXmlBytes / 16)));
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

/** How a preset reaches the plug-in: the argument 0 pastes its text, 1 imports it from a file. */
void importPreset (benchmark::State& state, const juce::String& preset, int path, const juce::String& what = {})
{
    PulsotropeProcessor processor;
    const juce::TemporaryFile file (".ptrope.xml");

    if (path == 1)
        file.getFile().replaceWithText (preset);

    state.SetLabel ((what + (path == 1 ? "file, " : "paste, ") + juce::String (preset.getNumBytesAsUTF8() / 1024) + " KB").toStdString());

    for (auto _ : state)
        if (! (path == 1 ? processor.importSlotFromFile (7, file.getFile()) : processor.importSlotFromXmlString (7, preset)))
            state.SkipWithError ("the preset was refused");
}

/** A factory preset; the argument is the path (importPreset). */
void BM_ImportRealPreset (benchmark::State& state)
{
    const PulsotropeProcessor factory;
    importPreset (state, factory.slotToXmlString (1), (int) state.range (0));
}

/** The arguments: the size in sixteenths of the largest taken and the path. */
void BM_ImportPresetOfUnknownElements (benchmark::State& state)
{
    const auto block = stateFilledTo (sizeOf (state) - 100);
    const auto stateText = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    const auto preset = "<Slot name=\"large\">" + stateText.fromFirstOccurrenceOf ("?> ", false, false) + "</Slot>";
    importPreset (state, preset, (int) state.range (1));
}

/** The arguments: the element that carries them (AttributeHolder), how many, the path. */
void BM_ImportPresetWithAttributes (benchmark::State& state)
{
    using namespace pulsotrope::testing;
    const auto holder = (AttributeHolder) state.range (0);
    importPreset (state, presetWithAttributes (holder, (int) state.range (1)), (int) state.range (2), juce::String (describe (holder)) + ", ");
}

/** The arguments: how many references the preset's name holds, and the path. */
void BM_ImportPresetNamedWithReferences (benchmark::State& state)
{
    const auto preset = "<Slot name=\"" + juce::String::repeatedString ("&amp;", (int) state.range (0))
                      + "\"><PulsotropeParams><PARAM id=\"feedbackA\" value=\"0.5\"/></PulsotropeParams></Slot>";
    importPreset (state, preset, (int) state.range (1));
}

/** Texts that are not well-formed UTF-8, each of which once hung or crashed its reader:
    the argument picks one. All are refused. */
void BM_RefuseMalformedText (benchmark::State& state)
{
    namespace malformed = pulsotrope::testing::malformed;
    PulsotropeProcessor processor;
    const juce::TemporaryFile file (".ptrope.xml");
    const auto& bytes = state.range (0) == 0 ? malformed::stateWithOverlongReferenceEnd
                      : state.range (0) == 1 ? malformed::presetWithOverlongReferenceEnd
                                             : malformed::clipboardWithLoneLeadByte;
    const auto block = pulsotrope::testing::stateBlockWithBytes (bytes);
    const auto clipboard = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    file.getFile().replaceWithData (bytes.data(), bytes.size());
    state.SetLabel (state.range (0) == 0 ? "host state" : state.range (0) == 1 ? "preset file" : "paste");

    for (auto _ : state)
    {
        const bool taken = state.range (0) == 0 ? processor.restoreStateInformation (block.getData(), (int) block.getSize())
                         : state.range (0) == 1 ? processor.importSlotFromFile (7, file.getFile())
                                                : processor.importSlotFromXmlString (7, clipboard);

        if (taken)
            state.SkipWithError ("the text was taken");
    }
}

void importBank (benchmark::State& state, const juce::String& bank)
{
    PulsotropeProcessor processor;
    const juce::TemporaryFile file (".xml");
    file.getFile().replaceWithText (bank);
    state.SetLabel ((juce::String (bank.getNumBytesAsUTF8() / 1024) + " KB").toStdString());

    for (auto _ : state)
        if (! processor.importBankFromFile (file.getFile()))
            state.SkipWithError ("the bank was refused");
}

void BM_ImportFactoryBank (benchmark::State& state)
{
    const PulsotropeProcessor factory;
    importBank (state, pulsotrope::testing::bankDocumentOf (factory));
}

/** The argument: how many attributes the bank's first slot carries. */
void BM_ImportBankWithAttributes (benchmark::State& state)
{
    importBank (state, pulsotrope::testing::bankWithAttributes ((int) state.range (0)));
}
} // namespace

BENCHMARK (BM_RestoreSavedState)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreStateOfUnknownElements)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreCraftedState)->ArgsProduct ({ { 1, 2, 3, 4, 5, 6, 7 }, { 1, 16 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveStateHoldingUnknownElements)->Arg (1)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportRealPreset)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportPresetOfUnknownElements)->ArgsProduct ({ { 1, 16 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportPresetWithAttributes)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 20000, 80000, 160000 }, { 0 } })
    ->Args ({ 1, 160000, 1 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportPresetNamedWithReferences)->ArgsProduct ({ { 20000, 80000, 160000 }, { 0 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RefuseMalformedText)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportFactoryBank)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ImportBankWithAttributes)->Arg (20000)->Arg (80000)->Arg (160000)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
