#pragma once

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/CascadeDelayMeter.h"

namespace pulsotrope::testing
{
/** Steps a cascade display through `ticks` of its ticks without a clock, publishing onsets
    as the engine would: A every 21 ticks (about 700 ms) with a 350 ms delay, B every 14
    ticks from the fifth (about 450 ms) with a 180 ms delay. The display's timer is stopped
    first, so that only these ticks move it. */
/** What the engine publishes before tick number `tick` of that pattern. */
inline void publishCascadeOnsets (PulsotropeProcessor& processor, int tick)
{
    if (tick % 21 == 0)
    {
        processor.delayMsA = 350.0f;
        ++processor.onsetCountA;
    }

    if (tick % 14 == 5)
    {
        processor.delayMsB = 180.0f;
        ++processor.onsetCountB;
    }
}

inline void playCascadeOnsets (PulsotropeProcessor& processor, CascadeDelayMeter& meter, int ticks)
{
    meter.stopTimer();
    auto now = 1.0e6;
    meter.lastTickMs = now;

    for (int tick = 0; tick < ticks; ++tick)
    {
        publishCascadeOnsets (processor, tick);
        now += CascadeDelayMeter::tickIntervalMs;
        meter.tick (now);
    }
}
} // namespace pulsotrope::testing
