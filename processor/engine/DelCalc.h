#pragma once

#include "processor/engine/OnsetDetectorBurg.h"

#include <algorithm>

/** Turns one channel's onsets into an inter-onset interval.

    Owns the channel's onset detector, merges its onsets with an external trigger (MIDI
    notes), counts the samples between successive trigger edges and keeps the interval
    inside the allowed delay range by folding it by one or two octaves; an interval that
    no fold brings into range is ignored and the previous one stays.
*/
class DelCalc
{
public:
    /** Margin kept from both ends of the range when an interval is folded into it. */
    static constexpr float foldMargin = 256.0f;

    void prepare (double sampleRate) noexcept;

    /** Clears the detector and the interval state. */
    void reset() noexcept;

    /** One sample; afterwards read getTriggerValue() and getIntervalOut(). */
    [[gnu::always_inline]] inline void processSample (float x, float minInterval, float maxInterval, float threshold,
                                                      float externalTrigger) noexcept
    {
        interval.follow (detector.processSample (x, threshold), minInterval, maxInterval, externalTrigger);
    }

    /** processSample over a stretch of two channels at once: the detectors run over the
        stretch side by side first (OnsetDetectorBurg::processPair), then the intervals
        follow. The same results as sample by sample; afterwards `triggersA` and
        `intervalsA` hold each sample's trigger value and interval, and likewise for B. */
    static void processPair (DelCalc& a, const float* xA, float minA, float thresholdA,
                             DelCalc& b, const float* xB, float minB, float thresholdB,
                             float maxInterval, const float* externalTriggers,
                             float* triggersA, float* triggersB, float* intervalsA, float* intervalsB,
                             int numSamples) noexcept
    {
        OnsetDetectorBurg::processPair (a.detector, xA, thresholdA, b.detector, xB, thresholdB,
                                        triggersA, triggersB, numSamples);

        a.interval.followStretch (triggersA, externalTriggers, minA, maxInterval, intervalsA, numSamples);
        b.interval.followStretch (triggersB, externalTriggers, minB, maxInterval, intervalsB, numSamples);
    }

    /** Starts the detector afresh if something not finite reached it; the interval stays. */
    void recoverDetector() noexcept
    {
        if (! detector.hasFiniteState())
            detector.reset();
    }

    float getTriggerValue() const noexcept    { return interval.triggerValue; }
    float getIntervalOut() const noexcept     { return interval.intervalOut; }
    float getCurrentInterval() const noexcept { return interval.currentInterval; }

private:
    /** The interval measurement, apart from the detector. */
    struct Interval
    {
        /** Merges the detector's onset with the external trigger and measures the interval. */
        [[gnu::always_inline]] inline void follow (float onset, float minInterval, float maxInterval, float externalTrigger) noexcept
        {
            const auto trigger = externalTrigger > 0.5f ? externalTrigger : onset;
            triggerValue = trigger;

            if (trigger > 0.0f)
            {
                if (previousTrigger > 0.0f)
                {
                    samplesSinceOnset = 1.0f;
                }
                else
                {
                    const auto count = samplesSinceOnset;
                    samplesSinceOnset = 0.0f;

                    if (count > 0.0f)
                        acceptInterval (count, minInterval, maxInterval);
                }

                previousTrigger = trigger;
            }
            else
            {
                samplesSinceOnset += 1.0f;
                previousTrigger = 0.0f;
            }

            intervalOut = currentInterval > minInterval ? currentInterval : minInterval;
        }

        /** follow() over a stretch: `triggers` holds the detector's onsets and receives the
            trigger values, `intervals` receives the intervals. */
        void followStretch (float* triggers, const float* externalTriggers, float minInterval, float maxInterval,
                            float* intervals, int numSamples) noexcept
        {
            // Triggers are rare: a stretch without one only counts on. (Flags gathered over
            // the stretch, not an early exit, so that the compiler vectorises the loop.)
            unsigned triggered = 0;
            for (int i = 0; i < numSamples; ++i)
                triggered |= (unsigned) (externalTriggers[i] > 0.5f) | (unsigned) (triggers[i] > 0.0f);

            if (triggered == 0)
            {
                // Counting one at a time, a float count stops at 2^24; the trigger values
                // are the onsets, 0.
                samplesSinceOnset = std::min (samplesSinceOnset + (float) numSamples, 16777216.0f);
                previousTrigger = 0.0f;
                triggerValue = triggers[numSamples - 1];
                intervalOut = currentInterval > minInterval ? currentInterval : minInterval;
                std::fill (intervals, intervals + numSamples, intervalOut);
                return;
            }

            // A local copy the compiler can keep in registers while the arrays are written.
            auto state = *this;

            for (int i = 0; i < numSamples; ++i)
            {
                state.follow (triggers[i], minInterval, maxInterval, externalTriggers[i]);
                triggers[i] = state.triggerValue;
                intervals[i] = state.intervalOut;
            }

            *this = state;
        }

        /** Folds a count into the range and accepts it, or keeps the previous interval. */
        [[gnu::always_inline]] inline void acceptInterval (float count, float minInterval, float maxInterval) noexcept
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

        float samplesSinceOnset = 0.0f;
        float previousTrigger = 0.0f;
        float currentInterval = 0.0f;
        float triggerValue = 0.0f;
        float intervalOut = 0.0f;
    };

    OnsetDetectorBurg detector;
    Interval interval;
};
