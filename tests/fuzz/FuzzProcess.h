#pragma once

// What every fuzz target in a process shares: a fresh HOME (the processor reads the
// per-user settings file under it), JUCE initialised, one processor, and a folder of its
// own for the files a target writes.

#include "processor/PulsotropeProcessor.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace pulsotrope::fuzzing
{
class FuzzProcess
{
public:
    /** The one instance, made on the first call; it lives until the process ends. */
    static FuzzProcess& get();

    /** Made on the first call, after HOME points at the fresh folder. */
    PulsotropeProcessor& processor();

    /** The parameter identifiers of the processor, in their order. */
    const juce::StringArray& parameterIds();

    /** A file in this process's folder holding exactly `bytes`. */
    juce::File writeInputFile (const void* bytes, size_t size);

    /** Every `inputsPerRound` calls, puts the processor back to the clean state: a fresh
        processor's parameters, an empty bank, empty undo and redo histories, and the
        messages that are pending delivered; so that nothing grows from one input to the
        next however long a run goes on. */
    void settle();

    /** The same at once, but for the messages. Quick, as the clean state holds no slot. */
    void restoreCleanState();

private:
    FuzzProcess();

    static constexpr int inputsPerRound = 256;

    juce::File folder;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<PulsotropeProcessor> made;
    juce::StringArray ids;
    juce::MemoryBlock clean;
    int inputsThisRound = 0;
};
} // namespace pulsotrope::fuzzing
