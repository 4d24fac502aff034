/*
 * Reads mono or stereo WAV files into a two-channel float buffer, resamples buffers, and writes
 * WAV files. readWavFile uses the file's own header to reject unsupported channel counts and
 * encodings with specific messages. It sends 64-bit float files to readDoubleSamples and all other
 * files to JUCE's reader through ShortReadNotingStream. Both paths call layoutProblem before
 * allocating and finished after reading, so sizes and sample values are checked the same way.
 */
#include "tools/render/AudioFiles.h"

#include "tools/render/OutputFiles.h"
#include "tools/render/WavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace pulsotrope::render
{
namespace
{
LoadedAudio failure (const juce::File& file, const juce::String& why)
{
    LoadedAudio result;
    result.error = "cannot use " + file.getFullPathName() + ": " + why;
    return result;
}

/** The first sample that is not a finite number, or -1. */
int firstNonFinite (const juce::AudioBuffer<float>& audio, int& channel)
{
    for (channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);

        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return i;
    }

    return -1;
}

const juce::String readableSamples ("8-, 16-, 24- and 32-bit PCM and 32- and 64-bit float WAV files are taken");

LoadedAudio cutShort (const juce::File& file, juce::int64 length, double rate)
{
    // The duration uses the header's length with three decimals, e.g. 96000 samples at 48000 Hz
    // reads "2.000 s".
    return failure (file, "it is cut short: its header promises " + juce::String ((double) length / rate, 3)
                              + " s of audio that the file does not hold");
}

/** Whether `length` samples at `rate`, stored in `audioBytes` of a file of `fileBytes`,
    can be read: the failure that says why not, or an empty result. */
LoadedAudio layoutProblem (const juce::File& file, double rate, juce::int64 length, juce::int64 audioBytes,
                           juce::int64 fileBytes, double maxSeconds)
{
    // The negated form also rejects a NaN rate, which fails both comparisons.
    if (! (rate >= 1000.0 && rate <= 1.0e6))
        return failure (file, "its sample rate " + juce::String (rate) + " Hz is not usable");

    if (length <= 0)
        return failure (file, "it holds no audio");

    // Before the length, since a damaged header can promise any length.
    if (audioBytes > fileBytes)
        return cutShort (file, length, rate);

    // The int bound exists because AudioBuffer sizes are int. At a maxSeconds of 600 and 48000 Hz,
    // up to 28,800,000 samples pass.
    if ((double) length / rate > maxSeconds || length > std::numeric_limits<int>::max())
        return failure (file, "it is longer than " + juce::String (maxSeconds) + " s");

    return {};
}

/** Mono copied to both channels, and every sample checked to be a finite number. */
LoadedAudio finished (const juce::File& file, LoadedAudio loaded)
{
    // Both readers fill a buffer sized for two channels, so a mono file's channel 0 is copied to
    // channel 1.
    if (loaded.fileChannels == 1)
        loaded.audio.copyFrom (1, 0, loaded.audio, 0, 0, loaded.audio.getNumSamples());

    int channel = 0;

    if (const auto bad = firstNonFinite (loaded.audio, channel); bad >= 0)
        return failure (file, "it holds a sample that is not a finite number (channel " + juce::String (channel + 1)
                                  + ", at " + juce::String ((double) bad / loaded.sampleRate, 6) + " s)");

    return loaded;
}

/** 64-bit float samples, which JUCE's WAV reader does not read. */
LoadedAudio readDoubleSamples (const juce::File& file, juce::InputStream& in, const WavHeader& header, double maxSeconds)
{
    const auto rate = (double) header.sampleRate;
    const auto frameBytes = (juce::int64) header.channels * 8;
    // Integer division drops a partial trailing frame. A stereo frame is 16 bytes, so 1,000,008
    // data bytes give 62,500 frames.
    const auto length = header.dataBytes / frameBytes;

    // The audio's end in the file is compared with the file size before any memory is allocated
    // for length samples.
    if (const auto problem = layoutProblem (file, rate, length, header.dataOffset + length * frameBytes, file.getSize(), maxSeconds);
        ! problem)
        return problem;

    LoadedAudio loaded;
    loaded.sampleRate = rate;
    loaded.fileChannels = header.channels;
    loaded.fileBits = 64;
    loaded.audio.setSize (2, (int) length);

    if (! in.setPosition (header.dataOffset))
        return failure (file, "its audio cannot be read");

    constexpr int framesPerRead = 4096;
    // The chunk holds 4096 frames, which is 65,536 bytes for stereo.
    std::vector<char> bytes ((size_t) (framesPerRead * frameBytes));

    for (int start = 0; start < (int) length; start += framesPerRead)
    {
        const auto frames = juce::jmin (framesPerRead, (int) length - start);
        const auto wanted = (int) (frames * frameBytes);

        // A short read means the file ends before the data chunk's promised length.
        if (in.read (bytes.data(), wanted) != wanted)
            return cutShort (file, length, rate);

        for (int frame = 0; frame < frames; ++frame)
            for (int ch = 0; ch < header.channels; ++ch)
            {
                // Samples are interleaved little-endian, at byte (frame * channels + ch) * 8 of
                // the chunk. The memcpy reinterprets the 64 bits as a double, which is then
                // narrowed to float.
                juce::uint64 bits = juce::ByteOrder::littleEndianInt64 (bytes.data() + (frame * header.channels + ch) * 8);
                double sample = 0.0;
                std::memcpy (&sample, &bits, sizeof (sample));
                loaded.audio.setSample (ch, start + frame, (float) sample);
            }
    }

    return finished (file, std::move (loaded));
}

/** A file stream that notes a read that gets fewer bytes than it asks for: the WAV reader
    fills such a gap with silence and reports success. */
class ShortReadNotingStream final : public juce::FileInputStream
{
public:
    using juce::FileInputStream::FileInputStream;

    int read (void* destination, int numBytes) override
    {
        const auto got = juce::FileInputStream::read (destination, numBytes);
        // The flag stays set once any read comes up short, until it is cleared.
        readShort = readShort || got < numBytes;
        return got;
    }

    bool readShort = false;
};
} // namespace

