// A bank imported from a file: once taken, it is the bank a host saves and restores, as it
// stands.

#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"

using namespace pulsotrope::fuzzing;

namespace
{
// The whole bank as XML text, read under presetBankLock, so two readings compare as plain strings.
juce::String bankOf (PulsotropeProcessor& processor)
{
    const juce::ScopedLock lock (processor.presetBankLock);
    return processor.presetBank.toXmlString();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcess::get().processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& process = FuzzProcess::get();
    auto& processor = process.processor();
    // Every 256 inputs, this puts back an empty bank and empty histories before the import.
    process.settle();

    // A refused file ends the input; only a bank that was taken is checked.
    if (! processor.importBankFromFile (process.writeInputFile (data, size)))
        return 0;

    const auto imported = bankOf (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // The same processor restores its own save, so the bank must come back through the host's
    // path.
    if (! processor.restoreStateInformation (saved.getData(), (int) saved.getSize()))
        failOracle ("the state with an imported bank does not restore", viewOf (saved), "");

    const auto restored = bankOf (processor);

    // Compared as text: any slot or attribute that changed on the way fails.
    if (restored != imported)
        failOracle ("an imported bank is not the bank a save and a restore give", viewOf (restored), viewOf (imported));

    return 0;
}
