/*
 * Finds this build tree's plugin outputs from compile-time paths; the VST3 bundle sits three
 * directories above its binary.
 */
#include "tests/helpers/BuiltModules.h"

namespace pulsotrope::testing
{
juce::File builtVst3Bundle()
{
    // The binary lives at Pulsotrope.vst3/Contents/<arch>/Pulsotrope.so.
    return juce::File (PULSOTROPE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::File builtClapModule()
{
    return juce::File (PULSOTROPE_CLAP_BINARY);
}
} // namespace pulsotrope::testing
