#include "tests/helpers/BuiltModules.h"

namespace pulsotrope::testing
{
juce::File builtVst3Bundle()
{
    // The binary lives at Pulsotrope.vst3/Contents/<arch>/Pulsotrope.so.
    return juce::File (PULSOTROPE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}
} // namespace pulsotrope::testing
