#include "processor/engine/Delay.h"

#include <algorithm>

void Delay::prepare (double sampleRate)
{
    bufferSize = (int) (10.0 * sampleRate) + 1;
    longestDelay = (float) (bufferSize - 1);
    buffer.assign ((std::size_t) bufferSize, 0.0f);
    history.assign ((std::size_t) bufferSize, 0.0f);
    shortFadeLen = std::max (1, (int) (0.00625 * sampleRate));
    filter.prepare (sampleRate);

    writePos = historyPos = 0;
    written = historyWritten = 0;
    historyFill = 0.0f;
    envPos = -1;
    setReadLag (1);
    firstCall = eventPending = true;
    feedbackMemory = 0.0f;
    target = 0.0f;
    lockPending = unlockPending = false;
}

void Delay::reset() noexcept
{
    wipe();
    historyPos = historyWritten = 0;
    historyFill = 0.0f;
    envPos = -1;
    feedbackMemory = 0.0f;
    target = 0.0f;
    setReadLag (1);
    firstCall = eventPending = true;
    lockPending = unlockPending = false;
    filter.reset();
}

void Delay::recoverIfNotFinite() noexcept
{
    if (std::isfinite (feedbackMemory) && std::isfinite (crossOut) && filter.hasFiniteState())
        return;

    reset();
    crossOut = 0.0f;
}
