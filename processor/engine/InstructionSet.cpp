#include "processor/engine/InstructionSet.h"

namespace pulsotrope
{
InstructionSet detectInstructionSet() noexcept
{
    // The compiler's run-time check also asks the operating system whether it saves the
    // wide registers.
    return __builtin_cpu_supports ("avx2") ? InstructionSet::avx2 : InstructionSet::sse2;
}
} // namespace pulsotrope
