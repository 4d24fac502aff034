#pragma once

#include <juce_core/juce_core.h>

namespace pulsotrope::testing
{
/** The Pulsotrope.vst3 bundle this build tree produced. */
juce::File builtVst3Bundle();

/** The Pulsotrope.clap module this build tree produced. */
juce::File builtClapModule();
} // namespace pulsotrope::testing
