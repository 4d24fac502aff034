/*
 * Runs the header's lane-wise tanh over arrays. It chooses at run time between a two-lane body and
 * a four-lane body compiled for AVX2. Both widths come from one template, so a value gets the same
 * result whichever body runs.
 */
#include "processor/engine/FastTanh.h"

#include <cstring>

namespace pulsotrope
{
namespace
{
template <int lanes>
[[gnu::always_inline]] inline void tanhOfArray (const float* x, float* result, int count) noexcept
{
    using Floats = typename simd::Lanes<lanes>::Floats;
    int i = 0;

    // Whole vectors go first, and memcpy needs no alignment. The 0 to lanes-1 leftovers go singly:
    // a count of 7 with 4 lanes gives one vector and three singles.
    for (; i + lanes <= count; i += lanes)
    {
        Floats in, out;
        std::memcpy (&in, x + i, sizeof (in));
        detail::tanhOfLanes<lanes> (in, out);
        std::memcpy (result + i, &out, sizeof (out));
    }

    for (; i < count; ++i)
        result[i] = fastTanh (x[i]);
}

void tanhOfArraySse2 (const float* x, float* result, int count) noexcept
{
    tanhOfArray<2> (x, result, count);
}

[[gnu::target ("avx2")]] void tanhOfArrayAvx2 (const float* x, float* result, int count) noexcept
{
    tanhOfArray<4> (x, result, count);
}
} // namespace

void fastTanh (InstructionSet instructions, const float* x, float* result, int count) noexcept
{
    if (instructions == InstructionSet::avx2)
        tanhOfArrayAvx2 (x, result, count);
    else
        tanhOfArraySse2 (x, result, count);
}
} // namespace pulsotrope
