#include "processor/engine/DelCalc.h"

void DelCalc::prepare (double sampleRate) noexcept
{
    detector.prepare (sampleRate);
    reset();
}

void DelCalc::reset() noexcept
{
    detector.reset();
    samplesSinceOnset = 0.0f;
    previousTrigger = 0.0f;
    currentInterval = 0.0f;
    triggerValue = 0.0f;
    intervalOut = 0.0f;
}

void DelCalc::acceptInterval (float count, float minInterval, float maxInterval) noexcept
{
    const auto fits = [=] (float value) { return minInterval + foldMargin <= value && value <= maxInterval - foldMargin; };

    if (count < minInterval)
    {
        if (fits (2.0f * count))
            currentInterval = 2.0f * count;
        else if (fits (4.0f * count))
            currentInterval = 4.0f * count;
    }
    else if (count <= maxInterval)
    {
        currentInterval = count;
    }
    else
    {
        if (fits (count / 2.0f))
            currentInterval = count / 2.0f;
        else if (fits (count / 4.0f))
            currentInterval = count / 4.0f;
    }
}
