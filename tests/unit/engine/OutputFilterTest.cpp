/*
 * Checks OutputFilter's bypass path, its setting limits and its stability near Nyquist, along with
 * BiquadSection's frequency limit and SidechainFilter's block processing. respond feeds one sample
 * at a time and collects the outputs, so every comparison is between whole responses. noise
 * reseeds its generator with 7 on each call, so every call of the same length returns the same
 * sequence.
 */
#include "processor/engine/OutputFilter.h"
#include "processor/engine/SidechainFilter.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> respond (OutputFilter& filter, const std::vector<float>& input, bool enabled)
{
    std::vector<float> out;
    for (auto x : input)
    {
        float y;
        // The filter writes its output through y rather than returning it.
        filter.processSample (x, enabled, y);
        out.push_back (y);
    }
    return out;
}

std::vector<float> noise (int length)
{
    juce::Random random (7);
    std::vector<float> values ((size_t) length);
    for (auto& v : values)
        v = random.nextFloat() * 2.0f - 1.0f;
    return values;
}
} // namespace

TEST (OutputFilter, DisabledOnlyTheTenHertzHighPassRuns)
{
    OutputFilter filter;
    filter.prepare (48000.0);
    filter.setLowPass (200.0f, 0.707f);

    // A constant decays to nothing; the low-pass setting does not matter.
    const auto out = respond (filter, std::vector<float> (48000, 1.0f), false);
    // The first output is within 1e-3 of the input, and after 48000 samples it is below 1e-6.
    EXPECT_NEAR (out.front(), 1.0f, 1.0e-3f);
    EXPECT_LT (std::abs (out.back()), 1.0e-6f);
}

TEST (OutputFilter, TiltsBelowOneHundredthOfADecibelAndAFlatBellAreExactlyTransparent)
{
    const auto input = noise (2000);

    OutputFilter reference;
    reference.prepare (48000.0);
    // The reference runs disabled, and each enabled case below must match it in every sample or
    // differ somewhere.
    const auto plain = respond (reference, input, false);

    struct Case { float tiltGain; bool transparent; };
    // Tilt gains of 0.005 and -0.009 must leave the output identical to the reference, while 0.01
    // must change it.
    for (const auto& c : { Case { 0.005f, true }, Case { -0.009f, true }, Case { 0.01f, false } })
    {
        OutputFilter filter;
        filter.prepare (48000.0);
        filter.setModeX (true);
        filter.setBassTilt (316.0f, c.tiltGain);
        filter.setTrebleTilt (1264.0f, c.tiltGain);

        EXPECT_EQ (respond (filter, input, true) == plain, c.transparent) << c.tiltGain;
    }
}

TEST (OutputFilter, SettingsAreLimitedAndTheHighPassNeverPassesTheLowPass)
{
    OutputFilter filter;
    filter.setLowPass (1000.0f, 0.707f);
    // The low pass is set first, so the 5000 Hz high-pass request is held to the 1000 Hz low-pass
    // corner. The next setLowPass changes only Q, which is limited from 25 to 10.
    filter.setHighPass (5000.0f, 0.1f);
    filter.setLowPass (1000.0f, 25.0f);
    // Bell frequency, gain and Q clamp to 20000, 12 and 17.31 at the top, and to 20, -12 and 0.3
    // at the bottom.
    filter.setBell (30000.0f, 20.0f, 20.0f);

    EXPECT_EQ (filter.getHighPassFrequency(), 1000.0f);
    EXPECT_EQ (filter.getLowPassFrequency(), 1000.0f);
    EXPECT_EQ (filter.getHighPassQ(), 0.3f);
    EXPECT_EQ (filter.getLowPassQ(), 10.0f);
    EXPECT_EQ (filter.getBellFrequency(), 20000.0f);
    EXPECT_EQ (filter.getBellGain(), 12.0f);
    EXPECT_EQ (filter.getBellQ(), 17.31f);

    // Below range, the high pass stops at 20 Hz, the same floor as the bell.
    filter.setHighPass (5.0f, 0.707f);
    filter.setBell (5.0f, -30.0f, 0.1f);
    EXPECT_EQ (filter.getHighPassFrequency(), 20.0f);
    EXPECT_EQ (filter.getBellFrequency(), 20.0f);
    EXPECT_EQ (filter.getBellGain(), -12.0f);
    EXPECT_EQ (filter.getBellQ(), 0.3f);
}

