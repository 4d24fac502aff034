#pragma once

#include <emmintrin.h>

namespace pulsotrope
{
/** tanh of two values at once, for the engine's saturation stages: within 1 ulp of the
    exact result over the whole float range (NaN in, NaN out; +-inf give +-1).

    The C library's tanhf costs about as much as the rest of a channel's per-sample work.
    This evaluates tanh x = expm1 (2|x|) / (expm1 (2|x|) + 2) in double precision, with
    expm1 from a short polynomial after an octave range reduction: no table, no call, no
    branch, one division, and both lanes of an SSE2 register, so the two echo channels
    saturate together. The single-value fastTanh below runs the same instructions, so a
    value gives the same result whichever of the two computes it.
*/
[[gnu::always_inline]] inline void fastTanh2 (float a, float b, float& tanhA, float& tanhB) noexcept
{
    const __m128 inputs = _mm_set_ps (0.0f, 0.0f, b, a);
    const __m128d x = _mm_cvtps_pd (inputs);

    // Beyond 9.1 the exact tanh rounds to 1 in single precision; NaN becomes 9.1 here
    // and is put back at the end.
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d ax = _mm_and_pd (x, absMask);
    const __m128d y = _mm_add_pd (_mm_min_pd (ax, _mm_set1_pd (9.1)), _mm_min_pd (ax, _mm_set1_pd (9.1)));

    // y = k ln2 + r with |r| <= ln2 / 2; ln2 split in two for an exact product. Adding
    // 1.5 * 2^52 rounds y / ln2 to an integer k and leaves k in the low bits.
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634074)), shift);
    const __m128d kd = _mm_sub_pd (shifted, shift);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (kd, _mm_set1_pd (6.93147180369123816490e-01))),
                                  _mm_mul_pd (kd, _mm_set1_pd (1.90821492927058770002e-10)));

    // e^r - 1 by its Taylor series to r^9 (error below 1e-11), evaluated in pairs.
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const auto term = [&r] (double c0, double c1) { return _mm_add_pd (_mm_set1_pd (c0), _mm_mul_pd (r, _mm_set1_pd (c1))); };
    const __m128d p23 = term (1.0 / 2.0, 1.0 / 6.0);
    const __m128d p45 = term (1.0 / 24.0, 1.0 / 120.0);
    const __m128d p67 = term (1.0 / 720.0, 1.0 / 5040.0);
    const __m128d p89 = term (1.0 / 40320.0, 1.0 / 362880.0);
    const __m128d high = _mm_add_pd (_mm_add_pd (p23, _mm_mul_pd (r2, p45)),
                                     _mm_mul_pd (r4, _mm_add_pd (p67, _mm_mul_pd (r2, p89))));
    const __m128d expm1r = _mm_add_pd (r, _mm_mul_pd (r2, high));

    // expm1 (y) = 2^k (e^r - 1) + (2^k - 1), 2^k built from k's bits.
    const __m128i exponent = _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    const __m128d scale = _mm_castsi128_pd (exponent);
    const __m128d expm1y = _mm_add_pd (_mm_mul_pd (scale, expm1r), _mm_sub_pd (scale, _mm_set1_pd (1.0)));
    const __m128d t = _mm_div_pd (expm1y, _mm_add_pd (expm1y, _mm_set1_pd (2.0)));

    // Back to float, with the sign of the input; NaN passes through.
    const __m128 magnitude = _mm_cvtpd_ps (t);
    const __m128 signs = _mm_and_ps (inputs, _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u))));
    const __m128 signedResult = _mm_or_ps (magnitude, signs);
    const __m128 isNaN = _mm_cmpunord_ps (inputs, inputs);
    const __m128 result = _mm_or_ps (_mm_and_ps (isNaN, inputs), _mm_andnot_ps (isNaN, signedResult));

    tanhA = _mm_cvtss_f32 (result);
    tanhB = _mm_cvtss_f32 (_mm_shuffle_ps (result, result, _MM_SHUFFLE (1, 1, 1, 1)));
}

/** tanh of one value, through the same instructions as fastTanh2. */
[[gnu::always_inline]] inline float fastTanh (float x) noexcept
{
    float result, unused;
    fastTanh2 (x, 0.0f, result, unused);
    return result;
}
} // namespace pulsotrope
