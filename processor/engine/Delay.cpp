#include "processor/engine/Delay.h"

#include <algorithm>

namespace
{
/** An envelope length: the shorter of two lengths in samples, truncated, at least 1 (and
    inside the range of int whatever the delay). */
int envelopeLength (float a, float b) noexcept
{
    constexpr float longest = 1.0e9f;
    const auto shorter = std::min (a, b);
    return shorter >= 1.0f ? (int) (shorter < longest ? shorter : longest) : 1;
}

float limitCurve (float curve) noexcept
{
    return curve > 1.0f ? 1.0f : (curve > -1.0f ? curve : -1.0f);
}
} // namespace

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

void Delay::wipe() noexcept
{
    writePos = written = 0;
}

void Delay::setReadLag (int lag) noexcept
{
    readLag = lag;
    historyLag = lag < 1 ? 1 : (lag > bufferSize - 1 ? bufferSize - 1 : lag);
}

void Delay::handleEvents (float delay, float fadeLength, float swellLength, float fadeCurveIn, float swellCurveIn) noexcept
{
    eventPending = false;

    // The first call after a reset: the whole history starts at the current delay.
    if (firstCall)
    {
        historyFill = delay;
        historyPos = historyWritten = 0;
        target = delay;
        firstCall = false;
    }

    if (unlockPending)
    {
        unlockPending = false;

        if (envPos < 0)
        {
            startEnvelope (envelopeLength (fadeLength, delay), envelopeLength (swellLength, delay), fadeCurveIn, swellCurveIn);
            setReadLag (fadeLen);
        }
    }

    if (lockPending)
    {
        lockPending = false;

        if (envPos < 0)
        {
            const auto length = envelopeLength ((float) shortFadeLen, delay);
            startEnvelope (length, length, fadeCurveIn, swellCurveIn);
            setReadLag (length);
        }
    }
}

void Delay::startChangeEnvelope (float delay, float fadeLength, float swellLength, float fadeCurveIn, float swellCurveIn) noexcept
{
    // The fade is limited by the old delay, the swell by the new one.
    startEnvelope (envelopeLength (target, fadeLength), envelopeLength (delay, swellLength), fadeCurveIn, swellCurveIn);
    setReadLag (fadeLen);
    target = delay;
}

void Delay::startEnvelope (int fadeLength, int swellLength, float fadeCurveIn, float swellCurveIn) noexcept
{
    fadeLen = fadeLength;
    swellLen = swellLength;
    fadeCurve = limitCurve (fadeCurveIn);
    swellCurve = limitCurve (swellCurveIn);
    fadeExponent = std::exp2 (-fadeCurve);
    swellExponent = std::exp2 (-swellCurve);
    envPos = 0;
}

float Delay::nextEnvelopeGain() noexcept
{
    const auto t = envPos;
    float gain;

    if (t <= fadeLen)
    {
        gain = 1.0f - (float) t / (float) fadeLen;
        if (fadeCurve != 0.0f)
            gain = std::pow (gain, fadeExponent);
    }
    else
    {
        gain = (float) (t - fadeLen) / (float) swellLen;
        if (swellCurve != 0.0f)
            gain = std::pow (gain, swellExponent);
    }

    envPos = t + 1 > fadeLen + swellLen ? -1 : t + 1;
    return gain;
}
