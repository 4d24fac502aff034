// A host's restore of any block, and of any bytes as the text of a well-formed block:
// once a block restored, the state it leaves saves, restores and saves again to the same
// bytes, so that a project that keeps it does not change each time it is opened.

#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"

#include <climits>
#include <string>

using namespace pulsotrope::fuzzing;

namespace
{
/** JUCE's frame around a state's text: magic number, length, the text, a 0 byte. */
juce::MemoryBlock blockAroundText (const std::uint8_t* text, std::size_t size)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    out.flush();
    return block;
}

void restoreAndCompareSaves (const void* block, std::size_t size, const char* what)
{
    auto& process = FuzzProcess::get();
    auto& processor = process.processor();

    // Each input starts from the same state: what a restore leaves depends on what was there.
    process.restoreCleanState();

    if (size > INT_MAX || ! processor.restoreStateInformation (block, (int) size))
        return;

    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);

    if (! processor.restoreStateInformation (saved.getData(), (int) saved.getSize()))
        failOracle (std::string ("the state saved after restoring ") + what + " does not restore", viewOf (saved), "");

    processor.getStateInformation (savedAgain);

    if (savedAgain != saved)
        failOracle (std::string ("after restoring ") + what + ", a save, a restore and a save change the state",
                    viewOf (savedAgain), viewOf (saved));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcess::get().processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzProcess::get().settle();
    restoreAndCompareSaves (data, size, "the bytes as a block");

    const auto block = blockAroundText (data, size);
    restoreAndCompareSaves (block.getData(), block.getSize(), "the bytes as the text of a block");
    return 0;
}
