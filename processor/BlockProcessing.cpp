// The audio thread's side of the processor: engine preparation and block processing.

#include "processor/PulsotropeProcessor.h"

void PulsotropeProcessor::prepareToPlay (double, int) {}

void PulsotropeProcessor::releaseResources() {}

void PulsotropeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2 || buffer.getNumSamples() == 0)
        return;

    if (bypassRaw->load (std::memory_order_relaxed) > 0.5f)
        return;

    // The echo engine is not wired in yet: the main input passes through unchanged.
}
