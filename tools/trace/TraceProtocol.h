#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

/** What passes between the render tool and the trace tool. A host sees only a plug-in's
    audio and parameters, not the values its processor publishes after each block (the
    delay of each channel, the onset counters, the meters), so the render tool has the
    trace tool run the processor in-process on exactly what the module got and write
    those values after every block. This file is compiled into both tools, so that the
    argument list, the raw audio files, the MIDI events and the CSV rows are made and
    read in one place only. */
namespace pulsotrope::trace
{
/** The job of one trace run. Audio travels as raw 32-bit float files, one per channel,
    in this machine's byte order: the plug-in's shared code has no audio file codecs. */
struct TraceRequest
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    std::array<juce::File, 2> mainInput;        // left, right
    std::array<juce::File, 2> sidechainInput;   // both unset: the sidechain bus stays disabled
    juce::Array<int> notePositions;             // note-on sample positions, ascending
    std::vector<std::pair<juce::String, float>> normalisedParameters;
    juce::File csvFile;                         // the published values, one row per block
    std::array<juce::File, 2> output;           // optional: the processor's output channels

    bool hasSidechain() const;
    bool writesOutput() const;

    juce::StringArray toArguments() const;

    /** Reads an argument list made by toArguments(); on failure says why in `error`. */
    static std::optional<TraceRequest> fromArguments (const juce::StringArray& arguments, juce::String& error);
};

/** The MIDI the render tool plays for a list of note-on positions: note 60 at velocity
    100 on channel 1, each released halfway to the next note or after 100 ms. */
juce::MidiBuffer makeNoteEvents (const juce::Array<int>& notePositions, double sampleRate);

/** The values the processor published at the end of one block. */
struct TraceRow
{
    int block = 0, start = 0, length = 0;
    float delayMsA = 0.0f, delayMsB = 0.0f;
    int onsetCountA = 0, onsetCountB = 0;
    std::array<float, 8> meters {};   // in A, in B, sidechain A, sidechain B, dry A, dry B, wet A, wet B
};

juce::String traceCsvHeader();
juce::String formatTraceRow (const TraceRow& row);

/** Reads a whole trace CSV (header and rows); on failure says why in `error`. */
std::optional<std::vector<TraceRow>> parseTraceCsv (std::string_view csv, juce::String& error);

bool writeRawSamples (const juce::File& file, const float* samples, int numSamples);

/** Reads a raw float file written by writeRawSamples; on failure says why in `error`. */
std::optional<std::vector<float>> readRawSamples (const juce::File& file, juce::String& error);
} // namespace pulsotrope::trace
