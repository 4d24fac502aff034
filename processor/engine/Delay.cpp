#include "processor/engine/Delay.h"

#include <algorithm>

namespace
{
/** Runs `piece (from, count)` over the samples [start, start + length) of a ring of `size`:
    the ones up to the end of the ring, then the ones from its start. */
template <typename Piece>
void forEachPiece (int start, int length, int size, Piece&& piece)
{
    const auto first = std::min (length, size - start);
    piece (start, first);

    if (length > first)
        piece (0, length - first);
}
} // namespace

void Delay::prepare (double sampleRate)
{
    auto& t = timing;
    t.bufferSize = (int) (10.0 * sampleRate) + 1;
    t.longestDelay = (float) (t.bufferSize - 1);
    buffer.assign ((std::size_t) t.bufferSize, 0.0f);
    history.assign ((std::size_t) t.bufferSize, 0.0f);
    t.history = history.data();
    t.shortFadeLen = std::max (1, (int) (0.00625 * sampleRate));
    filter.prepare (sampleRate);

    t.writePos = t.historyPos = 0;
    t.written = t.historyWritten = 0;
    t.historyFill = 0.0f;
    t.envPos = -1;
    t.setReadLag (1);
    t.firstCall = t.eventPending = true;
    feedbackMemory = 0.0f;
    t.target = 0.0f;
    t.lockPending = t.unlockPending = false;
}

void Delay::reset() noexcept
{
    auto& t = timing;
    t.wipe();
    t.historyPos = t.historyWritten = 0;
    t.historyFill = 0.0f;
    t.envPos = -1;
    feedbackMemory = 0.0f;
    t.target = 0.0f;
    t.setReadLag (1);
    t.firstCall = t.eventPending = true;
    t.lockPending = t.unlockPending = false;
    filter.reset();
}

void Delay::recoverIfNotFinite() noexcept
{
    if (std::isfinite (feedbackMemory) && std::isfinite (crossOut) && filter.hasFiniteState())
        return;

    reset();
    crossOut = 0.0f;
}

//==============================================================================
void Delay::planStretch (const float* onsets, const float* delays, int numSamples, const Envelope& envelope) noexcept
{
    plan.length = numSamples;

    if (planSteadyStretch (onsets, delays, numSamples))
        return;

    // Sample by sample, on a local copy that the compiler keeps in registers.
    auto t = timing;
    bool independent = true;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto step = t.step (onsets[i], delays[i], envelope);
        plan.store ((std::size_t) i, step);
        independent = independent && (step.readIndex < 0 || step.whole > i);
    }

    timing = t;
    plan.independent = independent;
}

bool Delay::planSteadyStretch (const float* onsets, const float* delays, int numSamples) noexcept
{
    auto& t = timing;

    if (t.eventPending || t.locked || t.interpolate || t.envPos >= 0 || t.historyLag > t.historyWritten)
        return false;

    // No delay far enough from the target to start an envelope (a NaN would not start one
    // either, but takes the way sample by sample), and no onset that wipes the ring. (Flags
    // gathered over the stretch, not early exits, so that the compiler vectorises the loops.)
    unsigned moving = 0;
    for (int i = 0; i < numSamples; ++i)
        moving |= (unsigned) ! (std::abs (delays[i] - t.target) < 1.5f);

    if (t.hold)
        for (int i = 0; i < numSamples; ++i)
            moving |= (unsigned) (onsets[i] > 0.5f);

    if (moving != 0)
        return false;

    // The history is read before the stretch writes it: the first min (lag, length)
    // samples read what was there, the rest the target the stretch writes.
    const auto size = t.bufferSize;
    const auto wrapped = [size] (int index) { return index >= size ? index - size : index; };
    const auto firstRead = wrapped (t.historyPos - t.historyLag + size);
    const auto readDelay = t.history[firstRead];

    unsigned differs = 0;
    forEachPiece (firstRead, std::min (t.historyLag, numSamples), size, [&] (int from, int count)
    {
        for (int i = from; i < from + count; ++i)
            differs |= (unsigned) (t.history[i] != readDelay);
    });

    if (differs != 0 || (t.historyLag < numSamples && readDelay != t.target))
        return false;

    const auto d = readDelay >= 1.0f ? (readDelay <= t.longestDelay ? readDelay : t.longestDelay) : 1.0f;
    const auto whole = (int) d;

    if (whole < numSamples || whole > t.written)
        return false;

    const auto firstIndex = wrapped (t.writePos - whole + size);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = (std::size_t) i;
        plan.gain[index] = 1.0f;
        plan.whole[index] = whole;
        plan.readIndex[index] = wrapped (firstIndex + i);
        plan.writeIndex[index] = wrapped (t.writePos + i);
    }

    forEachPiece (t.historyPos, numSamples, size, [&t] (int from, int count)
    {
        std::fill (t.history + from, t.history + from + count, t.target);
    });

    t.historyPos = wrapped (t.historyPos + numSamples);
    t.historyWritten = std::min (size, t.historyWritten + numSamples);
    t.writePos = wrapped (t.writePos + numSamples);
    t.written = std::min (size, t.written + numSamples);
    plan.independent = true;
    return true;
}

Delay::StretchSignals Delay::listenToStretch (int start, int end) noexcept
{
    const auto* filtered = plan.filtered.data();
    const auto* unfiltered = plan.unfiltered.data();
    auto* listened = plan.listened.data();

    // Only the listening modes compute a signal of their own.
    if (routeToFeedback)
    {
        if (delta != 2)
            return { filtered, filtered, unfiltered };

        for (int i = start; i < end; ++i)
            listened[i] = -unfiltered[i];

        return { filtered, filtered, listened };
    }

    if (delta == 0)
        return { filtered, unfiltered, filtered };

    for (int i = start; i < end; ++i)
        listened[i] = delta == 1 ? filtered[i] - unfiltered[i] : -filtered[i];

    return { filtered, unfiltered, listened };
}
