#pragma once

#include "processor/engine/OnsetDetectorBurg.h"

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

        // Local copies the compiler can keep in registers while the arrays are written.
        auto intervalA = a.interval, intervalB = b.interval;

        for (int i = 0; i < numSamples; ++i)
        {
            intervalA.follow (triggersA[i], minA, maxInterval, externalTriggers[i]);
            intervalB.follow (triggersB[i], minB, maxInterval, externalTriggers[i]);
            triggersA[i] = intervalA.triggerValue;
            triggersB[i] = intervalB.triggerValue;
            intervalsA[i] = intervalA.intervalOut;
            intervalsB[i] = intervalB.intervalOut;
        }

        a.interval = intervalA;
        b.interval = intervalB;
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
