#pragma once

#include "processor/engine/FastTanh.h"
#include "processor/engine/OutputFilter.h"

#include <algorithm>
#include <array>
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
        constant time (see Timing::wipe()). The lock state, the cross-feedback output and
        the per-block flags stay. */
    void reset() noexcept;

    /** Resets the line (and its cross-feedback output) if anything not finite reached
        its filter or its feedback and cross-feedback memories. */
    void recoverIfNotFinite() noexcept;

    bool isPrepared() const noexcept { return timing.bufferSize > 0; }
    int getBufferSize() const noexcept { return timing.bufferSize; }
    int getShortFadeLength() const noexcept { return timing.shortFadeLen; }

    //==============================================================================
    // Per-block settings.
    void setFilterEnabled (bool shouldBeEnabled) noexcept { filterEnabled = shouldBeEnabled; }
    void setHold (bool shouldHold) noexcept { timing.hold = shouldHold; }
    void setInterpolate (bool shouldInterpolate) noexcept { timing.interpolate = shouldInterpolate; }
    void setRouteToFeedback (bool filterInFeedback) noexcept { routeToFeedback = filterInFeedback; }
    void setDelta (int mode) noexcept { delta = mode < 0 ? 0 : (mode > 2 ? 2 : mode); }

    /** Follows the freeze switch: an edge announces itself to the next sample, which dips
        into or out of the frozen loop. */
    void setLocked (bool shouldLock) noexcept { timing.setLocked (shouldLock); }
    bool isLocked() const noexcept { return timing.locked; }

    OutputFilter& getFilter() noexcept { return filter; }

    /** The lengths (in samples) and curves (-1..1) of the envelopes a sample may start. */
    struct Envelope
    {
        float fadeLength, swellLength, fadeCurve, swellCurve;
    };

    //==============================================================================
    /** One sample: returns the wet output. `onset` is the channel's trigger value,
        `delay` the delay in samples; the lengths are in samples, the curves -1..1. */
    float processSample (float in, float onset, float delay, float feedback,
                         float fadeLength, float swellLength, float fadeCurveAmount, float swellCurveAmount,
                         float crossFeedback, float crossInput) noexcept
    {
        const auto s = beginSample (in, onset, delay, feedback, { fadeLength, swellLength, fadeCurveAmount, swellCurveAmount },
                                    crossFeedback, crossInput);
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

    /** The first part of processSample, so that two channels can saturate together. */
    [[gnu::always_inline]] inline Saturations beginSample (float in, float onset, float delay, float feedback,
                                                           const Envelope& envelope, float crossFeedback,
                                                           float crossInput) noexcept
    {
        const auto step = timing.step (onset, delay, envelope);
        const auto read = readRing (step);
        const auto unfiltered = read.value * step.gain;

        // Frozen, the ring re-writes its own delayed sample, so the loop repeats unchanged;
        // nothing goes to the other channel (tanh 0 is 0). A line frozen while its delay
        // glides still reads between two samples, but it writes back the whole-sample one:
        // an interpolated value written back would be averaged again on every pass, and
        // the loop would lose its highs and fade.
        buffer[(std::size_t) step.writeIndex] = timing.locked ? read.whole : (in + feedbackMemory) * step.gain;

        float filtered;
        filter.processSample (unfiltered, filterEnabled, filtered);

        if (timing.locked)
        {
            const auto output = delta == 0 ? filtered
                                           : (delta == 1 ? filtered - unfiltered : 2.0f * unfiltered - filtered);
            return { output, 0.0f, 0.0f, true };
        }

        const auto heard = listen (filtered, unfiltered);
        return { heard.output, filtered, heard.fedBack * feedback + crossInput * crossFeedback, false };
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

    bool isEnvelopeRunning() const noexcept { return timing.envPos >= 0; }

    //==============================================================================
    // A stretch at a time, for an unlocked line. The timing of a sample does not depend on
    // the audio, and a part of a stretch none of whose reads hears a write of that same
    // part can read all its samples before it writes any. So a stretch runs in phases,
    // each over many samples - the timing; the reads and the filter; the saturations, by
    // the caller (see EchoLinePair); the writes - and every sample comes out exactly as
    // processSample gives it.

    static constexpr int maxStretchLength = 128;

    /** Steps the timing of a stretch of up to maxStretchLength samples: events, envelope
        gains, the delay-time history and the ring positions every sample reads and writes. */
    void planStretch (const float* onsets, const float* delays, int numSamples, const Envelope&) noexcept;

    /** The end of the part of the planned stretch that starts at `start`: the next sample
        whose read hears a write from `start` on, or the end of the stretch. */
    int endOfIndependentPart (int start) const noexcept
    {
        if (plan.independent)
            return plan.length;

        auto end = start + 1;
        while (end < plan.length && ! hearsWriteFrom (end, start))
            ++end;
        return end;
    }

    /** Samples [start, end) of both lines' planned stretches up to their saturations: the
        ring reads, the gains and the filters, in one loop so that the two filters'
        recursions overlap. */
    static void readAndFilter (Delay& a, Delay& b, int start, int end) noexcept
    {
        if (a.timing.interpolate || b.timing.interpolate)
            readAndFilter<true> (a, b, start, end);
        else
            readAndFilter<false> (a, b, start, end);
    }

    /** What the saturation stages of the samples read so far take in: the filtered echo
        (the cross-feedback output's), the signal fed back (before its feedback gain) and
        the output. */
    struct StretchSignals
    {
        const float* cross;
        const float* fedBack;
        const float* output;
    };

    StretchSignals listenToStretch (int start, int end) noexcept;

    /** Writes [start, end) of the planned stretch: each sample's input plus the feedback
        memory of the sample before, times its gain. `feedbackMemories` and `crossOuts`
        are the saturated feedback and cross-feedback values of those samples. */
    void writeStretch (const float* inputs, const float* feedbackMemories, const float* crossOuts, int start, int end) noexcept
    {
        auto memory = feedbackMemory;

        for (int i = start; i < end; ++i)
        {
            const auto index = (std::size_t) i;
            buffer[(std::size_t) plan.writeIndex[index]] = (inputs[i] + memory) * plan.gain[index];
            memory = feedbackMemories[i];
        }

        feedbackMemory = memory;
        crossOut = crossOuts[end - 1];
    }

private:
    /** Where and how loudly the line reads and writes each sample: the ring positions, the
        delay-time history, the target delay with its envelope, and the pending events.
        None of it depends on the audio. A value, so that a stretch can step a copy of it
        that stays in registers. */
    struct Timing
    {
        /** One sample's gain and ring positions. */
        struct Step
        {
            float gain;
            int whole;        // how many samples back the read lies
            int readIndex;    // -1: silence (not written since the last wipe)
            int olderIndex;   // the sample before it, heard while interpolating; -1: silence
            float fraction;   // how far towards the older one, while interpolating
            int writeIndex;
        };

        /** Events, the target and its envelope, the Hold wipe and the ring positions of one
            sample, and on to the next. */
        [[gnu::always_inline]] inline Step step (float onset, float delay, const Envelope&) noexcept;

        void setLocked (bool shouldLock) noexcept;
        void setReadLag (int lag) noexcept;
        void wipe() noexcept { writePos = written = 0; }

        // The rings: a wipe or a fill of the whole ring would cost far more than a block
        // (ten seconds of samples), so both only count how much was written since: a read
        // of anything older gives what the wipe or the fill would have left there.
        float* history = nullptr;  // the target delay of every past sample
        int bufferSize = 0;
        float longestDelay = 1.0f; // bufferSize - 1
        int shortFadeLen = 1;
        int writePos = 0, historyPos = 0;
        int written = 0;           // samples written to the audio ring since the last wipe, at most bufferSize
        int historyWritten = 0;    // targets written to the history since its last fill, likewise
        float historyFill = 0.0f;  // the delay the history was last filled with
        float target = 0.0f;
        int readLag = 1;
        int historyLag = 1;        // readLag limited to 1 .. bufferSize - 1

        int envPos = -1;
        int fadeLen = 1, swellLen = 1;
        float fadeCurve = 0.0f, swellCurve = 0.0f;
        float fadeExponent = 1.0f, swellExponent = 1.0f;

        bool interpolate = false, hold = false;
        bool locked = false, lockPending = false, unlockPending = false;
        bool firstCall = true;
        bool eventPending = true; // the first call, a lock or an unlock waits for the next sample

    private:
        float readHistory() noexcept;
        float nextEnvelopeGain() noexcept;
        void handleEvents (float delay, const Envelope&) noexcept;
        void startChangeEnvelope (float delay, const Envelope&) noexcept;
        void startEnvelope (int fadeLength, int swellLength, const Envelope&) noexcept;
    };

    /** A read of the ring: the whole sample at the read position, and the value the line
        hears, which lies between it and the one before it when interpolating. */
    struct RingRead
    {
        float whole, value;
    };

    [[gnu::always_inline]] inline RingRead readRing (const Timing::Step& step) const noexcept
    {
        const auto v = step.readIndex >= 0 ? buffer[(std::size_t) step.readIndex] : 0.0f;

        if (! timing.interpolate)
            return { v, v };

        const auto older = step.olderIndex >= 0 ? buffer[(std::size_t) step.olderIndex] : 0.0f;
        return { v, (1.0f - step.fraction) * v + step.fraction * older };
    }

    /** The output and the signal fed back, by the filter's place and the listening mode. */
    struct Heard
    {
        float output, fedBack;
    };

    [[gnu::always_inline]] inline Heard listen (float filtered, float unfiltered) const noexcept
    {
        if (routeToFeedback)
            return { delta == 2 ? -unfiltered : unfiltered, filtered };

        return { delta == 0 ? filtered : (delta == 1 ? filtered - unfiltered : -filtered), unfiltered };
    }

    template <bool mayInterpolate>
    static void readAndFilter (Delay& a, Delay& b, int start, int end) noexcept
    {
        // Local copies of the filters, which the compiler keeps in registers.
        auto filterA = a.filter, filterB = b.filter;

        for (int i = start; i < end; ++i)
        {
            const auto index = (std::size_t) i;
            filterA.processSample (a.readPlanned<mayInterpolate> (index), a.filterEnabled, a.plan.filtered[index]);
            filterB.processSample (b.readPlanned<mayInterpolate> (index), b.filterEnabled, b.plan.filtered[index]);
        }

        a.filter = filterA;
        b.filter = filterB;
    }

    /** The echo of sample `i` of the planned stretch before the filter: the ring read
        times the gain (also kept in the plan). */
    template <bool mayInterpolate>
    [[gnu::always_inline]] inline float readPlanned (std::size_t i) noexcept
    {
        const auto readIndex = plan.readIndex[i];
        auto value = readIndex >= 0 ? buffer[(std::size_t) readIndex] : 0.0f;

        if (mayInterpolate && timing.interpolate)
        {
            const auto olderIndex = plan.olderIndex[i];
            const auto older = olderIndex >= 0 ? buffer[(std::size_t) olderIndex] : 0.0f;
            value = (1.0f - plan.fraction[i]) * value + plan.fraction[i] * older;
        }

        const auto unfiltered = value * plan.gain[i];
        plan.unfiltered[i] = unfiltered;
        return unfiltered;
    }

    /** Whether sample `i` of the planned stretch hears what the stretch wrote from `start` on. */
    bool hearsWriteFrom (int i, int start) const noexcept
    {
        const auto index = (std::size_t) i;
        return plan.readIndex[index] >= 0 && i - plan.whole[index] >= start;
    }

    /** The common stretch, planned in a few passes that the compiler vectorises: the delay
        stays near the target, no envelope or event runs, nothing wipes the ring, and the
        history gives one read delay for every sample, which reaches further back than the
        stretch is long and no further than the ring was written. False, and nothing
        changed, for any other stretch. */
    bool planSteadyStretch (const float* onsets, const float* delays, int numSamples) noexcept;

    std::vector<float> buffer, history;
    Timing timing;

    float feedbackMemory = 0.0f;
    float crossOut = 0.0f;

    bool filterEnabled = false, routeToFeedback = false;
    int delta = 0;

    OutputFilter filter;

    /** The planned stretch: each sample's timing, and its signals up to the saturations. */
    struct StretchPlan
    {
        template <typename T>
        using PerSample = std::array<T, (std::size_t) maxStretchLength>;

        void store (std::size_t i, const Timing::Step& step) noexcept
        {
            gain[i] = step.gain;
            whole[i] = step.whole;
            readIndex[i] = step.readIndex;
            olderIndex[i] = step.olderIndex;
            fraction[i] = step.fraction;
            writeIndex[i] = step.writeIndex;
        }

        int length = 0;
        bool independent = false; // no read hears a write of the stretch
        PerSample<float> gain;
        PerSample<int> whole, readIndex, olderIndex;
        PerSample<float> fraction;
        PerSample<int> writeIndex;
        PerSample<float> unfiltered, filtered, listened;
    };

    StretchPlan plan;
};

//==============================================================================
// The line's timing, inline so that the per-sample loops call nothing out of line and
// the timing can stay in registers across them.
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

inline Delay::Timing::Step Delay::Timing::step (float onset, float delay, const Envelope& envelope) noexcept
{
    if (eventPending)
        handleEvents (delay, envelope);

    if (! locked)
    {
        if (interpolate)
            target = delay;
        else if (std::abs (delay - target) >= 1.5f && envPos < 0)
            startChangeEnvelope (delay, envelope);
    }

    Step s;
    s.gain = envPos < 0 ? 1.0f : nextEnvelopeGain();

    if (! locked && hold && onset > 0.5f)
        wipe();

    // A frozen line reads the history even while its delay glides.
    auto readDelay = readHistory();
    if (interpolate && ! locked)
        readDelay = delay;

    // 1 to size - 1 samples back (anything else, NaN too, is limited); what was not
    // written since the last wipe is silence.
    const auto d = readDelay >= 1.0f ? (readDelay <= longestDelay ? readDelay : longestDelay) : 1.0f;
    s.whole = (int) d;

    auto index = writePos - s.whole;
    if (index < 0)
        index += bufferSize;

    s.readIndex = s.whole <= written ? index : -1;
    s.olderIndex = s.whole < written ? (index == 0 ? bufferSize - 1 : index - 1) : -1;
    s.fraction = d - (float) s.whole;
    s.writeIndex = writePos;

    if (++writePos == bufferSize)
        writePos = 0;

    if (written < bufferSize)
        ++written;

    return s;
}

/** The target delay of `readLag` samples ago; records the current target. Anything older
    than the last fill of the history reads as the delay it was filled with. */
inline float Delay::Timing::readHistory() noexcept
{
    auto index = historyPos - historyLag;
    if (index < 0)
        index += bufferSize;

    const auto value = historyLag <= historyWritten ? history[index] : historyFill;
    history[historyPos] = target;

    if (++historyPos == bufferSize)
        historyPos = 0;

    if (historyWritten < bufferSize)
        ++historyWritten;

    return value;
}

inline void Delay::Timing::setLocked (bool shouldLock) noexcept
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

inline void Delay::Timing::setReadLag (int lag) noexcept
{
    readLag = lag;
    historyLag = lag < 1 ? 1 : (lag > bufferSize - 1 ? bufferSize - 1 : lag);
}

inline void Delay::Timing::handleEvents (float delay, const Envelope& envelope) noexcept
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
            startEnvelope (delay_detail::envelopeLength (envelope.fadeLength, delay),
                           delay_detail::envelopeLength (envelope.swellLength, delay), envelope);
            setReadLag (fadeLen);
        }
    }

    if (lockPending)
    {
        lockPending = false;

        if (envPos < 0)
        {
            const auto length = delay_detail::envelopeLength ((float) shortFadeLen, delay);
            startEnvelope (length, length, envelope);
            setReadLag (length);
        }
    }
}

inline void Delay::Timing::startChangeEnvelope (float delay, const Envelope& envelope) noexcept
{
    // The fade is limited by the old delay, the swell by the new one.
    startEnvelope (delay_detail::envelopeLength (target, envelope.fadeLength),
                   delay_detail::envelopeLength (delay, envelope.swellLength), envelope);
    setReadLag (fadeLen);
    target = delay;
}

inline void Delay::Timing::startEnvelope (int fadeLength, int swellLength, const Envelope& envelope) noexcept
{
    fadeLen = fadeLength;
    swellLen = swellLength;
    fadeCurve = delay_detail::limitCurve (envelope.fadeCurve);
    swellCurve = delay_detail::limitCurve (envelope.swellCurve);
    fadeExponent = std::exp2 (-fadeCurve);
    swellExponent = std::exp2 (-swellCurve);
    envPos = 0;
}

inline float Delay::Timing::nextEnvelopeGain() noexcept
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
