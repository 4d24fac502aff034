/*
 * Prints a progress line to stderr while a render runs, paced by the millisecond counter. update
 * decides whether to print, show formats the percentage and the seconds done, and finish prints a
 * closing 100% line only if anything was printed before, so a render that stayed quiet stays
 * quiet.
 */
#include "tools/render/RenderProgress.h"

#include <cstdio>
#include <unistd.h>

namespace pulsotrope::render
{
namespace
{
constexpr juce::uint32 terminalIntervalMs = 100;
constexpr juce::uint32 quietStartMs = 2000, logIntervalMs = 5000;
} // namespace

RenderProgress::RenderProgress (int totalSamplesIn, double sampleRateIn)
    : totalSamples (juce::jmax (1, totalSamplesIn)),
      sampleRate (sampleRateIn),
      terminal (::isatty (STDERR_FILENO) != 0),
      startedMs (juce::Time::getMillisecondCounter())
{
}

void RenderProgress::update (int samplesDone)
{
    const auto now = juce::Time::getMillisecondCounter();

    // On a terminal, a line at most every 100 ms; elsewhere nothing for the first 2 s, then one
    // line at once and another every 5 s.
    if (terminal ? now - lastShownMs >= terminalIntervalMs
                 : now - startedMs >= quietStartMs && (! shownAny || now - lastShownMs >= logIntervalMs))
    {
        lastShownMs = now;
        show (samplesDone, false);
    }
}

void RenderProgress::finish()
{
    if (shownAny)
        show (totalSamples, true);
}

void RenderProgress::show (int samplesDone, bool final)
{
    const auto percent = (int) (100.0 * samplesDone / totalSamples);
    std::fprintf (stderr, "%spulsotrope-render: rendering %3d%% (%.1f of %.1f s)%s",
                  terminal ? "\r" : "", percent, samplesDone / sampleRate, totalSamples / sampleRate,
                  terminal && ! final ? "" : "\n");
    std::fflush (stderr);
    shownAny = true;
}
} // namespace pulsotrope::render
