// The plug-in state the host keeps in its project.

#include "processor/PulsotropeProcessor.h"

void PulsotropeProcessor::getStateInformation (juce::MemoryBlock&) {}
void PulsotropeProcessor::setStateInformation (const void*, int) {}
