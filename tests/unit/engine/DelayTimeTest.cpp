/*
 * Checks how DelCalc turns trigger edges into a delay interval and how Fractions scales that
 * interval and folds it into a band. The DelCalc cases use a silent detector with one-sample or
 * held triggers, then read getIntervalOut after the whole stretch. The Fractions cases choose
 * numerator and denominator from index tables, then feed intervals whose outputs depend on the
 * step before. Both pair checks require block processing over uneven stretches to match one-sample
 * calls bit for bit.
 */
#include "processor/engine/DelCalc.h"
#include "processor/engine/Fractions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** Steps a DelCalc with MIDI-style one-sample triggers at `triggers` (silent detector). */
float intervalAfter (DelCalc& delCalc, const std::vector<int>& triggers, int length, float minInterval, float maxInterval)
{
    // next advances in step with i, so the trigger indices must be ascending and unique. If one is
    // repeated or out of order, that trigger and every later one never fire.
    size_t next = 0;
    for (int i = 0; i < length; ++i)
    {
        float trigger = 0.0f;
        if (next < triggers.size() && triggers[next] == i)
        {
            trigger = 1.0f;
            ++next;
        }
        // The audio input stays at 0 with threshold 30, and the last argument carries the trigger.
        delCalc.processSample (0.0f, minInterval, maxInterval, 30.0f, trigger);
    }
    return delCalc.getIntervalOut();
}
} // namespace

TEST (DelCalc, IntervalsAreFoldedIntoTheRangeOrIgnored)
{
    // Triggers N samples apart measure N - 1: the count of the samples strictly between.
    struct Case { std::vector<int> triggers; float min, max, expected; const char* what; };
    // Worked traces: {0, 6615} measures 6614, which is below 8820, so it doubles once to 13228.
    // {0, 150001} measures 150000, which halves twice to 37500. In the last case 212002 - 12001 -
    // 1 = 200000, which is over 4 x 48000 = 192000, so 12000 stays.
    const Case cases[] = {
        { {},                       1200.0f, 240000.0f, 1200.0f,  "before the first interval: the minimum" },
        { { 0, 12001 },             1200.0f, 240000.0f, 12000.0f, "inside the range" },
        { { 0 },                    1200.0f, 240000.0f, 1200.0f,  "a trigger on the first sample is no interval" },
        { { 5000 },                 1200.0f, 240000.0f, 5000.0f,  "the first trigger measures from the start" },
        { { 0, 6615 },              8820.0f, 220500.0f, 13228.0f, "150 ms at 44.1 kHz with a 200 ms minimum doubles" },
        { { 0, 401 },               1200.0f, 240000.0f, 1600.0f,  "too short by two octaves: 4c" },
        { { 0, 301 },               1200.0f, 240000.0f, 1200.0f,  "too short even for 4c: ignored" },
        { { 0, 60001 },             1200.0f, 48000.0f,  30000.0f, "too long: c/2" },
        { { 0, 150001 },            1200.0f, 48000.0f,  37500.0f, "too long by two octaves: c/4" },
        { { 0, 12001, 212002 },     1200.0f, 48000.0f,  12000.0f, "over four times the maximum: the previous stays" },
    };

    for (const auto& c : cases)
    {
        DelCalc delCalc;
        delCalc.prepare (48000.0);
        // The stretch runs 10 samples past the last trigger so that trigger is processed. With no
        // triggers, 1000 samples give the value before any interval.
        const auto length = c.triggers.empty() ? 1000 : c.triggers.back() + 10;
        // A new DelCalc for each case keeps one case's state out of the next, and the caption
        // names the failing case.
        EXPECT_FLOAT_EQ (intervalAfter (delCalc, c.triggers, length, c.min, c.max), c.expected) << c.what;
    }
}

TEST (DelCalc, AHeldTriggerIsOneEdgeAndCountsFromItsLastHighSample)
{
    DelCalc delCalc;
    delCalc.prepare (48000.0);

    // High on 0..99, next edge at 2100: 2001 samples from the last high sample (99).
    for (int i = 0; i < 2110; ++i)
    {
        // Samples 0 to 99 form one held edge, and the rising edge at 2100 ends the interval. The
        // expected value is 2100 - 99 = 2001.
        const auto trigger = i < 100 || i == 2100 ? 1.0f : 0.0f;
        delCalc.processSample (0.0f, 1000.0f, 48000.0f, 30.0f, trigger);
        // getTriggerValue reports the trigger input of the same sample, held samples included.
        EXPECT_EQ (delCalc.getTriggerValue(), trigger);
    }

    EXPECT_FLOAT_EQ (delCalc.getIntervalOut(), 2001.0f);
}

TEST (Fractions, IndicesPickFromTheTablesAndAreClamped)
{
    Fractions fractions;
    EXPECT_FLOAT_EQ (fractions.getRatio(), 1.25f);

    // Indices 12 and 14 both hold 17, so the ratio is exactly 1.
    fractions.setNumeratorIndex (12);
    fractions.setDenominatorIndex (14);
    EXPECT_EQ (fractions.getNumerator(), 17);
    EXPECT_EQ (fractions.getDenominator(), 17);
    EXPECT_FLOAT_EQ (fractions.getRatio(), 1.0f);

    // Out-of-range indices clamp to the ends of the tables: 99 gives 17 and -3 gives 1.
    fractions.setNumeratorIndex (99);
    fractions.setDenominatorIndex (-3);
    EXPECT_EQ (fractions.getNumerator(), 17);
    EXPECT_EQ (fractions.getDenominator(), 1);

    fractions.setNumeratorIndex (-1);
    fractions.setDenominatorIndex (7);
    EXPECT_EQ (fractions.getNumerator(), 1);
    EXPECT_EQ (fractions.getDenominator(), 27);
}

