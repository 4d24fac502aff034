#pragma once

#include "tools/render/TraceRun.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace pulsotrope::render
{
/** One parameter the command line set, as typed and as the module shows it. */
struct ParameterSetting
{
    juce::String identifier, typed, shownAs;
    float normalised = 0.0f;
};

/** Everything one render did, for its summary and its picture. */
struct RenderReport
{
    juce::String inputDescription, moduleDescription, sidechainDescription, onsetSource;
    bool onsetsFromSidechain = false;           // the detectors listen to the sidechain bus
    double sampleRate = 48000.0;
    int blockSize = 256;
    int inputSamples = 0;                       // before the tail
    std::vector<ParameterSetting> parameters;
    juce::Array<int> notePositions;
    juce::AudioBuffer<float> input, sidechain, output;   // all as long as the render; sidechain: no channels without one
    double renderSeconds = 0.0;                 // wall-clock time the module took
    TraceResult trace;
    int nonFiniteOutputSamples = 0;
    juce::File wavFile, pngFile, summaryFile, traceFile;

    int numSamples() const noexcept { return input.getNumSamples(); }   // input and tail
    double seconds() const noexcept { return numSamples() / sampleRate; }
};

/** Channel A or B of the echo engine. */
enum class EchoChannel { A, B };

/** The onset counter a trace row shows for a channel. */
inline int onsetCount (const trace::TraceRow& row, EchoChannel channel) noexcept
{
    return channel == EchoChannel::A ? row.onsetCountA : row.onsetCountB;
}

/** The delay a trace row shows for a channel, in milliseconds. */
inline float delayMs (const trace::TraceRow& row, EchoChannel channel) noexcept
{
    return channel == EchoChannel::A ? row.delayMsA : row.delayMsB;
}
} // namespace pulsotrope::render
