#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace pulsotrope::render
{
/** What the header of a WAV file (RIFF or RF64) says about its audio, read as the file
    states it: JUCE's reader takes the channel count for a signed number (65535 channels
    come out as -1) and refuses 64-bit samples without saying why. */
struct WavHeader
{
    enum class Encoding { pcm, floatingPoint, other };

    Encoding encoding = Encoding::other;
    int formatCode = 0;          // the format tag, or the sub-format's for WAVE_FORMAT_EXTENSIBLE
    int channels = 0;
    juce::int64 sampleRate = 0;
    int bitsPerSample = 0;
    juce::int64 dataOffset = 0;  // where the samples start in the file
    juce::int64 dataBytes = 0;   // how many bytes of samples the header promises

    /** Whether the samples are of a kind the render reads: 8-, 16-, 24- or 32-bit PCM, or
        32- or 64-bit float. */
    bool hasReadableSamples() const noexcept;
};

/** The header of the WAV file `in` holds from its current position, or nothing when it
    is no WAV file or lacks its format or data chunk. */
std::optional<WavHeader> readWavHeader (juce::InputStream& in);
} // namespace pulsotrope::render
