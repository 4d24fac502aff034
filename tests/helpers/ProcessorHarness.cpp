/*
 * Implements ProcessorHarness. The constructor can enable a stereo sidechain, then prepares the
 * processor. play cuts a buffer into blocks no longer than the prepared size, passes each block
 * with its share of the MIDI through processBlock, and copies the main pair back. render is play
 * on a copy.
 */
#include "tests/helpers/ProcessorHarness.h"

namespace pulsotrope::testing
{
ProcessorHarness::ProcessorHarness (double sampleRate, int blockSize, bool withSidechain)
    : instance (std::make_unique<PulsotropeProcessor>()), rate (sampleRate), size (blockSize)
{
    if (withSidechain)
    {
        auto layout = instance->getBusesLayout();
        // Input bus 1 is the sidechain; making it stereo gives the processor four input channels.
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        const auto applied = instance->setBusesLayout (layout);
        jassert (applied);
        // The assertion checks only in debug builds; ignoreUnused keeps release builds from
        // warning about an unused variable.
        juce::ignoreUnused (applied);
    }

    prepare (sampleRate, blockSize);
}

void ProcessorHarness::prepare (double sampleRate, int blockSize)
{
    rate = sampleRate;
    size = blockSize;
    // Set before prepareToPlay, so getSampleRate and getBlockSize already give the new values
    // inside it.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
}

void ProcessorHarness::set (const char* id, float plainValue)
{
    auto* parameter = instance->apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float ProcessorHarness::get (const char* id) const
{
    return instance->apvts.getRawParameterValue (id)->load();
}

int ProcessorHarness::numChannels() const
{
    return juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
}

void ProcessorHarness::play (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi, const BlockCallback& beforeBlock)
{
    const auto channels = numChannels();
    jassert (audio.getNumChannels() >= 2);

    juce::AudioBuffer<float> block (channels, size);
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < audio.getNumSamples(); start += size)
    {
        if (beforeBlock)
            beforeBlock (start);

        const auto length = juce::jmin (size, audio.getNumSamples() - start);
        // The last block may be shorter: 150 samples at 64 give blocks at 0, 64 and 128, the last
        // 22 long; avoidReallocating keeps the storage sized for a full block.
        block.setSize (channels, length, false, false, true);
        block.clear();

        // Processor channels beyond those of audio, such as the sidechain when audio has two, stay
        // silent after the clear.
        for (int ch = 0; ch < juce::jmin (channels, audio.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, audio, ch, start, length);

        blockMidi.clear();
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + length)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);

        instance->processBlock (block, blockMidi);

        // Only channels 0 and 1 are written back; any sidechain channels in audio keep their
        // input.
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, length);
    }
}

juce::AudioBuffer<float> ProcessorHarness::render (const juce::AudioBuffer<float>& input, const juce::MidiBuffer& midi,
                                                   const BlockCallback& beforeBlock)
{
    auto output = input;
    play (output, midi, beforeBlock);
    return output;
}
} // namespace pulsotrope::testing
