#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// Small synthetic signals whose right answer is known, and ways to find things in the
// output. Header-only, so the in-process tests and the module tests share it.

namespace pulsotrope::testing
{
/** `channels` x `samples` of silence. */
inline juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

/** Puts a one-sample click of `amplitude` at each position (those inside the buffer). */
inline void addClicks (juce::AudioBuffer<float>& buffer, int channel, const std::vector<int>& positions, float amplitude)
{
    for (auto position : positions)
        if (position >= 0 && position < buffer.getNumSamples())
            buffer.setSample (channel, position, buffer.getSample (channel, position) + amplitude);
}

/** `count` evenly spaced positions starting at `first`. */
inline std::vector<int> evenlySpaced (int first, int spacing, int count)
{
    std::vector<int> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back (first + i * spacing);
    return positions;
}

/** A note-on (channel 1, note 60, velocity 100) at each position. */
inline juce::MidiBuffer noteOns (const std::vector<int>& positions)
{
    juce::MidiBuffer midi;
    for (auto position : positions)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), position);
    return midi;
}

/** Uniform noise in -amplitude..amplitude from a fixed seed. */
inline void addNoise (juce::AudioBuffer<float>& buffer, int channel, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, buffer.getSample (channel, i) + amplitude * (2.0f * random.nextFloat() - 1.0f));
}

/** Adds a sine of `frequency` Hz and `amplitude` to one channel. */
inline void addSine (juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate, float amplitude)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, buffer.getSample (channel, i)
                                          + amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
}

/** The position of the largest magnitude in [start, end) of one channel. */
inline int peakPosition (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    const auto* data = buffer.getReadPointer (channel);
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (data[i]) > std::abs (data[best]))
            best = i;
    return best;
}

/** The largest magnitude in [start, end) of one channel. */
inline float peakIn (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    return buffer.getMagnitude (channel, start, end - start);
}

/** The positions in one channel whose magnitude exceeds `threshold`. */
inline std::vector<int> positionsAbove (const juce::AudioBuffer<float>& buffer, int channel, float threshold)
{
    std::vector<int> positions;
    const auto* data = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (data[i]) > threshold)
            positions.push_back (i);
    return positions;
}

/** The root-mean-square level of [start, end) of one channel. */
inline float rmsIn (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    return buffer.getRMSLevel (channel, start, end - start);
}
} // namespace pulsotrope::testing
