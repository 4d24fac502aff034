#pragma once

#include <emmintrin.h>

namespace pulsotrope
{
namespace detail
{
/** tanh |x| for two doubles: expm1 (2|x|) / (expm1 (2|x|) + 2), with expm1 from a short
    polynomial after an octave range reduction. */
[[gnu::always_inline]] inline __m128d tanhMagnitude (__m128d x) noexcept
{
    // Beyond 9.1 the exact tanh rounds to 1 in single precision. (minpd gives its second
    // operand when either is NaN, so a NaN stays NaN all the way through.)
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d limited = _mm_min_pd (_mm_set1_pd (9.1), _mm_and_pd (x, absMask));
    const __m128d y = _mm_add_pd (limited, limited);

    // y = k ln2 + r with |r| <= ln2 / 2. Adding 1.5 * 2^52 rounds y / ln2 to an integer k
    // and leaves k in the low bits. (k is at most 27, so one double for ln2 keeps r far
    // more exact than a float result needs.)
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634074)), shift);
    const __m128d kd = _mm_sub_pd (shifted, shift);
    const __m128d r = _mm_sub_pd (y, _mm_mul_pd (kd, _mm_set1_pd (0.69314718055994530942)));

    // e^r - 1 = r + r^2 P(r), P a degree-5 Chebyshev fit (relative error below 6e-10),
    // evaluated in pairs.
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const auto term = [&r] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (r, _mm_set1_pd (c1))); };
    const __m128d p01 = term (0.5000000013457727, 0.16666666681614256);
    const __m128d p23 = term (0.04166646500604005, 0.008333310934448869);
    const __m128d p45 = term (0.0013933641031986701, 0.00019890980869750327);
    const __m128d p = _mm_add_pd (_mm_add_pd (p01, _mm_mul_pd (r2, p23)), _mm_mul_pd (r4, p45));
    const __m128d expm1r = _mm_add_pd (r, _mm_mul_pd (r2, p));

    // expm1 (y) = 2^k (e^r - 1) + (2^k - 1), 2^k built from k's bits.
    const __m128i exponent = _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    const __m128d scale = _mm_castsi128_pd (exponent);
    const __m128d expm1y = _mm_add_pd (_mm_mul_pd (scale, expm1r), _mm_sub_pd (scale, _mm_set1_pd (1.0)));
    return _mm_div_pd (expm1y, _mm_add_pd (expm1y, _mm_set1_pd (2.0)));
}

/** Gives the float magnitudes the signs of `inputs`. */
[[gnu::always_inline]] inline __m128 withSignsOf (__m128 inputs, __m128 magnitudes) noexcept
{
    return _mm_or_ps (magnitudes, _mm_and_ps (inputs, _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)))));
}
} // namespace detail

/** tanh of two values at once, for the engine's saturation stages: within 1 ulp of the
    exact result over the whole float range (NaN in, NaN out; +-inf give +-1).

    The C library's tanhf costs about as much as the rest of a channel's per-sample work;
    this one has no table, no call and no branch, and runs in the two lanes of an SSE2
    register, so the stages of both echo channels saturate together. Both lanes run the
    same instructions, so a value gives the same result whichever lane computes it.
*/
[[gnu::always_inline]] inline void fastTanh2 (float a, float b, float& tanhA, float& tanhB) noexcept
{
    const __m128 inputs = _mm_set_ps (0.0f, 0.0f, b, a);
    const __m128 result = detail::withSignsOf (inputs, _mm_cvtpd_ps (detail::tanhMagnitude (_mm_cvtps_pd (inputs))));
    tanhA = _mm_cvtss_f32 (result);
    tanhB = _mm_cvtss_f32 (_mm_shuffle_ps (result, result, _MM_SHUFFLE (1, 1, 1, 1)));
}

[[gnu::always_inline]] inline float fastTanh (float x) noexcept
{
    float result, unused;
    fastTanh2 (x, 0.0f, result, unused);
    return result;
}
} // namespace pulsotrope
