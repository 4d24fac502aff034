#pragma once

#include "processor/OnsetDetectorBurg.h"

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
    [[gnu::always_inline]] inline void processSample (float x, float minInterval, float maxInterval, float threshold, float externalTrigger) noexcept
    {
        const auto onset = detector.processSample (x, threshold);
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

    float getTriggerValue() const noexcept    { return triggerValue; }
    float getIntervalOut() const noexcept     { return intervalOut; }
    float getCurrentInterval() const noexcept { return currentInterval; }

private:
    void acceptInterval (float count, float minInterval, float maxInterval) noexcept;

    OnsetDetectorBurg detector;
    float samplesSinceOnset = 0.0f;
    float previousTrigger = 0.0f;
    float currentInterval = 0.0f;
    float triggerValue = 0.0f;
    float intervalOut = 0.0f;
};
