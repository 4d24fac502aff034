#pragma once

#include "processor/engine/FastTanh.h"
#include "processor/engine/OutputFilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** One echo channel's delay line: up to ten seconds of audio with feedback,
    cross-feedback, the channel's output filter and three saturation stages.

    A change of the delay time never jumps: while no glide runs, the line fades its output
    (and what it writes) down to silence over the fade length, switches the read position
    exactly at the silent point (the delay-time history is read that many samples late)
    and swells back over the swell length. While a glide runs it reads the live delay
    with linear interpolation instead, so the glide is heard as a pitch bend.

    It also carries the performance functions: Hold (an onset wipes the ring), the
    freeze (the ring loops its own content unchanged, entered and left with short dips),
    and the delta and polarity listening modes of the filter.
*/
class Delay
{
public:
    /** Sizes both rings for ten seconds plus one sample and clears them; the filter gets
        the new rate and keeps its states. Allocates: call from prepareToPlay only. */
    void prepare (double sampleRate);

    /** Empties both rings and clears the line and the filter states without freeing, in
        constant time (see wipe()). The lock state, the cross-feedback output and the
        per-block flags stay. */
    void reset() noexcept;

    /** Resets the line (and its cross-feedback output) if anything not finite reached
        its filter or its feedback and cross-feedback memories. */
    void recoverIfNotFinite() noexcept;

    bool isPrepared() const noexcept { return bufferSize > 0; }
    int getBufferSize() const noexcept { return bufferSize; }
    int getShortFadeLength() const noexcept { return shortFadeLen; }

    //==============================================================================
    // Per-block settings.
    void setFilterEnabled (bool shouldBeEnabled) noexcept { filterEnabled = shouldBeEnabled; }
    void setHold (bool shouldHold) noexcept { hold = shouldHold; }
    void setInterpolate (bool shouldInterpolate) noexcept { interpolate = shouldInterpolate; }
    void setRouteToFeedback (bool filterInFeedback) noexcept { routeToFeedback = filterInFeedback; }
    void setDelta (int mode) noexcept { delta = mode < 0 ? 0 : (mode > 2 ? 2 : mode); }

    /** Follows the freeze switch: an edge announces itself to the next sample, which dips
        into or out of the frozen loop. */
    void setLocked (bool shouldLock) noexcept
    {
        if (shouldLock && ! locked)
        {
            locked = true;
            lockPending = eventPending = true;
        }
        else if (! shouldLock && locked)
        {
            locked = false;
            unlockPending = eventPending = true;
        }
    }

    bool isLocked() const noexcept { return locked; }

    /** True while the output and the cross-feedback output saturate the same value (the
        filtered echo): unlocked, the filter at the output, no delta listening. Fixed for a
        block, since those settings only change between blocks. */
    bool outputIsCrossOut() const noexcept { return ! locked && ! routeToFeedback && delta == 0; }

    OutputFilter& getFilter() noexcept { return filter; }

    //==============================================================================
    /** One sample: returns the wet output. `onset` is the channel's trigger value,
        `delay` the delay in samples; the lengths are in samples, the curves -1..1. */
    float processSample (float in, float onset, float delay, float feedback,
                         float fadeLength, float swellLength, float fadeCurveAmount, float swellCurveAmount,
                         float crossFeedback, float crossInput) noexcept
    {
        const auto s = beginSample (in, onset, delay, feedback, fadeLength, swellLength,
                                    fadeCurveAmount, swellCurveAmount, crossFeedback, crossInput);
        float cross, fedBack;
        pulsotrope::fastTanh2 (s.cross, s.feedback, cross, fedBack);
        endSample (s, cross, fedBack);
        return pulsotrope::fastTanh (s.output);
    }

    /** A sample up to its three saturation stages: what goes into the tanh of the output,
        of the cross-feedback output and of the feedback memory. */
    struct Saturations
    {
        float output, cross, feedback;
        bool frozen; // a locked sample leaves the feedback memory as it is
    };

