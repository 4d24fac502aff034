#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace pulsotrope::hosting
{
/** The number of blocks in which `numSamples` samples are played; the last may be short. */
inline int numBlocksFor (int numSamples, int blockSize) noexcept
{
    return blockSize > 0 ? (int) (((std::int64_t) numSamples + blockSize - 1) / blockSize) : 0;
}

/** Plays `audio` through `processor` in place, block by block, the way a host's audio
    thread calls it: each block gets the buffer channels of the enabled buses (main input
    channels first, then the sidechain's, which `audio` must hold in that order) and the
    MIDI events that fall inside it, with positions relative to the block. The output
    channels are copied back over the start of `audio`.

    Header-only so that both a host (a loaded module) and an in-process runner of the
    processor play audio in exactly the same blocks. `afterBlock (blockIndex, startSample,
    numSamples)` runs after every block. The processor must have been prepared for
    `blockSize` or more. */
template <typename AfterBlock>
void playInBlocks (juce::AudioProcessor& processor,
                   juce::AudioBuffer<float>& audio,
                   const juce::MidiBuffer& midi,
                   int blockSize,
                   AfterBlock&& afterBlock)
{
    jassert (blockSize > 0);

    const auto numChannels = juce::jmax (processor.getTotalNumInputChannels(),
                                         processor.getTotalNumOutputChannels());
    const auto channelsIn = juce::jmin (numChannels, audio.getNumChannels());
    const auto channelsOut = juce::jmin (processor.getTotalNumOutputChannels(), audio.getNumChannels());
    const auto totalSamples = audio.getNumSamples();

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer blockMidi;
    auto nextEvent = midi.cbegin();

    for (int index = 0, start = 0; start < totalSamples; ++index, start += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalSamples - start);
        block.setSize (numChannels, length, false, false, true);
        block.clear();

        for (int ch = 0; ch < channelsIn; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, length);

        blockMidi.clear();

        for (; nextEvent != midi.cend() && (*nextEvent).samplePosition < start + length; ++nextEvent)
        {
            const auto event = *nextEvent;

            if (event.samplePosition >= start)
                blockMidi.addEvent (event.getMessage(), event.samplePosition - start);
        }

        processor.processBlock (block, blockMidi);

        for (int ch = 0; ch < channelsOut; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, length);

        afterBlock (index, start, length);
    }
}
} // namespace pulsotrope::hosting
