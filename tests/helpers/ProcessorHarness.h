#pragma once

#include "processor/PulsotropeProcessor.h"

#include <functional>

namespace pulsotrope::testing
{
/** A prepared PulsotropeProcessor that plays buffers through itself block by block, the
    way a host's audio thread does, with parameters set by identifier. */
class ProcessorHarness
{
public:
    /** Prepares a new processor; with `withSidechain` the sidechain bus is enabled and the
        buffers handed to play() carry it in their channels 2 and 3. */
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 64, bool withSidechain = false);

    PulsotropeProcessor& processor() noexcept { return *instance; }
    double sampleRate() const noexcept { return rate; }
    int blockSize() const noexcept { return size; }

    /** Prepares again, as a host does when the rate or block size changes. */
    void prepare (double sampleRate, int blockSize);

    /** Sets a parameter to a plain value, as the host or a control would. */
    void set (const char* id, float plainValue);
    float get (const char* id) const;

    /** Called before each block with the block's first sample: the place to change
        parameters between blocks. */
    using BlockCallback = std::function<void (int blockStart)>;

    /** Plays `audio` through the processor in place, block by block. MIDI event positions
        are relative to the start of `audio`. */
    void play (juce::AudioBuffer<float>& audio, const juce::MidiBuffer& midi = {}, const BlockCallback& beforeBlock = {});

    /** A copy of `input` played through the processor. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const juce::MidiBuffer& midi = {},
                                     const BlockCallback& beforeBlock = {});

    /** The number of channels play() expects: 2, or 4 with the sidechain. */
    int numChannels() const;

private:
    std::unique_ptr<PulsotropeProcessor> instance;
    double rate;
    int size;
};
} // namespace pulsotrope::testing
