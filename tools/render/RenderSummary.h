#pragma once

#include "tools/render/RenderReport.h"

namespace pulsotrope::render
{
/** The render's text summary, one "name: value" line per fact: the setting, the peak
    levels, the onsets and delay range of each channel, the real-time factor, whether the
    trace matched the module, and where the files went. */
juce::String makeSummary (const RenderReport& report);
} // namespace pulsotrope::render
