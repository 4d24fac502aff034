#pragma once

#include "tests/helpers/TestSignals.h"

#include <vector>

// Set-ups shared by the engine's behaviour tests, in-process and through the module.

namespace pulsotrope::testing
{
/** Note-ons that make both channels settle on a delay of `delaySamples`: a channel
    measures the samples strictly between two triggers, so notes N apart give N - 1.
    The second note comes at delaySamples + 1. */
inline std::vector<int> notesForDelay (int delaySamples, int count = 2)
{
    return evenlySpaced (0, delaySamples + 1, count);
}

/** The 10 Hz DC blocker at the end of every echo turns the first sample of an impulse
    into b0 times itself: b0 = 1 / (1 + sqrt 2 K + K^2), K = tan (pi 10 / rate). */
inline float dcBlockerFirstGain (double sampleRate)
{
    const auto k = std::tan (juce::MathConstants<double>::pi * 10.0 / sampleRate);
    return (float) (1.0 / (1.0 + 1.41421356237 * k + k * k));
}
} // namespace pulsotrope::testing
