// Our linear readers against JUCE's own reading of the same text: the state filter with
// the tree it builds, for each of the three documents, and the settings reader. Only a
// text that our reader takes is given to JUCE's parser, which can recurse without bound,
// loop forever or read past the end of other texts.

#include "processor/state/AppPrefs.h"
#include "tests/fuzz/DocumentReadings.h"
#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"
#include "tests/helpers/JuceXmlReading.h"

#include <string>

using namespace pulsotrope::fuzzing;

namespace
{
/** One "key=value" line for each setting, in the order of the keys, so that two readings
    compare as text. */
juce::String listedSettings (const juce::StringPairArray& settings)
{
    auto keys = settings.getAllKeys();
    keys.sort (false);

    juce::String listed;

    for (const auto& key : keys)
        listed << key << "=" << settings[key] << "\n";

    return listed;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcess::get().parameterIds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto gated = OutsideText::fromUtf8 (data, size);

    if (! gated.has_value() || pulsotrope::testing::mayHangJucesParser (gated->view()))
        return 0;

    const auto text = gated->toString();
    const auto& ids = FuzzProcess::get().parameterIds();

    for (const auto& reading : documentReadings)
    {
        const auto kept = filterStateXml (gated->c_str(), ids, reading.maxDepth, reading.document);
        const auto ours = kept.has_value() ? treeOfKeptStateXml (*kept) : juce::ValueTree();

        if (! ours.isValid())
            continue;

        const auto oursWritten = ours.toXmlString();
        const auto jucesWritten = pulsotrope::testing::keptByJucesReading (text, ids, reading.document).toXmlString();

        if (oursWritten != jucesWritten)
            failOracle (std::string ("what our reading keeps of a ") + reading.name + " is not what JUCE's reading keeps",
                        viewOf (oursWritten), viewOf (jucesWritten));
    }

    if (const auto settings = readAppPrefsText (*gated))
    {
        const auto ours = listedSettings (*settings);
        const auto juces = listedSettings (pulsotrope::testing::settingsByJucesReading (text));

        if (ours != juces)
            failOracle ("the settings our reader reads are not those JUCE's reading gives", viewOf (ours), viewOf (juces));
    }

    return 0;
}
