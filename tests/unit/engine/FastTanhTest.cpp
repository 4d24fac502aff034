#include "processor/engine/FastTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
/** Floats mapped onto integers so that neighbouring floats differ by one. */
std::int64_t orderedBits (float f)
{
    std::int32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    return bits < 0 ? (std::int64_t) std::numeric_limits<std::int32_t>::min() - bits : bits;
}

std::int64_t ulpDistance (float a, float b)
{
    const auto d = orderedBits (a) - orderedBits (b);
    return d < 0 ? -d : d;
}

float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

constexpr std::int64_t allowedUlps = 2;
} // namespace

TEST (FastTanh, WithinTwoUlpOfStdTanhOnADenseGridOfTheWholeRange)
{
    // Every 2039th float from the smallest subnormal to the largest finite value, both signs.
    std::int64_t worst = 0;
    float worstAt = 0.0f;

    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 2039u)
    {
        for (const auto x : { fromBits (bits), -fromBits (bits) })
        {
            const auto distance = ulpDistance (pulsotrope::fastTanh (x), std::tanh (x));
            if (distance > worst)
            {
                worst = distance;
                worstAt = x;
            }
        }
    }

    EXPECT_LE (worst, allowedUlps) << "worst at " << worstAt;
}

TEST (FastTanh, WithinTwoUlpForEveryFloatWhereTheCurveBends)
{
    // Every float of [-0.5, 0.5] would take too long; every one of [0.5, 1] and of the
    // region where the result reaches 1 (8.5 to 9.5) is cheap and covers both joints.
    for (const auto& [from, to] : { std::pair { 0.5f, 1.0f }, std::pair { 8.5f, 9.5f } })
        for (auto x = from; x <= to; x = std::nextafter (x, 10.0f))
            ASSERT_LE (ulpDistance (pulsotrope::fastTanh (x), std::tanh (x)), allowedUlps) << x;
}

TEST (FastTanh, ExtremesZerosInfinitiesAndNaN)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();

    EXPECT_EQ (pulsotrope::fastTanh (inf), 1.0f);
    EXPECT_EQ (pulsotrope::fastTanh (-inf), -1.0f);
    EXPECT_EQ (pulsotrope::fastTanh (std::numeric_limits<float>::max()), 1.0f);
    EXPECT_EQ (pulsotrope::fastTanh (-std::numeric_limits<float>::max()), -1.0f);
    EXPECT_TRUE (std::isnan (pulsotrope::fastTanh (std::numeric_limits<float>::quiet_NaN())));

    EXPECT_EQ (pulsotrope::fastTanh (0.0f), 0.0f);
    EXPECT_FALSE (std::signbit (pulsotrope::fastTanh (0.0f)));
    EXPECT_TRUE (std::signbit (pulsotrope::fastTanh (-0.0f)));

    for (const auto x : { std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 1.0e-20f })
    {
        EXPECT_EQ (pulsotrope::fastTanh (x), std::tanh (x)) << x;
        EXPECT_EQ (pulsotrope::fastTanh (-x), std::tanh (-x)) << x;
    }
}
