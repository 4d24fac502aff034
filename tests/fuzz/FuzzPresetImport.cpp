// A preset imported from the clipboard and from a file: the clipboard's text comes as JUCE's
// X11 clipboard makes it, a juce::String of whatever bytes the owner sent, unchecked.
// Without a byte-order mark (which only a file may carry) both readings take the same
// bytes, so they agree on whether the preset is taken and on the slot it stores; and the
// slot, exported and pasted back, stores itself again.

#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"

#include <climits>

using namespace pulsotrope::fuzzing;

namespace
{
constexpr int importedSlot = 5;

bool startsWithByteOrderMark (const std::uint8_t* data, std::size_t size)
{
    return (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
        || (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf);
}

/** The stored slot as XML, or a word for none. */
juce::String storedSlot (PulsotropeProcessor& processor, bool imported)
{
    return imported ? processor.findSlotChild (importedSlot).toXmlString() : juce::String ("(refused)");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcess::get().processor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;

    auto& process = FuzzProcess::get();
    auto& processor = process.processor();
    process.settle();

    const auto clipboard = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto tookClipboard = processor.importSlotFromXmlString (importedSlot, clipboard);
    const auto fromClipboard = storedSlot (processor, tookClipboard);
    const auto tookFile = processor.importSlotFromFile (importedSlot, process.writeInputFile (data, size));
    const auto fromFile = storedSlot (processor, tookFile);

    if (! startsWithByteOrderMark (data, size) && fromFile != fromClipboard)
        failOracle ("a preset from a file and the same bytes from the clipboard are read differently",
                    viewOf (fromFile), viewOf (fromClipboard));

    if (! tookClipboard && ! tookFile)
        return 0;

    const auto exported = processor.slotToXmlString (importedSlot);

    if (! processor.importSlotFromXmlString (importedSlot, exported))
        failOracle ("an imported preset, exported, is refused", viewOf (exported), "");

    const auto exportedAgain = processor.slotToXmlString (importedSlot);

    if (exportedAgain != exported)
        failOracle ("an imported preset, exported and pasted back, exports differently", viewOf (exportedAgain), viewOf (exported));

    return 0;
}
