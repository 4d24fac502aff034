/*
 * Prepares the onset detector for the sample rate, then clears it and the interval measurement.
 */
#include "processor/engine/DelCalc.h"

void DelCalc::prepare (double sampleRate) noexcept
{
    detector.prepare (sampleRate);
    reset();
}

void DelCalc::reset() noexcept
{
    detector.reset();
    // Drops the last interval, so the next one is measured afresh.
    interval = Interval {};
}
