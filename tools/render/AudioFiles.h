#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace pulsotrope::render
{
/** A WAV file read for playing through the plug-in: always two channels (a mono file
    feeds both), samples as the file holds them. */
struct LoadedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int fileChannels = 0;
    int fileBits = 0;
    juce::String error;   // empty when the file was read

    explicit operator bool() const noexcept { return error.isEmpty(); }
};

/** Reads a mono or stereo WAV file of at most `maxSeconds`, of 8- to 32-bit PCM or 32- or
    64-bit float samples. A missing or unreadable file, a device or pipe, another format
    or sample size, more than two channels, no audio, a header that promises more audio
    than the file holds, or samples that are not finite numbers give an error that names
    the file and the reason. */
LoadedAudio readWavFile (const juce::File& file, double maxSeconds);

/** How many samples `numSamples` samples at `fromRate` become at `toRate` through resample(). */
juce::int64 resampledLength (juce::int64 numSamples, double fromRate, double toRate);

/** Converts audio from one sample rate to another with JUCE's windowed-sinc interpolator. */
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);

/** Writes `audio` as a 32-bit float WAV file, replacing a regular file there (see
    outputProblem); returns an error message, or an empty string when the file is complete. */
juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace pulsotrope::render