LoadedAudio readWavFile (const juce::File& file, double maxSeconds)
{
    struct stat info {};

    // stat comes before opening, so a folder or a device gets its own message instead of a read
    // failure.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return failure (file, "no such file");

    if (S_ISDIR (info.st_mode))
        return failure (file, "it is a folder, not a WAV file");

    // A device or pipe has no size to check a header against (/dev/zero would be "empty").
    if (! S_ISREG (info.st_mode))
        return failure (file, "it is not a regular file (a device, pipe or socket); give a WAV file");

    if (file.getSize() == 0)
        return failure (file, "it is empty");

    auto stream = std::make_unique<ShortReadNotingStream> (file);

    if (! stream->openedOk())
        return failure (file, "it cannot be opened (" + stream->getStatus().getErrorMessage() + ")");

    // The header as the file states it, for what JUCE's reader misreads or refuses unexplained.
    const auto header = readWavHeader (*stream);

    // With no header parsed, the JUCE reader alone decides whether the file is readable.
    if (header)
    {
        if (header->channels < 1 || header->channels > 2)
            return failure (file, "it has " + juce::String (header->channels) + " channels; mono and stereo files are taken");

        if (header->encoding == WavHeader::Encoding::other)
            return failure (file, "its samples are neither PCM nor float (WAV format " + juce::String (header->formatCode)
                                      + "); " + readableSamples);

        if (! header->hasReadableSamples())
            return failure (file, "it holds " + juce::String (header->bitsPerSample) + "-bit "
                                      + (header->encoding == WavHeader::Encoding::pcm ? "PCM" : "float") + " samples; "
                                      + readableSamples);

        if (header->encoding == WavHeader::Encoding::floatingPoint && header->bitsPerSample == 64)
            return readDoubleSamples (file, *stream, *header, maxSeconds);
    }

    // readWavHeader consumed part of the stream, so it is rewound for the JUCE reader.
    if (! stream->setPosition (0))
        return failure (file, "it cannot be read (" + stream->getStatus().getErrorMessage() + ")");

    // The raw pointer is kept before ownership passes to the reader. The true argument lets JUCE
    // delete the stream when opening fails, so fileStream is used only after reader is non-null.
    auto* fileStream = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return failure (file, "it is not a WAV file this tool can read (PCM or float WAV)");

    // Reading the header may run into the end of the file; only the audio must be whole.
    fileStream->readShort = false;

    const auto channels = (int) reader->numChannels;
    const auto rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;

    if (channels < 1 || channels > 2)
        return failure (file, "it has " + juce::String (channels) + " channels; mono and stereo files are taken");

    // Bytes per sample round up, so 24-bit takes 3. The header is not counted, so this checks only
    // that the audio bytes alone fit in the file.
    if (const auto problem = layoutProblem (file, rate, length, length * channels * (juce::int64) ((reader->bitsPerSample + 7) / 8),
                                            file.getSize(), maxSeconds);
        ! problem)
        return problem;

    LoadedAudio loaded;
    loaded.sampleRate = rate;
    loaded.fileChannels = channels;
    loaded.fileBits = (int) reader->bitsPerSample;
    loaded.audio.setSize (2, (int) length);

    if (! reader->read (&loaded.audio, 0, (int) length, 0, true, true))
        return failure (file, "its audio cannot be read");

    // JUCE's reader fills a gap with silence and still reports success, so the stream's flag is
    // the only sign of a truncated data chunk.
    if (fileStream->readShort)
        return cutShort (file, length, rate);

    return finished (file, std::move (loaded));
}

