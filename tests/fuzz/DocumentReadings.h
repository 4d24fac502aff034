#pragma once

// The three documents the state filter reads, each with the depth its reader allows.

#include "processor/state/ExternalXml.h"
#include "processor/state/StateXmlFilter.h"

namespace pulsotrope::fuzzing
{
struct DocumentReading
{
    StateDocument document;
    int maxDepth;
    const char* name;
};

inline constexpr DocumentReading documentReadings[] = {
    { StateDocument::hostState, maxStateXmlDepth, "host state" },
    { StateDocument::presetSlot, maxExchangedXmlDepth, "preset" },
    { StateDocument::presetBank, maxExchangedXmlDepth, "bank" },
};
} // namespace pulsotrope::fuzzing
