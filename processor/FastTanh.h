#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace pulsotrope
{
/** tanh for the engine's saturation stages, within 1 ulp of the exact result over the
    whole float range (NaN in, NaN out; +-inf give +-1).

    The C library's tanhf costs about as much as the rest of a channel's per-sample work.
    This one evaluates tanh x = expm1 (2|x|) / (expm1 (2|x|) + 2) in double precision,
    with expm1 from a short polynomial after an octave range reduction: no table, no
    call, one division.
*/
inline float fastTanh (float x) noexcept
{
    // Beyond 9.1 the exact tanh rounds to 1 in single precision.
    constexpr double saturation = 9.1;
    const double ax = std::fabs ((double) x);
    const double y = 2.0 * (ax < saturation ? ax : saturation);

    // y = k ln2 + r with |r| <= ln2 / 2; ln2 split in two for an exact product.
    constexpr double invLn2 = 1.4426950408889634074;
    constexpr double ln2Hi = 6.93147180369123816490e-01;
    constexpr double ln2Lo = 1.90821492927058770002e-10;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52
    const double kd = (y * invLn2 + roundingShift) - roundingShift;
    const double r = (y - kd * ln2Hi) - kd * ln2Lo;

    // e^r - 1 by its Taylor series to r^9 (error below 1e-11), evaluated in pairs.
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double p23 = 1.0 / 2.0 + r * (1.0 / 6.0);
    const double p45 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const double p67 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const double p89 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const double expm1r = r + r2 * ((p23 + r2 * p45) + r4 * (p67 + r2 * p89));

    // expm1 (y) = 2^k (e^r - 1) + (2^k - 1).
    const auto exponentBits = (std::uint64_t) ((std::int64_t) kd + 1023) << 52;
    double scale;
    std::memcpy (&scale, &exponentBits, sizeof (scale));
    const double expm1y = scale * expm1r + (scale - 1.0);

    const auto magnitude = (float) (expm1y / (expm1y + 2.0));
    const auto result = std::copysign (magnitude, x);
    return x == x ? result : x;
}
} // namespace pulsotrope
