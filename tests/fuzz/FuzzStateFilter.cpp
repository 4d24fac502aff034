// The state filter on any text that passes the gate, read as each of the three documents:
// what it keeps builds a tree, and filtering what it kept keeps the same text again.

#include "processor/state/ExternalXml.h"
#include "processor/state/StateXmlFilter.h"
#include "tests/fuzz/DocumentReadings.h"
#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"

#include <string>

using namespace pulsotrope::fuzzing;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcess::get().parameterIds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto gated = OutsideText::fromUtf8 (data, size);

    if (! gated.has_value())
        return 0;

    const auto& ids = FuzzProcess::get().parameterIds();

    for (const auto& reading : documentReadings)
    {
        const auto kept = filterStateXml (gated->c_str(), ids, reading.maxDepth, reading.document);

        if (! kept.has_value())
            continue;

        if (! treeOfKeptStateXml (*kept).isValid())
            failOracle (std::string ("the kept text of a ") + reading.name + " builds no tree", *kept, "a valid tree");

        const auto again = filterStateXml (kept->c_str(), ids, reading.maxDepth, reading.document);

        if (again != kept)
            failOracle (std::string ("filtering the kept text of a ") + reading.name + " again keeps other text",
                        again.value_or ("(refused)"), *kept);
    }

    return 0;
}
