#pragma once

#include "tools/render/RenderOptions.h"

namespace pulsotrope::render
{
constexpr int exitDone = 0, exitFailed = 1, exitBadUsage = 2;

/** The modules tried, in order, when the command line names none: the one this build
    tree made, then the one installed for the user. */
juce::Array<juce::File> defaultModules();

/** Runs one render as the options ask: prepares the input (a WAV file or the test piece,
    plus the tail), loads the module as a host does, sets the parameters through the
    module's own parameters, plays everything through it block by block with the trace
    tool running alongside, and writes the WAV, the picture and the summary. Reports
    every failure on stderr and returns the exit status. Call on the message thread. */
int runRender (const RenderOptions& options);
} // namespace pulsotrope::render
