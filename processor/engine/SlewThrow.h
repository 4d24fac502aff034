#pragma once

#include <cmath>

/** Smooths a stream of delay times (in samples): on a jump it glides linearly to the new
    value over a glide length ("Inertia") and, optionally, overshoots past it along the
    same slope for half the throw length and comes back over the other half
    ("Momentum"). A new target interrupts any phase and glides on from where it is.
*/
class SlewThrow
{
public:
    enum class State { idle, glide, overshoot, returning };

    /** Idle and uninitialised: the next call passes its input straight through. */
    void reset() noexcept;

    [[gnu::always_inline]] inline float process (float x, bool enabled, bool throwOn, float glideSamples, float throwSamples) noexcept
    {
        // Disabled, the unit follows its input: idle, initialised, with the input as its
        // output and both targets. Only the output is written here; the targets catch up
        // when the unit is enabled again.
        if (! enabled)
        {
            output = x;
            passingThrough = true;
            return x;
        }

        if (passingThrough)
        {
            passingThrough = false;
            lastTarget = glideTarget = output;
            initialised = true;
            state = State::idle;
        }

        if (! initialised)
        {
            initialised = true;
            output = lastTarget = glideTarget = x;
            return x;
        }

        if (std::abs (x - lastTarget) >= 1.5f)
            return startMovement (x, throwOn, glideSamples, throwSamples);

        switch (state)
        {
            case State::glide:     return glideStep (throwOn, throwSamples);
            case State::overshoot: return overshootStep();
            case State::returning: return returnStep();
            case State::idle:      break;
        }

        output = glideTarget;
        return output;
    }

    /** True while process (x, enabled, ...) returns getOutput() and changes nothing:
        disabled after a call with x, or idle on a target that x is within 1.5 samples of. */
    bool restsOn (float x, bool enabled) const noexcept
    {
        if (! enabled)
            return passingThrough && output == x;

        return ! passingThrough && initialised && state == State::idle && ! (std::abs (x - lastTarget) >= 1.5f)
            && output == glideTarget;
    }

    State getState() const noexcept { return passingThrough ? State::idle : state; }
    float getOutput() const noexcept { return output; }

private:
    float startMovement (float x, bool throwOn, float glideSamples, float throwSamples) noexcept;
    float glideStep (bool throwOn, float throwSamples) noexcept;
    float overshootStep() noexcept;
    float returnStep() noexcept;

    State state = State::idle;
    bool initialised = false;
    bool passingThrough = false;
    float output = 0.0f;
    float lastTarget = 0.0f;
    float segmentStart = 0.0f;
    float glideTarget = 0.0f;
    int step = 0, steps = 0;
    float slope = 0.0f;
};