TEST (Fractions, ProductsAreFoldedIntoTheRangeAndRounded)
{
    Fractions fractions;
    fractions.setNumeratorIndex (0);
    fractions.setDenominatorIndex (0);
    fractions.setMinimum (1000.0f);
    fractions.setMaximum (2000.0f);

    struct Step { float interval, expected; const char* what; };
    // The steps run in order on one Fractions, because a product that cannot be folded into the
    // band returns the previous output. For example, 300 gives 1200, which is below 1256, so the
    // step before's 1125 comes back.
    const Step steps[] = {
        { 1500.4f, 1500.0f, "in range, rounded" },
        { 1500.5f, 1501.0f, "halves round up" },
        { 4500.0f, 1125.0f, "2250 is above 1744, 1125 is not" },
        { 320.0f,  1280.0f, "640 is below 1256, 1280 is not" },
        { 300.0f,  1125.0f, "1200 is below 1256: the last value that was not below the minimum" },
        { 1800.0f, 1800.0f, "in range again" },
        { 9000.0f, 1800.0f, "4500 and 2250 are above 1744: the last product under the maximum" },
    };

    for (const auto& step : steps)
        EXPECT_FLOAT_EQ (fractions.processSample (step.interval), step.expected) << step.what;
}

TEST (DelCalc, APairOverAStretchGivesWhatEachGivesSampleBySample)
{
    // Detector clicks on A, MIDI-style triggers on both, intervals folded on B.
    std::vector<float> xA (6000, 0.0f), xB (6000, 0.0f), external (6000, 0.0f);
    // A clicks every 1501 samples from sample 3, B is a quiet sine, and the shared external
    // trigger fires every 2333 samples from sample 7.
    for (size_t i = 0; i < xA.size(); ++i)
    {
        xA[i] = i % 1501 == 3 ? 0.9f : 0.0f;
        xB[i] = 0.2f * std::sin (0.05f * (float) i);
        external[i] = i % 2333 == 7 ? 1.0f : 0.0f;
    }

    DelCalc singleA, singleB, pairA, pairB;
    for (auto* d : { &singleA, &singleB, &pairA, &pairB })
        d->prepare (48000.0);

    std::vector<float> triggersA (xA.size()), triggersB (xA.size()), intervalsA (xA.size()), intervalsB (xA.size());
    // Blocks of 128 leave a final block of 112 samples (5888 to 6000), so a partial block is
    // covered too.
    for (size_t start = 0; start < xA.size(); start += 128)
    {
        const auto n = (int) std::min<size_t> (128, xA.size() - start);
        // Both sides share the 4000 maximum and the external trigger. The single units below get
        // the same per-side minimum and threshold.
        DelCalc::processPair (pairA, xA.data() + start, 1000.0f, 30.0f, pairB, xB.data() + start, 3000.0f, 10.5f,
                              4000.0f, external.data() + start, triggersA.data() + start, triggersB.data() + start,
                              intervalsA.data() + start, intervalsB.data() + start, n);
    }

    for (size_t i = 0; i < xA.size(); ++i)
    {
        singleA.processSample (xA[i], 1000.0f, 4000.0f, 30.0f, external[i]);
        singleB.processSample (xB[i], 3000.0f, 4000.0f, 10.5f, external[i]);
        ASSERT_EQ (triggersA[i], singleA.getTriggerValue()) << i;
        ASSERT_EQ (triggersB[i], singleB.getTriggerValue()) << i;
        ASSERT_EQ (intervalsA[i], singleA.getIntervalOut()) << i;
        ASSERT_EQ (intervalsB[i], singleB.getIntervalOut()) << i;
    }

    EXPECT_GT (std::count (triggersA.begin(), triggersA.end(), 1.0f), 3);
}

TEST (Fractions, RoundsExactlyAsTheLibraryDoes)
{
    // Halves away from zero, whole numbers and their neighbours, the signs of zeros, and
    // values beyond 2^23, where every float is whole.
    std::vector<float> values { 0.0f, -0.0f, 0.5f, -0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f, -0.49999997f,
                                8388607.5f, -8388607.5f, 8388608.0f, 1.0e9f, -3.4e38f,
                                std::numeric_limits<float>::infinity() };
    // A step of 0.125 is exact in float, so this grid hits every whole and half number between
    // -3000 and 3000.
    for (float x = -3000.0f; x < 3000.0f; x += 0.125f)
        values.push_back (x);
    // Each power of 1.37 brings its two float neighbours and the value plus 0.5, to test rounding
    // at and beside halves.
    for (float x = 1.0f; x < 1.0e7f; x *= 1.37f)
        values.insert (values.end(), { x, std::nextafter (x, 0.0f), std::nextafter (x, 2.0f * x), x + 0.5f });

    for (const auto x : values)
    {
        // ASSERT_EQ treats 0 and -0 as equal, so the sign bits are compared on the next line.
        const auto expected = std::round (x), actual = Fractions::roundHalfAwayFromZero (x);
        ASSERT_EQ (expected, actual) << x;
        ASSERT_EQ (std::signbit (expected), std::signbit (actual)) << x;
    }

    EXPECT_TRUE (std::isnan (Fractions::roundHalfAwayFromZero (std::numeric_limits<float>::quiet_NaN())));
}