    /** The first part of processSample, so that two channels can saturate together.
        With `plain` the caller promises isPlain(), and the checks of the settings that
        a plain line does not use drop out of the code. */
    template <bool plain = false>
    [[gnu::always_inline]] inline Saturations beginSample (float in, float onset, float delay, float feedback,
                                                           float fadeLength, float swellLength,
                                                           float fadeCurveAmount, float swellCurveAmount,
                                                           float crossFeedback, float crossInput) noexcept
    {
        if (eventPending)
            handleEvents (delay, fadeLength, swellLength, fadeCurveAmount, swellCurveAmount);

        const bool isLockedNow = ! plain && locked;
        const bool interpolating = ! plain && interpolate;

        if (! isLockedNow)
        {
            if (interpolating)
                target = delay;
            else if (std::abs (delay - target) >= 1.5f && envPos < 0)
                startChangeEnvelope (delay, fadeLength, swellLength, fadeCurveAmount, swellCurveAmount);
        }

        const auto gain = envPos < 0 ? 1.0f : nextEnvelopeGain();

        if (isLockedNow)
            return beginLocked (gain);

        if (! plain && hold && onset > 0.5f)
            wipe();

        auto readDelay = readHistory();
        if (interpolating)
            readDelay = delay;

        const auto delayed = readBuffer (readDelay, interpolating).value;
        write ((in + feedbackMemory) * gain);

        const auto unfiltered = delayed * gain;
        float filtered;
        filter.processSample (unfiltered, ! plain && filterEnabled, filtered);

        float output, fedBack;

        if (! plain && routeToFeedback)
        {
            output = delta == 2 ? -unfiltered : unfiltered;
            fedBack = filtered;
        }
        else
        {
            output = plain || delta == 0 ? filtered : (delta == 1 ? filtered - unfiltered : -filtered);
            fedBack = unfiltered;
        }

        return { output, filtered, fedBack * feedback + crossInput * crossFeedback, false };
    }

    /** A line that runs only its plain path: unlocked, no glide, no Hold, the filter
        disabled and no delta listening. Fixed for a block. */
    bool isPlain() const noexcept
    {
        return ! locked && ! interpolate && ! hold && ! filterEnabled && ! routeToFeedback && delta == 0;
    }

    /** The last part of processSample: takes the tanh of the cross and feedback values. */
    [[gnu::always_inline]] inline void endSample (const Saturations& s, float crossTanh, float feedbackTanh) noexcept
    {
        crossOut = crossTanh;
        if (! s.frozen)
            feedbackMemory = feedbackTanh;
    }

    /** What the other channel receives as cross-feedback input on the next sample. */
    float getCrossOut() const noexcept { return crossOut; }

    bool isEnvelopeRunning() const noexcept { return envPos >= 0; }

private:
    [[gnu::always_inline]] inline Saturations beginLocked (float gain) noexcept
    {
        // The ring re-writes its own delayed sample, so the loop repeats unchanged; nothing
        // goes to the other channel (tanh 0 is 0). A line frozen while its delay glides
        // still reads between two samples, but it writes back the whole-sample one: an
        // interpolated value written back would be averaged again on every pass, and the
        // loop would lose its highs and fade.
        const auto read = readBuffer (readHistory(), interpolate);
        const auto delayed = read.value;
        write (read.whole);

        const auto unfiltered = delayed * gain;
        float filtered;
        filter.processSample (unfiltered, filterEnabled, filtered);

        const auto output = delta == 0 ? filtered
                                       : (delta == 1 ? filtered - unfiltered : 2.0f * unfiltered - filtered);
        return { output, 0.0f, 0.0f, true };
    }

    /** The target delay of `readLag` samples ago; records the current target. Anything
        older than the last fill of the history reads as the delay it was filled with. */
    [[gnu::always_inline]] inline float readHistory() noexcept
    {
        auto index = historyPos - historyLag;
        if (index < 0)
            index += bufferSize;

        const auto value = historyLag <= historyWritten ? history[(std::size_t) index] : historyFill;
        history[(std::size_t) historyPos] = target;

        if (++historyPos == bufferSize)
            historyPos = 0;

        if (historyWritten < bufferSize)
            ++historyWritten;

        return value;
    }

    /** A read of the ring: the whole sample at the read position, and the value the line
        hears, which lies between it and the one before it when interpolating. */
    struct RingRead
    {
        float whole, value;
    };

    /** Reads the ring `delaySamples` back (1 to size - 1; anything else, NaN too, is limited). */
    [[gnu::always_inline]] inline RingRead readBuffer (float delaySamples, bool interpolating) const noexcept
    {
        const auto d = delaySamples >= 1.0f ? (delaySamples <= longestDelay ? delaySamples : longestDelay) : 1.0f;
        const auto whole = (int) d;

        auto index = writePos - whole;
        if (index < 0)
            index += bufferSize;

        // What was not written since the last wipe is silence.
        const auto v = whole <= written ? buffer[(std::size_t) index] : 0.0f;

        if (! interpolating)
            return { v, v };

        const auto fraction = d - (float) whole;
        const auto older = index == 0 ? bufferSize - 1 : index - 1;
        const auto olderValue = whole < written ? buffer[(std::size_t) older] : 0.0f;
        return { v, (1.0f - fraction) * v + fraction * olderValue };
    }

