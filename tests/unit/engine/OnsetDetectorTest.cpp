#include "processor/engine/OnsetDetectorBurg.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr float defaultThreshold = 30.0f;

/** Onset positions for a signal that is silent except for impulses at `impulses`. */
std::vector<int> onsetsForImpulses (OnsetDetectorBurg& detector, const std::vector<int>& impulses, int length,
                                    float threshold = defaultThreshold)
{
    std::vector<int> onsets;
    size_t next = 0;

    for (int i = 0; i < length; ++i)
    {
        float x = 0.0f;
        if (next < impulses.size() && impulses[next] == i)
        {
            x = 1.0f;
            ++next;
        }

        if (detector.processSample (x, threshold) > 0.5f)
            onsets.push_back (i);
    }

    return onsets;
}
} // namespace

TEST (OnsetDetectorBurg, SmoothingCoefficientsFollowTheSampleRate)
{
    struct Case { double rate; float fast, slow; };
    for (const auto& c : { Case { 44100.0, 0.0224206f, 0.00015116f }, Case { 48000.0, 0.0206178f, 0.00013888f } })
    {
        OnsetDetectorBurg detector;
        detector.prepare (c.rate);
        EXPECT_NEAR (detector.getFastCoefficient(), c.fast, 1.0e-6f) << c.rate;
        EXPECT_NEAR (detector.getSlowCoefficient(), c.slow, 1.0e-8f) << c.rate;
    }

    // Below 1000 Hz the fast time constant is shorter than a sample: 1 - 1/e.
    OnsetDetectorBurg slow;
    slow.prepare (500.0);
    EXPECT_FLOAT_EQ (slow.getFastCoefficient(), 0.63212055f);
}

TEST (OnsetDetectorBurg, SilenceNeverGivesAnOnsetAndLeavesTheCoefficientsAtZero)
{
    OnsetDetectorBurg detector;
    detector.prepare (48000.0);

    EXPECT_TRUE (onsetsForImpulses (detector, {}, 48000).empty());
    for (auto c : detector.getCoefficients())
        EXPECT_EQ (c, 0.0f);
}

TEST (OnsetDetectorBurg, AnImpulseGivesOneOnsetAndBlocksTheNext255Samples)
{
    // The ratio jumps to fastCoef / slowCoef (about 148 at 44.1 kHz) on the impulse itself.
    struct Case { std::vector<int> impulses; float threshold; std::vector<int> onsets; };
    const Case cases[] = {
        { { 1000 },       100.0f, { 1000 } },
        { { 1000 },       150.0f, {} },
        { { 1000, 1100 }, 30.0f,  { 1000 } },
        { { 1000, 1256 }, 30.0f,  { 1000, 1256 } },
    };

    for (const auto& c : cases)
    {
        OnsetDetectorBurg detector;
        detector.prepare (44100.0);
        EXPECT_EQ (onsetsForImpulses (detector, c.impulses, 4000, c.threshold), c.onsets) << c.threshold;
    }
}

TEST (OnsetDetectorBurg, ThresholdsAtOrBelowZeroActAsOneHundredth)
{
    // Low-level noise crosses 0.01 all the time; the same onsets must come for 0, -5 and 0.01.
    std::vector<std::vector<int>> results;

    for (const auto threshold : { 0.01f, 0.0f, -5.0f })
    {
        OnsetDetectorBurg detector;
        detector.prepare (48000.0);

        std::vector<int> onsets;
        unsigned state = 1;
        for (int i = 0; i < 8000; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const auto x = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.01f;
            if (detector.processSample (x, threshold) > 0.5f)
                onsets.push_back (i);
        }

        results.push_back (onsets);
    }

    EXPECT_FALSE (results[0].empty());
    EXPECT_EQ (results[1], results[0]);
    EXPECT_EQ (results[2], results[0]);
}

TEST (OnsetDetectorBurg, ThePredictorStaysBoundedForAnyInput)
{
    // A constant and full-scale alternation are perfectly predictable and push the first
    // reflection coefficient to -1 and +1, a near-silent ramp makes the sums tiny; with
    // every stage held inside +-0.9999 the error filter's coefficients stay below the
    // binomial bounds of a fifth-order filter with all its zeros inside the unit circle.
    struct Signal { const char* what; std::function<float (int)> sample; };
    const Signal signals[] = {
        { "constant", [] (int) { return 1.0f; } },
        { "alternating", [] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; } },
        { "sine", [] (int i) { return std::sin (0.05f * (float) i); } },
        { "near-silent ramp", [] (int i) { return 1.0e-18f * (float) i; } },
    };
    const float binomial[] = { 5.0f, 10.0f, 10.0f, 5.0f, 1.0f };

    for (const auto& s : signals)
    {
        OnsetDetectorBurg detector;
        detector.prepare (48000.0);

        for (int i = 0; i < 256; ++i)
            detector.processSample (s.sample (i), 30.0f);

        const auto& c = detector.getCoefficients();
        for (size_t j = 0; j < c.size(); ++j)
        {
            EXPECT_TRUE (std::isfinite (c[j])) << s.what;
            EXPECT_LE (std::abs (c[j]), binomial[j] + 1.0e-3f) << s.what << " c" << j + 1;
        }
    }
}

TEST (OnsetDetectorBurg, APairOverAStretchGivesWhatEachGivesSampleBySample)
{
    // Two different signals with onsets, over stretches that cross frame ends.
    std::vector<float> a (3000), b (3000);
    juce::Random random (9);
    for (size_t i = 0; i < a.size(); ++i)
    {
        a[i] = 0.01f * (random.nextFloat() - 0.5f) + (i % 700 == 5 ? 0.8f : 0.0f);
        b[i] = 0.3f * std::sin (0.02f * (float) i) + (i % 450 == 0 ? -0.6f : 0.0f);
    }

    OnsetDetectorBurg singleA, singleB, pairA, pairB;
    for (auto* d : { &singleA, &singleB, &pairA, &pairB })
        d->prepare (48000.0);

    std::vector<float> expectedA, expectedB, onsetsA (a.size()), onsetsB (b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        expectedA.push_back (singleA.processSample (a[i], 20.0f));
        expectedB.push_back (singleB.processSample (b[i], 12.0f));
    }

    for (size_t start = 0; start < a.size(); start += 100)
        OnsetDetectorBurg::processPair (pairA, a.data() + start, 20.0f, pairB, b.data() + start, 12.0f,
                                        onsetsA.data() + start, onsetsB.data() + start, 100);

    EXPECT_EQ (onsetsA, expectedA);
    EXPECT_EQ (onsetsB, expectedB);
    EXPECT_EQ (pairA.getCoefficients(), singleA.getCoefficients());
    EXPECT_EQ (pairB.getCoefficients(), singleB.getCoefficients());
    EXPECT_GT (std::count (expectedA.begin(), expectedA.end(), 1.0f), 2);
}
