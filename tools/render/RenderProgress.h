#pragma once

#include <juce_core/juce_core.h>

namespace pulsotrope::render
{
/** Shows on stderr how far a render has got. On a terminal the line appears at once and
    is redrawn in place; otherwise (a log, a pipe) nothing appears unless the render runs
    for a while, then a line every few seconds, so that short renders leave logs clean. */
class RenderProgress
{
public:
    RenderProgress (int totalSamples, double sampleRate);

    void update (int samplesDone);
    void finish();

private:
    void show (int samplesDone, bool final);

    const int totalSamples;
    const double sampleRate;
    const bool terminal;
    const juce::uint32 startedMs;
    juce::uint32 lastShownMs = 0;
    bool shownAny = false;
};
} // namespace pulsotrope::render