TEST (OutputFilter, FrequenciesAtOrAboveNyquistStayStable)
{
    // 20 kHz corners and a +12 dB bell at 20 kHz are above what 22.05 and 32 kHz can
    // carry: every section is computed for at most 0.45 of the rate instead.
    for (const auto rate : { 22050.0, 32000.0, 44100.0 })
    {
        OutputFilter filter;
        filter.prepare (rate);
        filter.setLowPass (20000.0f, 10.0f);
        filter.setHighPass (20000.0f, 10.0f);
        filter.setBell (20000.0f, 12.0f, 17.31f);
        filter.setChainOrder (3);

        // The impulse is followed by one second of silence, time for a stable response to decay
        // below 1e-6.
        std::vector<float> impulse ((size_t) rate, 0.0f);
        impulse[0] = 1.0f;
        const auto out = respond (filter, impulse, true);

        for (auto y : out)
            ASSERT_TRUE (std::isfinite (y)) << rate;
        EXPECT_LT (std::abs (out.back()), 1.0e-6f) << rate;

        // The same filter object is reused with mode X and extreme tilts added on top of the
        // corners and bell.
        filter.setModeX (true);
        filter.setBassTilt (20000.0f, 12.0f);
        filter.setTrebleTilt (20000.0f, -12.0f);
        const auto tilted = respond (filter, impulse, true);
        for (auto y : tilted)
            ASSERT_TRUE (std::isfinite (y)) << rate;
        EXPECT_LT (std::abs (tilted.back()), 1.0e-6f) << rate;

        SidechainFilter sidechain;
        sidechain.prepare (rate);
        // Both ends of the sidechain range sit at 20 kHz, which is above what a 22.05 kHz rate can
        // carry.
        sidechain.setRange (20000.0f, 20000.0f);
        float last = 0.0f;
        for (auto x : impulse)
        {
            last = sidechain.processSample (x);
            ASSERT_TRUE (std::isfinite (last)) << rate;
        }
        EXPECT_LT (std::abs (last), 1.0e-6f) << rate;
    }
}

TEST (BiquadSection, FrequenciesAreLimitedToJustBelowNyquist)
{
    BiquadSection requested, limited;
    requested.setLowPass (20000.0, 0.707, 22050.0);
    // 0.45 x 22050 = 9922.5 Hz, so equal coefficients show that the 20000 Hz request was brought
    // down to that.
    limited.setLowPass (0.45 * 22050.0, 0.707, 22050.0);

    const auto a = requested.getCoefficients();
    const auto b = limited.getCoefficients();
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
}

TEST (SidechainFilter, APairOverAStretchGivesWhatEachGivesSampleBySample)
{
    SidechainFilter singleA, singleB, pairA, pairB;
    for (auto* f : { &singleA, &pairA })
    {
        f->prepare (44100.0);
        f->setRange (200.0f, 3000.0f);
    }
    for (auto* f : { &singleB, &pairB })
    {
        f->prepare (44100.0);
        f->setRange (20.0f, 20000.0f);
    }

    // a and b hold the same sequence because noise reseeds on each call, so the two sides differ
    // only by their range.
    const auto a = noise (1000), b = noise (1000);
    std::vector<float> outA (a.size()), outB (b.size());
    // processPair runs ten blocks of 100, then the single filters run over the same samples one at
    // a time.
    for (size_t start = 0; start < a.size(); start += 100)
        SidechainFilter::processPair (pairA, pairB, a.data() + start, b.data() + start,
                                      outA.data() + start, outB.data() + start, 100);

    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (outA[i], singleA.processSample (a[i])) << i;
        ASSERT_EQ (outB[i], singleB.processSample (b[i])) << i;
    }
}
