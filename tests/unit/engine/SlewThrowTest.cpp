/*
 * Checks SlewThrow's glide, its throw overshoot and its bypass by feeding targets one call at a
 * time and reading each output. jump settles the unit on a starting value with one call, then
 * repeats a new target, so every trace starts from a known point. State carries between calls,
 * which the interruption test relies on.
 */
#include "processor/engine/SlewThrow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Settles `unit` on `from`, then feeds `to` `calls` times; returns the outputs. */
std::vector<float> jump (SlewThrow& unit, float from, float to, int calls, float glideSamples,
                         float throwSamples = 0.0f, bool throwOn = false)
{
    // This first call's output is dropped, since it only sets where the glide starts.
    unit.process (from, true, throwOn, glideSamples, throwSamples);
    std::vector<float> outputs;
    for (int i = 0; i < calls; ++i)
        outputs.push_back (unit.process (to, true, throwOn, glideSamples, throwSamples));
    return outputs;
}
} // namespace

TEST (SlewThrow, DisabledPassesEveryInputThrough)
{
    SlewThrow unit;
    for (const auto x : { 100.0f, 5000.0f, 5000.5f, 12.0f })
        EXPECT_EQ (unit.process (x, false, true, 1000.0f, 1000.0f), x);
}

TEST (SlewThrow, GlidesLinearlyOverTheRoundedGlideLength)
{
    SlewThrow unit;
    // 100.4 rounds to 100 steps of (2000 - 1000) / 100 = 10, so out[0] is 1010 and out[99] lands
    // on 2000.
    const auto out = jump (unit, 1000.0f, 2000.0f, 102, 100.4f);

    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR (out[(size_t) i], 1010.0f + 10.0f * (float) i, 1.0e-3f) << i;

    EXPECT_EQ (out[99], 2000.0f);
    EXPECT_EQ (out[101], 2000.0f);
    EXPECT_EQ (unit.getState(), SlewThrow::State::idle);
}

TEST (SlewThrow, OvershootsAlongTheSlopeForHalfTheThrowAndReturns)
{
    SlewThrow unit;
    // Throw 40 gives 20 samples past 2000 at the glide's slope of 10, up to 2200, then 20 samples
    // back down. out[139] is 2000 again.
    const auto out = jump (unit, 1000.0f, 2000.0f, 141, 100.0f, 40.0f, true);

    EXPECT_EQ (out[99], 2000.0f);
    for (int i = 1; i <= 20; ++i)
        EXPECT_NEAR (out[(size_t) (99 + i)], 2000.0f + 10.0f * (float) i, 1.0e-3f) << i;
    for (int i = 1; i <= 20; ++i)
        EXPECT_NEAR (out[(size_t) (119 + i)], 2200.0f - 10.0f * (float) i, 1.0e-3f) << i;

    EXPECT_EQ (out[140], 2000.0f);
    EXPECT_EQ (unit.getState(), SlewThrow::State::idle);
}

TEST (SlewThrow, ShortLengthsRoundToJumpsAndNoThrow)
{
    struct Case { float glide, throwLength; float secondOutput; const char* what; };
    const Case cases[] = {
        { 0.4f, 40.0f, 2000.0f, "a glide of 0.4 rounds to 0: a jump, no overshoot even with throw on" },
        { 1.0f, 0.9f,  2000.0f, "throw 0.9 gives m = 0: no overshoot" },
        { 1.0f, 1.0f,  3000.0f, "throw 1 gives m = 1: one sample of overshoot along the slope of 1000" },
    };

    for (const auto& c : cases)
    {
        SlewThrow unit;
        const auto out = jump (unit, 1000.0f, 2000.0f, 3, c.glide, c.throwLength, true);
        EXPECT_EQ (out[0], 2000.0f) << c.what;
        EXPECT_EQ (out[1], c.secondOutput) << c.what;
        EXPECT_EQ (out[2], 2000.0f) << c.what;
    }
}

TEST (SlewThrow, IgnoresSmallChangesAndInterruptsFromWhereItIs)
{
    SlewThrow unit;
    unit.process (1000.0f, true, false, 100.0f, 0.0f);
    // A change of 1.4 is ignored and the output stays at 1000.
    EXPECT_EQ (unit.process (1001.4f, true, false, 100.0f, 0.0f), 1000.0f);

    // Half way through a glide to 2000 a new target 1000 glides back from 1500.
    const auto out = jump (unit, 1000.0f, 2000.0f, 50, 100.0f);
    EXPECT_NEAR (out.back(), 1500.0f, 1.0e-3f);
    // After 50 of 100 steps the output is 1500. The new glide covers 500 in 100 steps, so its
    // first step gives 1495.
    EXPECT_NEAR (unit.process (1000.0f, true, false, 100.0f, 0.0f), 1495.0f, 1.0e-3f);
}

TEST (SlewThrow, EnablingContinuesFromTheCurrentInputWithoutAJump)
{
    SlewThrow unit;
    // Disabled calls pass the input straight out, so the enabled call starts from 3000 with no
    // glide.
    unit.process (1000.0f, false, false, 100.0f, 0.0f);
    unit.process (3000.0f, false, false, 100.0f, 0.0f);
    EXPECT_EQ (unit.process (3000.0f, true, false, 100.0f, 0.0f), 3000.0f);
}
