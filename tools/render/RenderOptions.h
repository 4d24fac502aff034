#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace pulsotrope::render
{
/** Everything the command line asks of one render, checked for form (numbers are
    numbers, sizes are in range); whether a parameter identifier or value suits the
    module is checked against the loaded module. */
struct RenderOptions
{
    juce::File input;                        // unset: the built-in test piece
    juce::File sidechain;                    // unset: the sidechain bus stays disabled
    std::optional<double> sampleRate;        // unset: the input's own rate, 48 kHz for the piece
    int blockSize = 256;
    std::optional<double> durationSeconds;   // unset: all of the input
    double tailSeconds = 2.0;
    std::vector<double> midiSeconds;         // note-on times, ascending
    juce::String onsetSource;                // "Main", "SC", "MIDI" or empty
    std::vector<std::pair<juce::String, juce::String>> parameters;   // identifier, value as typed
    juce::File module;                       // unset: the default module
    juce::File wavFile, pngFile, summaryFile, traceFile;
    int imageWidth = 1600, imageHeight = 900;
    bool showHelp = false;
};

constexpr int minBlockSize = 1, maxBlockSize = 16384;
constexpr int minSampleRate = 8000, maxSampleRate = 384000;
constexpr double maxSeconds = 3600.0;

/** Reads the command line (without the program name); relative paths are taken from
    `workingDirectory`. On a malformed command line `error` says what is wrong. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments,
                                                 const juce::File& workingDirectory,
                                                 juce::String& error);

/** The --help text. `defaultModules` are the modules tried when --module is not given. */
juce::String renderUsage (const juce::Array<juce::File>& defaultModules);
} // namespace pulsotrope::render