juce::int64 resampledLength (juce::int64 numSamples, double fromRate, double toRate)
{
    // Divides by input samples per output sample and rounds up, with a minimum of 1. 44100 samples
    // from 44100 Hz to 48000 Hz give a ratio of 0.91875 and a length of 48000.
    return juce::jmax ((juce::int64) 1, (juce::int64) std::ceil ((double) numSamples / (fromRate / toRate)));
}

juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate)
{
    const auto ratio = fromRate / toRate;
    const auto inLength = audio.getNumSamples();
    const auto outLength = (int) resampledLength (inLength, fromRate, toRate);

    // The interpolator's output lags its input by a fixed number of input samples.
    const auto lag = (int) std::lround (juce::WindowedSincInterpolator::getBaseLatency() / ratio);

    juce::AudioBuffer<float> out (audio.getNumChannels(), outLength);
    // lag extra samples are produced and then skipped, so the output lines up with the input's
    // start.
    std::vector<float> scratch ((size_t) (outLength + lag));

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        // A fresh interpolator per channel keeps one channel's history out of the next.
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (ratio, audio.getReadPointer (ch), scratch.data(), outLength + lag, inLength, 0);
        out.copyFrom (ch, 0, scratch.data() + lag, outLength);
    }

    return out;
}

juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto fail = [&] (const juce::String& why) { return "cannot write " + file.getFullPathName() + ": " + why; };

    juce::String error;
    auto stream = openOutputFile (file, error);

    if (stream == nullptr)
        return error;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(),
                                                                          32, {}, 0));

    if (writer == nullptr)
        return fail ("no WAV writer for this format");

    // The stream is released only once a writer exists, so when the writer is null the unique_ptr
    // still owns it and closes it on return.
    stream.release();   // the writer owns it now

    const auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();     // completes the header

    // Only the audio bytes are expected, e.g. 48000 stereo samples give 384,000. The comparison is
    // at-least because the file also holds a header.
    const auto expectedBytes = (juce::int64) audio.getNumSamples() * audio.getNumChannels() * 4;

    // Both the writer's own result and the file size on disk must hold for the write to count.
    if (! written || file.getSize() < expectedBytes)
        return fail ("the disk did not take the whole file");

    return {};
}
} // namespace pulsotrope::render
