#pragma once

namespace pulsotrope
{
/** The vector instructions the engine's kernels run with.

    The engine is built for SSE2, which every x86-64 machine has. Its few vector kernels
    are also compiled for AVX2 (function by function, with the target attribute), and the
    engine picks one set when it is prepared. Every kernel computes the same IEEE
    operations on every set, only more values at once, so the output does not depend on
    the machine bit for bit.
*/
enum class InstructionSet
{
    sse2,
    avx2
};

/** The widest set this machine and its operating system run. */
InstructionSet detectInstructionSet() noexcept;
} // namespace pulsotrope
