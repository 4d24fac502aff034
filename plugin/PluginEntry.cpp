#include "processor/PulsotropeProcessor.h"

// The format clients create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PulsotropeProcessor();
}
