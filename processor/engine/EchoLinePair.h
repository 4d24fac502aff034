#pragma once

#include "processor/engine/Delay.h"
#include "processor/engine/InstructionSet.h"

/** Runs the engine's two echo lines over a stretch of samples, each line hearing the
    other's cross-feedback output of the sample before.

    The result is exactly that of Delay::processSample on both lines in turn, sample by
    sample. Unlocked lines run a stretch in phases instead (see Delay::planStretch): then
    the six saturation stages of every sample of the stretch - three per line - run
    together, as many in one vector register as the instruction set holds.
*/
struct EchoLinePair
{
    /** One line and what it takes in over the stretch. */
    struct Line
    {
        Delay& delay;
        const float* input;   // the signal it echoes
        const float* onsets;  // the channel's trigger values
        const float* delays;  // in samples
        float feedback, crossFeedback;
        Delay::Envelope envelope;
        float* wet;           // its output
    };

    /** Runs both lines over `numSamples` (at most Delay::maxStretchLength).
        `crossFeedA` and `crossFeedB` carry each line's cross-feedback input from one
        sample, and one call, to the next. */
    static void process (const Line& a, const Line& b, float& crossFeedA, float& crossFeedB, int numSamples,
                         pulsotrope::InstructionSet instructions) noexcept;
};
