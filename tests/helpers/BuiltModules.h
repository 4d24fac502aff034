#pragma once

#include <juce_core/juce_core.h>

namespace pulsotrope::testing
{
/** The Pulsotrope.vst3 bundle this build tree produced. */
juce::File builtVst3Bundle();
} // namespace pulsotrope::testing
