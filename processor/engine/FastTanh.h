#pragma once

#include "processor/engine/InstructionSet.h"

#include <cstdint>
#include <limits>

namespace pulsotrope
{
namespace simd
{
/** GCC's vector types of `lanes` values. Their operators work lane by lane, and the
    compiler turns them into SSE2 or AVX2 instructions as the function they end up in is
    compiled, so one piece of code serves every width. */
template <int lanes>
struct Lanes;

template <>
struct Lanes<2>
{
    typedef double Doubles __attribute__ ((vector_size (16)));
    typedef std::int64_t DoubleBits __attribute__ ((vector_size (16)));
    typedef float Floats __attribute__ ((vector_size (8)));
    typedef std::int32_t FloatBits __attribute__ ((vector_size (8)));
};

template <>
struct Lanes<4>
{
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef std::int64_t DoubleBits __attribute__ ((vector_size (32)));
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef std::int32_t FloatBits __attribute__ ((vector_size (16)));
};
} // namespace simd

namespace detail
{
/** tanh |x| lane by lane: expm1 (2|x|) / (expm1 (2|x|) + 2), with expm1 from a short
    polynomial after an octave range reduction. (The wide types go by reference: a
    function compiled for SSE2 may not take them by value.) */
template <int lanes>
[[gnu::always_inline]] inline void tanhMagnitude (const typename simd::Lanes<lanes>::Doubles& x,
                                                  typename simd::Lanes<lanes>::Doubles& result) noexcept
{
    using Doubles = typename simd::Lanes<lanes>::Doubles;
    using Bits = typename simd::Lanes<lanes>::DoubleBits;

    // Beyond 9.1 the exact tanh rounds to 1 in single precision. (The comparison is false
    // for a NaN, which so stays NaN all the way through.)
    const auto magnitude = (Doubles) ((Bits) x & std::numeric_limits<std::int64_t>::max());
    const Doubles limit = Doubles {} + 9.1;
    const Doubles limited = limit < magnitude ? limit : magnitude;
    const Doubles y = limited + limited;

    // y = k ln2 + r with |r| <= ln2 / 2. Adding 1.5 * 2^52 rounds y / ln2 to an integer k
    // and leaves k in the low bits. (k is at most 27, so one double for ln2 keeps r far
    // more exact than a float result needs.)
    const Doubles shift = Doubles {} + 6755399441055744.0;
    const Doubles shifted = y * 1.4426950408889634074 + shift;
    const Doubles k = shifted - shift;
    const Doubles r = y - k * 0.69314718055994530942;

    // e^r - 1 = r + r^2 P(r), P a degree-5 Chebyshev fit (relative error below 6e-10),
    // evaluated in pairs.
    const Doubles r2 = r * r;
    const Doubles r4 = r2 * r2;
    const Doubles p01 = 0.5000000013457727 + r * 0.16666666681614256;
    const Doubles p23 = 0.04166646500604005 + r * 0.008333310934448869;
    const Doubles p45 = 0.0013933641031986701 + r * 0.00019890980869750327;
    const Doubles p = (p01 + r2 * p23) + r4 * p45;
    const Doubles expm1r = r + r2 * p;

    // expm1 (y) = 2^k (e^r - 1) + (2^k - 1), 2^k built from k's bits.
    const auto scale = (Doubles) (((Bits) shifted + 1023) << 52);
    const Doubles expm1y = scale * expm1r + (scale - 1.0);
    result = expm1y / (expm1y + 2.0);
}

/** tanh of `lanes` floats, through tanhMagnitude in double precision. */
template <int lanes>
[[gnu::always_inline]] inline void tanhOfLanes (const typename simd::Lanes<lanes>::Floats& x,
                                                typename simd::Lanes<lanes>::Floats& result) noexcept
{
    using Lanes = simd::Lanes<lanes>;
    using FloatBits = typename Lanes::FloatBits;

    typename Lanes::Doubles magnitude;
    tanhMagnitude<lanes> (__builtin_convertvector (x, typename Lanes::Doubles), magnitude);

    // The float magnitudes with the signs of the inputs.
    const auto rounded = __builtin_convertvector (magnitude, typename Lanes::Floats);
    const FloatBits signs = (FloatBits) x & std::numeric_limits<std::int32_t>::min();
    result = (typename Lanes::Floats) ((FloatBits) rounded | signs);
}
} // namespace detail

/** tanh of two values at once, for the engine's saturation stages: within 1 ulp of the
    exact result over the whole float range (NaN in, NaN out; +-inf give +-1).

    The C library's tanhf costs about as much as the rest of a channel's per-sample work;
    this one has no table, no call and no branch, and runs in the lanes of a vector
    register. Every lane runs the same instructions, so a value gives the same result
    whichever lane, and whichever width of register, computes it.
*/
[[gnu::always_inline]] inline void fastTanh2 (float a, float b, float& tanhA, float& tanhB) noexcept
{
    const simd::Lanes<2>::Floats x { a, b };
    simd::Lanes<2>::Floats result;
    detail::tanhOfLanes<2> (x, result);
    tanhA = result[0];
    tanhB = result[1];
}

[[gnu::always_inline]] inline float fastTanh (float x) noexcept
{
    float result, unused;
    fastTanh2 (x, 0.0f, result, unused);
    return result;
}

/** fastTanh of `count` values (in place too), as many at once as `instructions` allow. */
void fastTanh (InstructionSet instructions, const float* x, float* result, int count) noexcept;
} // namespace pulsotrope
