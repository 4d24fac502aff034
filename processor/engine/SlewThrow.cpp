/*
 * Carries out the glide, overshoot and return phases that process dispatches to, each counting
 * step up to steps and handing over to the next by setting state.
 */
#include "processor/engine/SlewThrow.h"

namespace
{
/** Rounds to the nearest whole number of samples (halves away from zero), keeping huge or
    invalid lengths inside the range of int. */
int roundToSteps (float samples) noexcept
{
    constexpr float largest = 1.0e9f;
    // NaN and non-positive lengths give 0, which startMovement treats as an immediate jump and
    // glideStep as no throw; 2.5 rounds to 3.
    return samples > 0.0f ? (int) std::round (samples < largest ? samples : largest) : 0;
}
} // namespace

void SlewThrow::reset() noexcept
{
    state = State::idle;
    initialised = false;
    passingThrough = false;
    output = lastTarget = segmentStart = glideTarget = 0.0f;
    step = steps = 0;
    slope = 0.0f;
}

float SlewThrow::startMovement (float x, bool throwOn, float glideSamples, float throwSamples) noexcept
{
    const auto n = roundToSteps (glideSamples);
    step = 0;
    segmentStart = output;
    glideTarget = x;
    lastTarget = x;

    if (n <= 0)
    {
        state = State::idle;
        output = x;
        return x;
    }

    steps = n;
    // slope is the glide's per-sample change, reused by overshootStep to carry on past the target:
    // from 100 to 110 over 4 samples it is 2.5, and this call already returns 102.5.
    slope = (x - segmentStart) / (float) n;
    state = State::glide;
    return glideStep (throwOn, throwSamples);
}

float SlewThrow::glideStep (bool throwOn, float throwSamples) noexcept
{
    if (++step < steps)
    {
        output = segmentStart + ((float) step / (float) steps) * (glideTarget - segmentStart);
        return output;
    }

    output = glideTarget;
    // Overshoot and return each take half the throw, rounded: a throw of 4 with slope 2.5 gives
    // 112.5, 115, then back 112.5, 110.
    const auto m = roundToSteps (throwSamples * 0.5f);

    if (m > 0 && throwOn)
    {
        step = 0;
        steps = m;
        state = State::overshoot;
    }
    else
    {
        state = State::idle;
    }

    return glideTarget;
}

float SlewThrow::overshootStep() noexcept
{
    if (++step < steps)
    {
        output = glideTarget + slope * (float) step;
        return output;
    }

    output = glideTarget + slope * (float) steps;
    segmentStart = output;
    step = 0;
    state = State::returning;
    return output;
}

float SlewThrow::returnStep() noexcept
{
    if (++step < steps)
    {
        output = segmentStart + ((float) step / (float) steps) * (glideTarget - segmentStart);
        return output;
    }

    output = glideTarget;
    state = State::idle;
    return output;
}