    [[gnu::always_inline]] inline void write (float sample) noexcept
    {
        buffer[(std::size_t) writePos] = sample;

        if (++writePos == bufferSize)
            writePos = 0;

        if (written < bufferSize)
            ++written;
    }

    float nextEnvelopeGain() noexcept;
    void handleEvents (float delay, float fadeLength, float swellLength, float fadeCurve, float swellCurve) noexcept;
    void setReadLag (int lag) noexcept;
    void startChangeEnvelope (float delay, float fadeLength, float swellLength, float fadeCurve, float swellCurve) noexcept;
    void startEnvelope (int fadeLength, int swellLength, float fadeCurveIn, float swellCurveIn) noexcept;
    void wipe() noexcept;

    // A wipe or a fill of the whole ring would cost far more than a block (ten seconds of
    // samples), so the rings only count how much was written since: a read of anything
    // older gives what the wipe or the fill would have left there.
    std::vector<float> buffer, history;
    int bufferSize = 0;
    float longestDelay = 1.0f; // bufferSize - 1
    int writePos = 0, historyPos = 0;
    int written = 0;           // samples written to `buffer` since the last wipe, at most bufferSize
    int historyWritten = 0;    // targets written to `history` since its last fill, likewise
    float historyFill = 0.0f;  // the delay the history was last filled with
    float target = 0.0f;
    int readLag = 1;
    int historyLag = 1;        // readLag limited to 1 .. bufferSize - 1

    int envPos = -1;
    int fadeLen = 1, swellLen = 1;
    float fadeCurve = 0.0f, swellCurve = 0.0f;
    float fadeExponent = 1.0f, swellExponent = 1.0f;
    int shortFadeLen = 1;

    float feedbackMemory = 0.0f;
    float crossOut = 0.0f;
    bool firstCall = true;

    bool filterEnabled = false, hold = false, interpolate = false, routeToFeedback = false;
    int delta = 0;
    bool locked = false, lockPending = false, unlockPending = false;
    bool eventPending = true; // the first call, a lock or an unlock waits for the next sample

    OutputFilter filter;
};

//==============================================================================
// The line's rarer steps, inline so that the per-sample loop calls nothing out of line and
// the line's state can stay in registers across it.
namespace delay_detail
{
/** An envelope length: the shorter of two lengths in samples, truncated, at least 1 (and
    inside the range of int whatever the delay). */
inline int envelopeLength (float a, float b) noexcept
{
    constexpr float longest = 1.0e9f;
    const auto shorter = std::min (a, b);
    return shorter >= 1.0f ? (int) (shorter < longest ? shorter : longest) : 1;
}

inline float limitCurve (float curve) noexcept
{
    return curve > 1.0f ? 1.0f : (curve > -1.0f ? curve : -1.0f);
}
} // namespace delay_detail

inline void Delay::wipe() noexcept
{
    writePos = written = 0;
}

inline void Delay::setReadLag (int lag) noexcept
{
    readLag = lag;
    historyLag = lag < 1 ? 1 : (lag > bufferSize - 1 ? bufferSize - 1 : lag);
}

inline void Delay::handleEvents (float delay, float fadeLength, float swellLength, float fadeCurveIn, float swellCurveIn) noexcept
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
            startEnvelope (delay_detail::envelopeLength (fadeLength, delay), delay_detail::envelopeLength (swellLength, delay), fadeCurveIn, swellCurveIn);
            setReadLag (fadeLen);
        }
    }

    if (lockPending)
    {
        lockPending = false;

        if (envPos < 0)
        {
            const auto length = delay_detail::envelopeLength ((float) shortFadeLen, delay);
            startEnvelope (length, length, fadeCurveIn, swellCurveIn);
            setReadLag (length);
        }
    }
}

inline void Delay::startChangeEnvelope (float delay, float fadeLength, float swellLength, float fadeCurveIn, float swellCurveIn) noexcept
{
    // The fade is limited by the old delay, the swell by the new one.
    startEnvelope (delay_detail::envelopeLength (target, fadeLength), delay_detail::envelopeLength (delay, swellLength), fadeCurveIn, swellCurveIn);
    setReadLag (fadeLen);
    target = delay;
}

inline void Delay::startEnvelope (int fadeLength, int swellLength, float fadeCurveIn, float swellCurveIn) noexcept
{
    fadeLen = fadeLength;
    swellLen = swellLength;
    fadeCurve = delay_detail::limitCurve (fadeCurveIn);
    swellCurve = delay_detail::limitCurve (swellCurveIn);
    fadeExponent = std::exp2 (-fadeCurve);
    swellExponent = std::exp2 (-swellCurve);
    envPos = 0;
}

inline float Delay::nextEnvelopeGain() noexcept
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
