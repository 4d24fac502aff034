// Runs the built render and trace tools as a user does and checks what they write: the
// WAV against what the built module itself produces for the same input, parameters,
// notes and blocks, the picture, the summary, the trace, and the failures.

#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/BlockPlayback.h"
#include "tools/hosting/HostedParameters.h"
#include "tools/hosting/ModuleHost.h"
#include "tools/trace/TraceProtocol.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string_view>
#include <sys/stat.h>

namespace
{
using Settings = std::vector<std::pair<juce::String, juce::String>>;

// The tool's path comes from the PULSOTROPE_RENDER_TOOL macro, so every test runs the tool the
// build produced; copiedRenderTool copies this file when a test must place its own trace tool
// beside it.
const juce::File renderTool { PULSOTROPE_RENDER_TOOL };
const juce::File traceTool { PULSOTROPE_TRACE_TOOL };

/** A new empty folder that no other test process can be given at the same time. */
juce::File makeTemporaryFolder (const char* prefix)
{
    // mkdtemp needs a writable template ending in six X characters, which it replaces in place
    // with a name no other process is given; the trailing "XXXXXX" and pattern.data() on a
    // std::string serve that.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (juce::String (prefix) + "XXXXXX").getFullPathName().toStdString();
    // On success mkdtemp has rewritten pattern into the created folder's name. On failure a
    // default File is returned, which is no directory, so the fixture's ASSERT_TRUE
    // (folder.isDirectory()) stops the test before anything is written.
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
}

// The result of one tool run. exitCode stays -1 when the process never started, which differs from
// the 0, 1 and 2 the tests expect, so a failed launch cannot pass as success or as an expected
// refusal.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;   // stdout and stderr together
};

// The tool's path goes first in the argument list, as a process's own name. If start fails, the
// ToolRun comes back with exit code -1 and empty output.
ToolRun runTool (const juce::File& tool, const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    auto command = arguments;
    command.insert (0, tool.getFullPathName());

    ToolRun run;

    if (process.start (command))
    {
        // All output is read before the wait, so a tool that writes much cannot stall on a full
        // pipe while the test waits for it to finish.
        run.output = process.readAllProcessOutput();
        // The wait's result is not checked; the exit code is read straight after, however the wait
        // ended.
        process.waitForProcessToFinish (30000);
        run.exitCode = (int) process.getExitCode();
    }

    return run;
}

// Writes `audio` as a WAV of `bits` bits at `sampleRate`, for the tool to read as its input,
// sidechain or a bad case.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    // A juce::FileOutputStream opened on an existing file writes after its end, so an earlier file
    // of the same name is removed first; without this a rewritten in.wav would hold two WAVs.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    // If no writer was made, the assertion returns here and the unique_ptr still deletes the
    // stream.
    ASSERT_NE (writer, nullptr);
    // The writer now owns the stream, so it is released from the unique_ptr to avoid a second
    // delete; the writer finishes the header and closes the file when it is destroyed at the end
    // of the function.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

/** A WAV file made byte by byte, for headers JUCE's writer does not make: format tag,
    channel count, rate and sample size as given, `samples` as the data chunk. */
void writeRawWav (const juce::File& file, int formatTag, int channels, int rate, int bits, const juce::MemoryBlock& samples)
{
    // Builds a plain 44-byte header followed by the sample bytes, then writes the whole file at
    // once.
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    // Bytes per frame round each sample up to whole bytes: 7 bits takes 1 byte, so two 7-bit
    // channels make 2; 64 bits takes 8, so stereo makes 16; 65535 channels of 16 bits make 131070.
    const auto frameBytes = channels * ((bits + 7) / 8);
    out.write ("RIFF", 4);
    // The RIFF size counts everything after these 8 bytes: "WAVE" (4), the fmt chunk with its
    // header (8 + 16) and the data chunk header (8) make 36, plus the samples.
    out.writeInt ((int) (36 + samples.getSize()));
    out.write ("WAVEfmt ", 8);
    // A 16-byte fmt chunk is the plain form with no extension, so the format tag alone names the
    // encoding: 1 is PCM, 3 is IEEE float and 6 is A-law, as the cases below use.
    out.writeInt (16);
    out.writeShort ((short) formatTag);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    // The byte rate is worked out in 64 bits and then cut to 32: for 65535 channels of 16 bits at
    // 48000 Hz it is 48000 × 131070 = 6291360000, which wraps to 1996392704 in the header.
    out.writeInt ((int) (uint32_t) ((int64_t) rate * frameBytes)); // a lying header may not fit its 32 bits
    // Block align is the frame size in bytes from above.
    out.writeShort ((short) frameBytes);
    out.writeShort ((short) bits);
    out.write ("data", 4);
    // The data chunk size is the sample bytes as given; every block passed here has an even size.
    out.writeInt ((int) samples.getSize());
    // Streaming a MemoryBlock writes its raw bytes.
    out << samples;
    out.flush();
    // The finished bytes replace any earlier file of the same name whole, so nothing of a longer
    // earlier file remains.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

/** `audio` as 64-bit float samples, interleaved. */
juce::MemoryBlock doubleSamples (const juce::AudioBuffer<float>& audio)
{
    // Turns float samples into the data chunk of a 64-bit float WAV; each float converts to a
    // double exactly, so the file holds the same values as a 32-bit float copy of `audio`.
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);

    // Sample index outside, channel inside gives interleaved frames: left 0, right 0, left 1,
    // right 1 and so on; writeDouble writes little-endian, the byte order WAV uses.
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            out.writeDouble ((double) audio.getSample (ch, i));

    out.flush();
    return bytes;
}

// What readWav finds in a file: the samples and the header facts the tests compare against what
// the tool was asked to write.
struct WavContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false;
};

// Reads a whole WAV through JUCE's reader; returns nullopt when JUCE will not open it, and the
// reader deletes the input stream when opening fails.
std::optional<WavContents> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        return std::nullopt;

    WavContents contents;
    contents.sampleRate = reader->sampleRate;
    contents.bits = (int) reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    // The buffer is sized to the file's channel count and its whole length, so the later
    // comparisons see every sample the tool wrote.
    contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads from sample 0 into buffer position 0; the two true flags ask for both left and right
    // reader channels.
    reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return contents;
}

/** The summary's "name: value" lines. */
std::map<juce::String, juce::String> readSummary (const juce::File& file)
{
    // Splits each line at its first ": ", so a value may itself hold ": "; a line without it is
    // skipped, and a repeated name keeps its last value.
    std::map<juce::String, juce::String> fields;

    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        if (line.contains (": "))
            fields[line.upToFirstOccurrenceOf (": ", false, false)] = line.fromFirstOccurrenceOf (": ", false, false);

    return fields;
}

// A juce::AudioBuffer is not zeroed when made, so the clear gives true silence for padding, tails
// and the silent inputs below.
juce::AudioBuffer<float> silence (int channels, int numSamples)
{
    juce::AudioBuffer<float> audio (channels, numSamples);
    audio.clear();
    return audio;
}

/** How many pixel rows hold at least one pixel that `matches`. */
template <typename Match>
int rowsWith (const juce::Image& image, Match&& matches)
{
    // Counts rows, not pixels: the break after the first matching pixel means a row full of a
    // colour counts once, so ">20 rows" asks for something tall, not something wide.
    int rows = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
            {
                ++rows;
                break;
            }

    return rows;
}

// Left carries a 0.9 click at sample 0 and every `clickEvery` samples after; right carries a 440
// Hz sine of peak 0.3. For 22050 samples with clicks every 4410 that is 5 clicks, at 0, 4410,
// 8820, 13230 and 17640.
juce::AudioBuffer<float> clicksAndTone (int numSamples, double sampleRate, int clickEvery)
{
    juce::AudioBuffer<float> audio (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        audio.setSample (0, i, i % clickEvery == 0 ? 0.9f : 0.0f);
        audio.setSample (1, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / sampleRate));
    }

    return audio;
}

// Appends `tailSamples` of silence, as the tool does for --tail: 22050 input samples plus a 0.25 s
// tail at 44100 Hz (11025) make 33075.
juce::AudioBuffer<float> withTail (const juce::AudioBuffer<float>& audio, int tailSamples)
{
    auto longer = silence (audio.getNumChannels(), audio.getNumSamples() + tailSamples);

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        longer.copyFrom (ch, 0, audio, ch, 0, audio.getNumSamples());

    return longer;
}

// Returns the largest absolute sample difference, or infinity when the shapes differ, so a wrong
// channel count or length fails both EXPECT_EQ (…, 0.0f) and EXPECT_LE (…, 1.0e-6f) instead of
// comparing part of the audio.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float largest = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

    return largest;
}

/** What the built module gives for `input` (main channels, then sidechain channels when
    `withSidechain`), the way this test host plays it: the render tool must match it. */
juce::AudioBuffer<float> playThroughModule (juce::AudioBuffer<float> input, bool withSidechain, double sampleRate,
                                            int blockSize, const Settings& settings, const juce::Array<int>& notes)
{
    // A fresh instance for every call, so no state from another render reaches the expected
    // output. EXPECT_TRUE rather than ASSERT_TRUE because this function returns a value; on
    // failure it returns an empty buffer, which largestDifference turns into infinity.
    auto loaded = pulsotrope::hosting::loadVst3 (pulsotrope::testing::builtVst3Bundle(), sampleRate, blockSize);
    EXPECT_TRUE (loaded) << loaded.error;

    if (! loaded)
        return {};

    auto& plugin = *loaded.instance;

    // With a sidechain, input bus 1 is made stereo so that channels 2 and 3 of `input` feed it;
    // the total of 4 input channels confirms the layout took.
    if (withSidechain)
    {
        auto layout = plugin.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (plugin.setBusesLayout (layout));
        EXPECT_EQ (plugin.getTotalNumInputChannels(), 4);
    }

    // Non-realtime mode is set before prepareToPlay, so the module is prepared in the same mode
    // the comparison needs.
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (sampleRate, blockSize);

    // Each typed value is turned into a normalised one the same way the tool turns its ID=VALUE
    // arguments, then set on the parameter. Callers also pass settings the tool chooses itself,
    // such as onsetSource MIDI when --midi is given.
    for (const auto& [identifier, typed] : settings)
    {
        auto* parameter = pulsotrope::hosting::findParameter (plugin, identifier);
        EXPECT_NE (parameter, nullptr) << identifier;

        if (parameter != nullptr)
            parameter->setValue (pulsotrope::hosting::normalisedValueFor (*parameter, typed).normalised);
    }
    // Note positions are in samples: 4410, 8820 and 13230 at 44100 Hz are the 0.1, 0.2 and 0.3 s
    // the render test gives to --midi.
    pulsotrope::hosting::processInBlocks (plugin, input, pulsotrope::trace::makeNoteEvents (notes, sampleRate), blockSize);
    plugin.releaseResources();

    // processInBlocks leaves the module's output in `input`; its first two channels are the
    // result, and sidechain channels 2 and 3 are dropped.
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    output.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    output.copyFrom (1, 0, input, 1, 0, input.getNumSamples());
    return output;
}

// Formats a peak as the summary does, with three decimals and its level in dBFS to one decimal:
// 0.9 gives "0.900 (-0.9 dBFS)", since 20·log10 0.9 ≈ -0.92.
juce::String levelText (float peak)
{
    return juce::String (peak, 3) + " (" + juce::String (20.0 * std::log10 ((double) peak), 1) + " dBFS)";
}

// Each test gets a folder of its own from SetUp and loses it in TearDown, so files from one test
// never reach another.
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = makeTemporaryFolder ("render-tool-test-");
        ASSERT_TRUE (folder.isDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Every file a test reads or writes lives in its own folder.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Renders into out.wav, out.png, out.txt in the test's folder. */
    ToolRun render (juce::StringArray arguments, const juce::File& tool = renderTool)
    {
        // --output is added last, so every render writes out.wav, and the tool puts out.png and
        // out.txt beside it.
        arguments.addArray ({ "--output", file ("out.wav").getFullPathName() });
        return runTool (tool, arguments);
    }

    /** Writes a shell script standing in for the trace tool: it copies the main input to
        the output files, as a pass-through processor would, and `csv` to the trace. */
    juce::File fakeTraceTool (const juce::File& besideRenderTool, const juce::String& csv)
    {
        const auto fixture = file ("fixture.csv");
        fixture.replaceWithText (csv, false, false, "\n");

        // The render tool looks for its trace tool as a sibling named pulsotrope-trace, so the
        // script goes next to the copied render tool.
        const auto script = besideRenderTool.getSiblingFile ("pulsotrope-trace");
        // The script walks its arguments: --main, --sidechain and --output each take two values,
        // --csv one, anything else is taken to have one value; it then copies the left and right
        // main inputs to the two outputs and the fixture to the trace file.
        script.replaceWithText ("#!/bin/sh\n"
                                "while [ $# -gt 0 ]; do\n"
                                "  case \"$1\" in\n"
                                "    --main) ml=\"$2\"; mr=\"$3\"; shift 3 ;;\n"
                                "    --sidechain) shift 3 ;;\n"
                                "    --output) ol=\"$2\"; or=\"$3\"; shift 3 ;;\n"
                                "    --csv) csv=\"$2\"; shift 2 ;;\n"
                                "    *) shift 2 ;;\n"
                                "  esac\n"
                                "done\n"
                                "cp \"$ml\" \"$ol\" && cp \"$mr\" \"$or\" && cp '" + fixture.getFullPathName() + "' \"$csv\"\n",
                                false, false, "\n");
        // The script must be executable for the render tool to start it.
        script.setExecutePermission (true);
        return script;
    }

    /** A copy of the render tool in its own folder, so that tests can choose its trace tool. */
    juce::File copiedRenderTool()
    {
        // The copy lives in a tools folder inside the test's folder, where tests may add or remove
        // a trace tool beside it without touching the built one.
        const auto copy = file ("tools").getChildFile ("pulsotrope-render");
        EXPECT_TRUE (copy.getParentDirectory().createDirectory().wasOk());
        EXPECT_TRUE (renderTool.copyFileTo (copy));
        // The copy is marked executable so it can be run like the original.
        copy.setExecutePermission (true);
        return copy;
    }

    // The temporary folder made in SetUp and deleted in TearDown.
    juce::File folder;
};
} // namespace

TEST_F (RenderToolTest, RendersAWavFileExactlyAsTheModulePlaysIt)
{
    // 22050 samples at 44100 Hz is 0.5 s of input; the 11025-sample tail is the 0.25 s passed as
    // --tail.
    constexpr double rate = 44100.0;
    constexpr int inputLength = 22050, tail = 11025, blockSize = 64;
    const auto input = clicksAndTone (inputLength, rate, 4410);
    writeWav (file ("in.wav"), input, rate, 32);

    // The same job as the tool's arguments for the expected output; onsetSource MIDI is not passed
    // to the tool, which picks it itself because --midi is given.
    const Settings settings { { "feedbackA", "0.6" }, { "wetGainB", "0.5" }, { "fafoMode", "on" }, { "onsetSource", "MIDI" } };
    const auto run = render ({ file ("in.wav").getFullPathName(), "--tail", "0.25", "--block-size", "64",
                               "--midi", "0.1,0.2,0.3", "feedbackA=0.6", "wetGainB=0.5", "fafoMode=on",
                               "--trace", file ("trace.csv").getFullPathName(), "--image-size", "800x500" });
    // The tool's output is printed on failure so a refused argument shows its message.
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The WAV: 32-bit float, stereo, at the input's rate, input plus tail long.
    const auto wav = readWav (file ("out.wav"));
    // A readable WAV is asserted first, since every later check reads wav.
    ASSERT_TRUE (wav.has_value());
    EXPECT_EQ (wav->audio.getNumChannels(), 2);
    EXPECT_EQ (wav->audio.getNumSamples(), inputLength + tail);
    EXPECT_EQ (wav->sampleRate, rate);
    EXPECT_EQ (wav->bits, 32);
    EXPECT_TRUE (wav->isFloat);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < wav->audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (wav->audio.getSample (ch, i)));

    // ...and exactly what the module gives this host for the same job.
    const juce::Array<int> notes { 4410, 8820, 13230 };
    const auto expected = playThroughModule (withTail (input, tail), false, rate, blockSize, settings, notes);
    // Exact equality holds only if the tool uses the same module, block size, settings and note
    // times as playThroughModule.
    EXPECT_EQ (largestDifference (wav->audio, expected), 0.0f);

    // The picture decodes at the asked size and shows the input and output waveforms.
    const auto picture = juce::ImageFileFormat::loadFrom (file ("out.png"));
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 800);
    EXPECT_EQ (picture.getHeight(), 500);
    // The colour is compared exactly, so the picture must use that very colour for this waveform.
    EXPECT_GT (rowsWith (picture, [] (juce::Colour c) { return c == juce::Colour (0xff7aa2f7); }), 20);
    EXPECT_GT (rowsWith (picture, [] (juce::Colour c) { return c == juce::Colour (0xff9ece6a); }), 20);

    // The trace: one row per block, in order, the last one short.
    juce::String error;
    // The trace is checked with the same parser the render tool's CSV format is defined by.
    const auto rows = pulsotrope::trace::parseTraceCsv (file ("trace.csv").loadFileAsString().toStdString(), error);
    ASSERT_TRUE (rows.has_value()) << error;
    // Blocks are counted rounding up: 33075 / 64 is 516.8, so 517 blocks, the last of 33075 − 516
    // × 64 = 51 samples.
    const auto blocks = (inputLength + tail + blockSize - 1) / blockSize;
    ASSERT_EQ ((int) rows->size(), blocks);

    for (int i = 0; i < blocks; ++i)
    {
        // Rows come in block order, each starting where the previous ended.
        EXPECT_EQ ((*rows)[(size_t) i].block, i);
        EXPECT_EQ ((*rows)[(size_t) i].start, i * blockSize);
        EXPECT_EQ ((*rows)[(size_t) i].length, i < blocks - 1 ? blockSize : (inputLength + tail) % blockSize);
    }

    // The summary.
    auto summary = readSummary (file ("out.txt"));
    EXPECT_EQ (summary["sample rate"], "44100 Hz");
    EXPECT_EQ (summary["block size"], "64 samples, " + juce::String (blocks) + " blocks");
    // 33075 samples at 44100 Hz is 0.750 s; only the start is compared, so further text after it
    // is free.
    EXPECT_TRUE (summary["length"].startsWith ("33075 samples, 0.750 s")) << summary["length"];
    EXPECT_EQ (summary["channels"], "2");
    EXPECT_EQ (summary["onset source"], "MIDI (because --midi was given)");
    EXPECT_EQ (summary["midi notes"], "3, from 0.100 s to 0.300 s");
    EXPECT_TRUE (summary["parameters"].contains ("feedbackA=0.6 (module shows 0.60)")) << summary["parameters"];
    EXPECT_TRUE (summary["parameters"].contains ("fafoMode=on (module shows On)")) << summary["parameters"];
    // The left peak is the 0.9 click; the right one is taken from the sine over the input only,
    // since the tail is silent.
    EXPECT_EQ (summary["peak input"], "L " + levelText (0.9f) + ", R " + levelText (input.getMagnitude (1, 0, inputLength)));
    EXPECT_EQ (summary["peak output"], "L " + levelText (wav->audio.getMagnitude (0, 0, wav->audio.getNumSamples()))
                                           + ", R " + levelText (wav->audio.getMagnitude (1, 0, wav->audio.getNumSamples())));
    // The trace's onset counts run on from block to block, so its last row holds the total the
    // summary reports.
    EXPECT_EQ (summary["onsets A"], juce::String (rows->back().onsetCountA) + " blocks with an onset");
    EXPECT_EQ (summary["onsets B"], juce::String (rows->back().onsetCountB) + " blocks with an onset");
    // Only checked to be positive, since timing varies between runs.
    EXPECT_GT (summary["real-time factor"].getDoubleValue(), 0.0);
    EXPECT_EQ (summary["trace"], juce::String (blocks) + " rows, one per block; its output matches the module's exactly");
    EXPECT_EQ (summary["wav"], file ("out.wav").getFullPathName());
    EXPECT_EQ (summary["png"], file ("out.png").getFullPathName());

    // The summary also goes to stdout.
    EXPECT_TRUE (run.output.contains ("onsets A: "));
}

TEST_F (RenderToolTest, BypassGivesTheInputBackUnchanged)
{
    // Seeded, so each run plays the same noise, each sample in -0.5 to 0.5.
    juce::Random random (7);
    juce::AudioBuffer<float> input (2, 4800);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    writeWav (file ("in.wav"), input, 48000.0, 32);

    // Full feedback and a large wet gain would change the sound if any of it got past the bypass;
    // --tail 0 keeps the output the input's length, which the exact comparison needs.
    const auto run = render ({ file ("in.wav").getFullPathName(), "--tail", "0", "bypass=1", "feedbackA=1", "wetGainA=3.98" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto wav = readWav (file ("out.wav"));
    ASSERT_TRUE (wav.has_value());
    // Bypass must hand back every sample bit for bit.
    EXPECT_EQ (largestDifference (wav->audio, input), 0.0f);
}

TEST_F (RenderToolTest, TheClapModuleRendersWhatTheVst3ModuleRenders)
{
    // 24000 samples at 48000 Hz, clicks every 0.1 s, played by both module formats with the same
    // job.
    const auto input = clicksAndTone (24000, 48000.0, 4800);
    writeWav (file ("in.wav"), input, 48000.0, 32);

    const juce::StringArray job { file ("in.wav").getFullPathName(), "--tail", "0.5", "--block-size", "128",
                                  "feedbackA=0.7", "xFeedbackB=0.4", "fafoMode=on", "numeratorIndex=2" };

    // Each copy of the job gets its own output, and the CLAP one also names the module with
    // --module.
    auto viaVst3 = job;
    viaVst3.addArray ({ "--output", file ("vst3.wav").getFullPathName() });
    auto viaClap = job;
    viaClap.addArray ({ "--module", pulsotrope::testing::builtClapModule().getFullPathName(),
                        "--output", file ("clap.wav").getFullPathName() });

    const auto vst3Run = runTool (renderTool, viaVst3);
    const auto clapRun = runTool (renderTool, viaClap);
    ASSERT_EQ (vst3Run.exitCode, 0) << vst3Run.output;
    ASSERT_EQ (clapRun.exitCode, 0) << clapRun.output;

    const auto fromVst3 = readWav (file ("vst3.wav"));
    const auto fromClap = readWav (file ("clap.wav"));
    ASSERT_TRUE (fromVst3.has_value() && fromClap.has_value());
    // The output must not be near silence, or matching outputs would prove little.
    EXPECT_GT (fromVst3->audio.getMagnitude (0, fromVst3->audio.getNumSamples()), 0.1f);
    // A tolerance of 1e-6 rather than exact equality between the two formats.
    EXPECT_LE (largestDifference (fromClap->audio, fromVst3->audio), 1.0e-6f);

    // The in-process trace agrees with the CLAP module as it does with the VST3 one.
    EXPECT_TRUE (clapRun.output.contains ("its output matches the module's exactly")) << clapRun.output;
}

TEST_F (RenderToolTest, RendersTheBuiltInPieceAtAnyRateAndBlockSize)
{
    // No input file: the built-in piece for 1 s at 32000 Hz, plus a 0.5 s tail, in blocks of 500.
    const auto run = render ({ "--duration", "1", "--sample-rate", "32000", "--block-size", "500", "--tail", "0.5",
                               "--image-size", "640x360" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto wav = readWav (file ("out.wav"));
    ASSERT_TRUE (wav.has_value());
    EXPECT_EQ (wav->sampleRate, 32000.0);
    EXPECT_EQ (wav->audio.getNumChannels(), 2);
    // 1.5 s at 32000 Hz is 48000 samples.
    ASSERT_EQ (wav->audio.getNumSamples(), 48000);

    // Only the first 32000 samples, the piece itself, must carry sound; the tail may be quiet.
    EXPECT_GT (wav->audio.getMagnitude (0, 0, 32000), 0.05f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < wav->audio.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (wav->audio.getSample (ch, i)));

    const auto picture = juce::ImageFileFormat::loadFrom (file ("out.png"));
    EXPECT_EQ (picture.getWidth(), 640);
    EXPECT_EQ (picture.getHeight(), 360);

    auto summary = readSummary (file ("out.txt"));
    EXPECT_EQ (summary["input"], "built-in test piece (1.00 s)");
    EXPECT_TRUE (summary["peak input"].contains ("(-1.0 dBFS)")) << summary["peak input"];
    // 48000 / 500 is exactly 96 blocks.
    EXPECT_EQ (summary["block size"], "500 samples, 96 blocks");
    EXPECT_EQ (summary["onset source"], "Main (the module's own setting)");
    EXPECT_TRUE (summary["trace"].startsWith ("96 rows, one per block")) << summary["trace"];
}

TEST_F (RenderToolTest, ReplacesTheFilesOfAnEarlierLongerRender)
{
    // Index 1 holds the duration and index 3 the tail, which longJob changes below.
    const juce::StringArray shortJob { "--duration", "0.25", "--tail", "0" };

    auto longJob = shortJob;
    // The long job lasts 1 s plus a 1 s tail, so its files are larger than the short job's.
    longJob.set (1, "1");
    longJob.set (3, "1");
    longJob.addArray ({ "--trace", file ("out.csv").getFullPathName() });
    ASSERT_EQ (render (longJob).exitCode, 0);

    auto again = shortJob;
    again.addArray ({ "--trace", file ("out.csv").getFullPathName() });
    // The short render writes over the long one's files under the same names.
    ASSERT_EQ (render (again).exitCode, 0);

    auto fresh = shortJob;
    fresh.addArray ({ "--trace", file ("fresh.csv").getFullPathName(), "--output", file ("fresh.wav").getFullPathName() });
    // The same short job into new names gives files to compare with.
    ASSERT_EQ (runTool (renderTool, fresh).exitCode, 0);

    // Nothing of the longer render is left behind the shorter one.
    EXPECT_EQ (file ("out.wav").getSize(), file ("fresh.wav").getSize());
    // Identical content shows the short render replaced each file rather than writing over the
    // start of a longer one.
    EXPECT_TRUE (file ("out.wav").hasIdenticalContentTo (file ("fresh.wav")));
    EXPECT_TRUE (file ("out.csv").hasIdenticalContentTo (file ("fresh.csv")));
    EXPECT_EQ (readSummary (file ("out.txt"))["input"], "built-in test piece (0.25 s)");
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file ("out.png")).isValid());
}

TEST_F (RenderToolTest, PlaysTheSidechainIntoTheModulesSidechainBus)
{
    constexpr double rate = 48000.0;
    // 9600 samples is 0.2 s at 48000 Hz; the mono sidechain below is 4800 samples, 0.1 s, with a
    // 0.8 click every 1200.
    const auto input = clicksAndTone (9600, rate, 2400);
    juce::AudioBuffer<float> sidechain (1, 4800);

    for (int i = 0; i < sidechain.getNumSamples(); ++i)
        sidechain.setSample (0, i, i % 1200 == 0 ? 0.8f : 0.0f);

    // Both files are 32-bit so the samples reach the tool unchanged.
    writeWav (file ("in.wav"), input, rate, 32);
    writeWav (file ("sc.wav"), sidechain, rate, 32);

    // scMon is set so the sidechain shows in the output.
    const auto run = render ({ file ("in.wav").getFullPathName(), "--sidechain", file ("sc.wav").getFullPathName(),
                               "--tail", "0", "--block-size", "128", "scMon=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The mono sidechain feeds both sidechain channels, padded with silence to the input's length.
    auto both = silence (4, 9600);
    // Main channels 0 and 1, then the mono sidechain copied into 2 and 3, with samples 4800 to
    // 9599 left silent by silence().
    both.copyFrom (0, 0, input, 0, 0, 9600);
    both.copyFrom (1, 0, input, 1, 0, 9600);
    both.copyFrom (2, 0, sidechain, 0, 0, 4800);
    both.copyFrom (3, 0, sidechain, 0, 0, 4800);

    const auto wav = readWav (file ("out.wav"));
    ASSERT_TRUE (wav.has_value());
    // onsetSource SC is given here because the tool chooses it when --sidechain is passed, as the
    // summary line below states.
    const auto expected = playThroughModule (both, true, rate, 128, { { "scMon", "on" }, { "onsetSource", "SC" } }, {});
    EXPECT_EQ (largestDifference (wav->audio, expected), 0.0f);

    auto summary = readSummary (file ("out.txt"));
    // The sidechain line reports the file's rate, channels and length (0.10 s) and the length it
    // was padded to (0.20 s).
    EXPECT_EQ (summary["sidechain"], file ("sc.wav").getFullPathName() + " (48000 Hz, mono, 0.10 s), padded with silence to 0.20 s");
    EXPECT_EQ (summary["onset source"], "SC (because --sidechain was given)");
    EXPECT_EQ (summary["peak sidechain"], "L " + levelText (0.8f) + ", R " + levelText (0.8f));
    EXPECT_TRUE (summary["trace"].endsWith ("its output matches the module's exactly")) << summary["trace"];
}

TEST_F (RenderToolTest, BadInputFailsWithAClearMessageAndWritesNothing)
{
    // A valid 16-bit stereo input that the argument cases use.
    writeWav (file ("good.wav"), clicksAndTone (4800, 48000.0, 1200), 48000.0, 16);
    // Three channels, which the tool refuses.
    writeWav (file ("three.wav"), silence (3, 100), 48000.0, 16);
    // Text after "RIFF", not a WAV.
    file ("text.wav").replaceWithText ("RIFF? not really");

    auto withNaN = silence (2, 100);
    // The NaN is in channel index 1, which the tool's message counts from 1 as "channel 2".
    withNaN.setSample (1, 50, std::numeric_limits<float>::quiet_NaN());
    writeWav (file ("nan.wav"), withNaN, 48000.0, 32);

    // Cut far into the audio, and by less than the header's size (the last sample).
    for (const auto& [name, length] : { std::pair { "cut.wav", (juce::int64) 1000 }, std::pair { "nearly.wav", (juce::int64) -2 } })
    {
        // Each cut file starts as a full 1 s WAV, then is truncated.
        writeWav (file (name), clicksAndTone (48000, 48000.0, 1200), 48000.0, 16);
        juce::FileOutputStream cut (file (name));
        // A positive length is a size to cut to (1000 bytes, deep into the audio); a negative one
        // is taken from the end, so -2 removes half of the last 4-byte stereo 16-bit frame.
        cut.setPosition (length > 0 ? length : file (name).getSize() + length);
        cut.truncate();
    }

    // A header that claims 4 GB of audio.
    writeWav (file ("liar.wav"), clicksAndTone (4800, 48000.0, 1200), 48000.0, 16);
    {
        // Overwrites the 4-byte size after the first "data" in the file with all ones, so the
        // header claims far more audio than the file holds.
        juce::MemoryBlock bytes;
        file ("liar.wav").loadFileAsData (bytes);
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto dataChunk = std::string_view (begin, bytes.getSize()).find ("data");
        ASSERT_NE (dataChunk, std::string_view::npos);
        bytes.copyFrom ("\xff\xff\xff\xff", (int) dataChunk + 4, 4);
        file ("liar.wav").replaceWithData (bytes.getData(), bytes.getSize());
    }

    // A file of zero bytes.
    file ("empty.wav").create();

    // Headers JUCE's reader misreads or refuses without a reason.
    writeRawWav (file ("wide.wav"), 1, 65535, 48000, 16, juce::MemoryBlock (400, true));
    // 7-bit PCM, which rounds up to 1 byte per sample.
    writeRawWav (file ("seven.wav"), 1, 2, 48000, 7, juce::MemoryBlock (400, true));
    // Format tag 6 (A-law) at 8000 Hz, mono, 8 bits.
    writeRawWav (file ("alaw.wav"), 6, 1, 8000, 8, juce::MemoryBlock (400, true));
    // 64-bit float stereo, 1600 bytes making 100 frames of 16 bytes.
    writeRawWav (file ("cut64.wav"), 3, 2, 48000, 64, juce::MemoryBlock (1600, true));
    {
        juce::FileOutputStream cut (file ("cut64.wav"));
        // 100 bytes are cut from the end, so the header claims more data than remains.
        cut.setPosition (file ("cut64.wav").getSize() - 100);
        cut.truncate();
    }

    // Rates the plug-in is not run at unless --sample-rate resamples them.
    writeWav (file ("slow.wav"), silence (2, 800), 7999.0, 16);
    writeWav (file ("fast.wav"), silence (2, 800), 384001.0, 16);

    // Outputs that are not regular files are refused, and left as they are.
    const auto folderOutput = file ("folder.png");
    const auto pipeOutput = file ("pipe.txt");
    ASSERT_TRUE (folderOutput.createDirectory().wasOk());
    // mkfifo makes the named pipe with mode 0644; 0 means it was made.
    ASSERT_EQ (::mkfifo (pipeOutput.getFullPathName().toRawUTF8(), 0644), 0);

    const auto good = file ("good.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    };

    // Exit code 2 marks a bad command line, 1 a file or module the tool cannot use. Messages are
    // matched with contains, so a case may give only the start. The --duration case asks for 3601
    // s, which at 48000 Hz is 172848000 samples; the limit, 172800000, is 3600 s at that rate.
    const Case cases[] = {
        { { "--frobnicate" }, 2, "unknown option '--frobnicate'" },
        { { good, "feedbakA=0.5" }, 2, "unknown parameter 'feedbakA'" },
        { { good, "feedbackA=1.5" }, 2, "bad value for feedbackA: 1.5 is outside the parameter's range 0.00 to 1.00" },
        { { good, "feedbackA=lots" }, 2, "bad value for feedbackA: 'lots' is not a number" },
        { { good, "numeratorIndex=2.5" }, 2, "bad value for numeratorIndex: '2.5' is not one of the values 0 to 12 in steps of 1" },
        { { good, "onsetSource=Clock" }, 2, "'Clock' is not one of Main, SC, MIDI" },
        { { good, "feedbackA=0.5", "feedbackA=0.6" }, 2, "parameter feedbackA is set twice" },
        { { good, "--onset-source", "drums" }, 2, "--onset-source is main, sc or midi" },
        { { good, "--block-size", "0" }, 2, "--block-size 0 is outside 1 to 16384" },
        { { good, "--sample-rate", "100" }, 2, "--sample-rate 100 is outside 8000 to 384000" },
        { { good, "--sample-rate", "44100.5" }, 2, "--sample-rate needs a whole number, not '44100.5'" },
        { { good, "--sample-rate", "1e5" }, 2, "--sample-rate needs a whole number, not '1e5'" },
        { { good, "--block-size", "1e3" }, 2, "--block-size needs a whole number, not '1e3'" },
        { { good, "--block-size", " 64" }, 2, "--block-size needs a whole number, not ' 64'" },
        { { good, "--block-size", "+64" }, 2, "--block-size needs a whole number, not '+64'" },
        { { good, "--image-size", "1e3x500" }, 2, "--image-size is WIDTHxHEIGHT" },
        { { good, "--midi", "0.1,soon" }, 2, "--midi: 'soon' is not a time in seconds" },
        { { good, "--midi", "0.1, 0.2,, soon" }, 2, "--midi: 'soon' is not a time in seconds" },
        { { good, "--tail", "0", "--midi", "5" }, 2, "--midi: the note at 5 s lies past the end of the render" },
        { { good, good }, 2, "more than one input file given" },
        { { good, "--input", good }, 2, "more than one input file given" },
        { { "--duration", "3600", "--tail", "1" }, 1, "the render would be 172848000 samples long; at most 172800000" },
        { { good, "--output" }, 2, "--output needs a file name" },
        { { file ("missing.wav").getFullPathName() }, 1, "missing.wav: no such file" },
        { { file ("text.wav").getFullPathName() }, 1, "text.wav: it is not a WAV file this tool can read" },
        { { file ("three.wav").getFullPathName() }, 1, "three.wav: it has 3 channels" },
        { { file ("nan.wav").getFullPathName() }, 1, "nan.wav: it holds a sample that is not a finite number (channel 2" },
        { { file ("cut.wav").getFullPathName() }, 1, "cut.wav: it is cut short" },
        { { file ("nearly.wav").getFullPathName() }, 1, "nearly.wav: it is cut short" },
        { { file ("liar.wav").getFullPathName() }, 1, "liar.wav: it is cut short" },
        { { file ("empty.wav").getFullPathName() }, 1, "empty.wav: it is empty" },
        { { "/dev/zero" }, 1, "/dev/zero: it is not a regular file (a device, pipe or socket)" },
        { { "/dev/urandom" }, 1, "/dev/urandom: it is not a regular file" },
        { { good, "--sidechain", "/dev/zero" }, 1, "/dev/zero: it is not a regular file" },
        { { file ("wide.wav").getFullPathName() }, 1, "wide.wav: it has 65535 channels; mono and stereo files are taken" },
        { { file ("seven.wav").getFullPathName() }, 1, "seven.wav: it holds 7-bit PCM samples; 8-, 16-, 24- and 32-bit PCM" },
        { { file ("alaw.wav").getFullPathName() }, 1, "alaw.wav: its samples are neither PCM nor float (WAV format 6)" },
        { { file ("cut64.wav").getFullPathName() }, 1, "cut64.wav: it is cut short" },
        { { file ("slow.wav").getFullPathName() }, 1, "slow.wav: its sample rate 7999 Hz is outside the 8000 to 384000 Hz" },
        { { file ("fast.wav").getFullPathName() }, 1, "fast.wav: its sample rate 384001 Hz is outside the 8000 to 384000 Hz" },
        { { good, "--sidechain", file ("text.wav").getFullPathName() }, 1, "text.wav: it is not a WAV file" },
        { { good, "--module", file ("nowhere/Pulsotrope.vst3").getFullPathName() }, 1, "cannot load the module" },
        { { good, "--module", good }, 1, "not a plug-in module format this host knows" },
        { { good, "--png", folderOutput.getFullPathName() }, 1, "folder.png: it is a folder" },
        { { good, "--summary", pipeOutput.getFullPathName() }, 1, "pipe.txt: it is not a regular file" },
        { { good, "--trace", good + "/trace.csv" }, 1, "good.wav is not a folder" },
        { { good, "--png", file ("missing/out.png").getFullPathName() }, 1,
          "out.png: the folder " + file ("missing").getFullPathName() + " does not exist" },
        { { good, "--png", "/proc/out.png" }, 1, "/proc/out.png: the folder /proc cannot hold files" },
        { { good, "--summary", "/proc/self/status" }, 1, "cannot write /proc/self/status" },
    };

    for (const auto& c : cases)
    {
        // Each case goes through render(), which appends --output out.wav, so a run that got past
        // the check would write there.
        const auto run = render (c.arguments);
        const auto what = c.arguments.joinIntoString (" ");

        EXPECT_EQ (run.exitCode, c.exitCode) << what << "\n" << run.output;
        // Every message carries the tool's name as its prefix.
        EXPECT_TRUE (run.output.contains ("pulsotrope-render: ")) << what << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << what << "\n" << run.output;
        // A refused run leaves no output, not even part of one.
        EXPECT_FALSE (file ("out.wav").exists()) << what;
        EXPECT_FALSE (file ("out.png").exists()) << what;
        EXPECT_FALSE (file ("out.txt").exists()) << what;
    }

    // The refused outputs are still a folder and a named pipe after all the cases.
    EXPECT_TRUE (folderOutput.isDirectory());
    EXPECT_FALSE (file ("missing").exists()) << "the render makes no folders";
    // stat and S_ISFIFO confirm the pipe was neither replaced nor turned into a regular file.
    struct stat pipeInfo {};
    EXPECT_TRUE (::stat (pipeOutput.getFullPathName().toRawUTF8(), &pipeInfo) == 0 && S_ISFIFO (pipeInfo.st_mode));

    // Nor for the WAV itself.
    const auto nowhere = file ("nowhere");
    // -o is the short form of --output; the WAV's own folder must exist too.
    const auto intoMissingFolder = runTool (renderTool, { good, "-o", nowhere.getChildFile ("out.wav").getFullPathName() });
    EXPECT_EQ (intoMissingFolder.exitCode, 1);
    EXPECT_TRUE (intoMissingFolder.output.contains ("the folder " + nowhere.getFullPathName() + " does not exist"))
        << intoMissingFolder.output;
    EXPECT_FALSE (nowhere.exists());

    // An output over an input is refused before anything is read or written.
    const auto overwrite = runTool (renderTool, { good, "--output", good });
    EXPECT_EQ (overwrite.exitCode, 2);
    EXPECT_TRUE (overwrite.output.contains ("would overwrite an input")) << overwrite.output;
}

TEST_F (RenderToolTest, Reads64BitFloatWavFilesAsTheir32BitCopies)
{
    // Float samples, which 64 bits hold exactly.
    const juce::AudioBuffer<float> stereo = clicksAndTone (4800, 48000.0, 1200);
    // The mono case reuses the stereo buffer's right channel, the sine.
    juce::AudioBuffer<float> monoSamples (1, 4800);
    monoSamples.copyFrom (0, 0, stereo, 1, 0, 4800);
    const auto& mono = monoSamples;

    for (const auto* audio : { &stereo, &mono })
    {
        const auto channels = audio->getNumChannels();
        writeWav (file ("in32.wav"), *audio, 48000.0, 32);
        // Format tag 3 with 64 bits is a 64-bit float WAV holding the same values as in32.wav.
        writeRawWav (file ("in64.wav"), 3, channels, 48000, 64, doubleSamples (*audio));

        // Each input is rendered to its own output, with a 0.1 s tail.
        const auto run32 = runTool (renderTool, { file ("in32.wav").getFullPathName(), "--tail", "0.1", "-o", file ("out32.wav").getFullPathName() });
        const auto run64 = runTool (renderTool, { file ("in64.wav").getFullPathName(), "--tail", "0.1", "-o", file ("out64.wav").getFullPathName() });
        ASSERT_EQ (run32.exitCode, 0) << run32.output;
        ASSERT_EQ (run64.exitCode, 0) << run64.output;

        const auto from32 = readWav (file ("out32.wav"));
        const auto from64 = readWav (file ("out64.wav"));
        ASSERT_TRUE (from32.has_value() && from64.has_value());
        // Channel 0 must carry signal, so the exact match below compares sound, not silence.
        EXPECT_GT (from64->audio.getMagnitude (0, 0, from64->audio.getNumSamples()), 0.1f);
        // Exact equality: the 64-bit file must be read as the very floats of its 32-bit copy.
        EXPECT_EQ (largestDifference (from64->audio, from32->audio), 0.0f) << channels << " channels";
        // The summary for out64.wav is read from out64.txt, named after the output; its input line
        // reports the rate, the 64-bit size and the channel layout.
        EXPECT_TRUE (readSummary (file ("out64.txt"))["input"].contains ("(48000 Hz, 64-bit, " + juce::String (channels == 1 ? "mono" : "stereo")))
            << readSummary (file ("out64.txt"))["input"];
    }
}

TEST_F (RenderToolTest, RunsAtTheInputsRateWithinTheRangeAndResamplesOthersOnRequest)
{
    struct Case
    {
        double fileRate;
        const char* sampleRateOption;   // nullptr: none
        double renderRate;
    };

    // 8000 and 384000 Hz lie on the bounds and are rendered at their own rate; 7999 Hz is outside
    // and is taken only when --sample-rate 8000 resamples it.
    const Case cases[] = { { 8000.0, nullptr, 8000.0 }, { 384000.0, nullptr, 384000.0 }, { 7999.0, "8000", 8000.0 } };

    for (const auto& c : cases)
    {
        // 0.1 s of input at the file's rate, so 799 samples for 7999 Hz.
        writeWav (file ("in.wav"), clicksAndTone ((int) c.fileRate / 10, c.fileRate, 400), c.fileRate, 16);
        juce::StringArray arguments { file ("in.wav").getFullPathName(), "--tail", "0" };

        if (c.sampleRateOption != nullptr)
            arguments.addArray ({ "--sample-rate", c.sampleRateOption });

        const auto run = render (arguments);
        ASSERT_EQ (run.exitCode, 0) << c.fileRate << "\n" << run.output;

        const auto wav = readWav (file ("out.wav"));
        ASSERT_TRUE (wav.has_value());
        EXPECT_EQ (wav->sampleRate, c.renderRate);
        // The output is 0.1 s at the render rate, so 7999 Hz resampled to 8000 gives round(800) =
        // 800 samples, not 799.
        EXPECT_EQ (wav->audio.getNumSamples(), juce::roundToInt (c.renderRate / 10));
    }
}

TEST_F (RenderToolTest, HelpDocumentsEveryOption)
{
    const auto run = runTool (renderTool, { "--help" });
    EXPECT_EQ (run.exitCode, 0);

    // Each option, including the ID=VALUE form for parameters, must appear in the help text.
    for (const auto* option : { "--input", "--duration", "--tail", "--sidechain", "--midi", "--onset-source", "ID=VALUE",
                                "--sample-rate", "--block-size", "--module", "--output", "--png", "--summary",
                                "--trace", "--image-size", "--help" })
        EXPECT_TRUE (run.output.contains (option)) << option;

    // The help shows the built VST3 bundle's path.
    EXPECT_TRUE (run.output.contains (pulsotrope::testing::builtVst3Bundle().getFullPathName()));
}

TEST_F (RenderToolTest, WithoutAWorkingTraceToolTheRenderStillCompletesWithoutMarks)
{
    writeWav (file ("in.wav"), clicksAndTone (4800, 48000.0, 1200), 48000.0, 32);
    // A copied render tool, so the trace tool beside it can be removed or replaced.
    const auto tool = copiedRenderTool();
    const auto module = pulsotrope::testing::builtVst3Bundle().getFullPathName();

    struct Case
    {
        const char* script;   // nullptr: no trace tool at all
        juce::String problem;
    };

    // No trace tool, one that exits 3 after writing to stderr, and one that exits 0 but writes no
    // trace; the stderr text is passed into the summary's message.
    const Case cases[] = {
        { nullptr, "the trace tool is not at " + tool.getSiblingFile ("pulsotrope-trace").getFullPathName() },
        { "#!/bin/sh\necho 'processor exploded' >&2\nexit 3\n", "the trace tool failed (exit status 3): processor exploded" },
        { "#!/bin/sh\nexit 0\n", "the trace is unreadable" },
    };

    for (const auto& c : cases)
    {
        // The sibling is deleted first, so the script of one case never stays for the next.
        const auto fake = tool.getSiblingFile ("pulsotrope-trace");
        fake.deleteFile();

        if (c.script != nullptr)
        {
            fake.replaceWithText (c.script, false, false, "\n");
            fake.setExecutePermission (true);
        }

        // The built VST3 module is named with --module for the copied tool.
        const auto run = render ({ file ("in.wav").getFullPathName(), "--module", module }, tool);
        // A missing or failing trace tool does not fail the render.
        ASSERT_EQ (run.exitCode, 0) << run.output;

        auto summary = readSummary (file ("out.txt"));
        // The summary states why there are no marks, and the onset and delay lines read "unknown
        // (no trace)".
        EXPECT_TRUE (summary["trace"].startsWith ("no onset/delay marks: " + c.problem)) << summary["trace"];
        EXPECT_EQ (summary["onsets A"], "unknown (no trace)");
        EXPECT_EQ (summary["delay B"], "unknown (no trace)");
        EXPECT_TRUE (readWav (file ("out.wav")).has_value());
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file ("out.png")).isValid());
    }
}

TEST_F (RenderToolTest, SummaryAndPictureShowWhatTheTraceReports)
{
    // Four blocks of 256: channel A sees onsets in blocks 1 and 3, B in block 2; A's delay
    // is published from block 1 on, B's never.
    writeWav (file ("in.wav"), silence (2, 1024), 48000.0, 32);
    const auto tool = copiedRenderTool();
    // Rows in block order; in each, the fourth value (0, 100, 250, 180) gives delay A, so the
    // summary reports 100.0 to 250.0 ms with block 0's 0 left out. The sixth value runs 0, 1, 1,
    // 2, rising at blocks 1 and 3, and the seventh 0, 0, 1, 1, rising at block 2; their last
    // values are the totals 2 and 1.
    fakeTraceTool (tool, pulsotrope::trace::traceCsvHeader() + "\n"
                         "0,0,256,0,0,0,0,0,0,0,0,0,0,0,0\n"
                         "1,256,256,100,0,1,0,0,0,0,0,0,0,0,0\n"
                         "2,512,256,250,0,1,1,0,0,0,0,0,0,0,0\n"
                         "3,768,256,180,0,2,1,0,0,0,0,0,0,0,0\n");

    // --tail 0 keeps the render at 1024 samples, the four blocks the fixture describes.
    const auto run = render ({ file ("in.wav").getFullPathName(), "--tail", "0", "--image-size", "800x600",
                               "--module", pulsotrope::testing::builtVst3Bundle().getFullPathName() }, tool);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto summary = readSummary (file ("out.txt"));
    EXPECT_EQ (summary["onsets A"], "2 blocks with an onset");
    EXPECT_EQ (summary["onsets B"], "1 block with an onset");
    EXPECT_EQ (summary["delay A"], "100.0 to 250.0 ms");
    // A delay of 0 in every block counts as none published.
    EXPECT_EQ (summary["delay B"], "none published (0 ms in every block)");

    // Channel A's orange marks its onsets over the left input and draws its delay; B's cyan
    // marks its onset over the right input. Each colour's legend square covers 10 rows.
    const auto picture = juce::ImageFileFormat::loadFrom (file ("out.png"));
    ASSERT_TRUE (picture.isValid());
    // Each predicate accepts a range of shades of one hue, not one exact colour.
    const auto orange = [] (juce::Colour c) { return c.getRed() > 128 && c.getRed() > c.getGreen() && c.getRed() > c.getBlue() + 60; };
    const auto cyan = [] (juce::Colour c) { return c.getRed() < 80 && c.getGreen() > 150 && c.getBlue() > 170; };
    // More than 40 rows need more than the 10-row legend square, so the marks themselves must be
    // drawn.
    EXPECT_GT (rowsWith (picture, orange), 40);
    EXPECT_GT (rowsWith (picture, cyan), 40);
}

TEST (TraceTool, WritesOneRowOfPublishedValuesPerBlock)
{
    const auto folder = makeTemporaryFolder ("trace-tool-test-");
    ASSERT_TRUE (folder.isDirectory());

    // 1050 samples in blocks of 100 give 11 blocks, the last starting at 1000 with 50 samples;
    // left clicks at 0, 300, 600 and 900, right is constant 0.25.
    std::vector<float> left (1050), right (1050);

    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = i % 300 == 0 ? 1.0f : 0.0f;
        right[i] = 0.25f;
    }

    pulsotrope::trace::TraceRequest request;
    request.sampleRate = 44100.0;
    request.blockSize = 100;
    request.mainInput = { folder.getChildFile ("l.f32"), folder.getChildFile ("r.f32") };
    request.output = { folder.getChildFile ("ol.f32"), folder.getChildFile ("or.f32") };
    request.csvFile = folder.getChildFile ("trace.csv");
    // Note positions are in samples, both inside the 1050.
    request.notePositions = { 10, 500 };
    // bypass at 1.0 makes the processor hand the input back, which the output check below relies
    // on.
    request.normalisedParameters = { { "onsetSource", 1.0f }, { "bypass", 1.0f } };
    // The inputs are raw float sample files, the form the trace tool reads.
    ASSERT_TRUE (pulsotrope::trace::writeRawSamples (request.mainInput[0], left.data(), (int) left.size()));
    ASSERT_TRUE (pulsotrope::trace::writeRawSamples (request.mainInput[1], right.data(), (int) right.size()));

    // toArguments turns the request into the tool's command line.
    const auto run = runTool (traceTool, request.toArguments());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::String error;
    const auto rows = pulsotrope::trace::parseTraceCsv (request.csvFile.loadFileAsString().toStdString(), error);
    ASSERT_TRUE (rows.has_value()) << error;
    ASSERT_EQ (rows->size(), 11u);
    EXPECT_EQ (rows->back().start, 1000);
    EXPECT_EQ (rows->back().length, 50);

    // Bypassed, the processor hands the input back.
    const auto output = pulsotrope::trace::readRawSamples (request.output[0], error);
    ASSERT_TRUE (output.has_value()) << error;
    EXPECT_EQ (*output, left);

    // Unknown identifiers and malformed requests are refused.
    request.normalisedParameters = { { "feedbakA", 0.5f } };
    const auto unknown = runTool (traceTool, request.toArguments());
    EXPECT_EQ (unknown.exitCode, 2);
    EXPECT_TRUE (unknown.output.contains ("unknown parameter 'feedbakA'")) << unknown.output;

    // --main is given one path where it needs two.
    const auto malformed = runTool (traceTool, { "--main", request.mainInput[0].getFullPathName() });
    EXPECT_EQ (malformed.exitCode, 2);
    EXPECT_TRUE (malformed.output.contains ("--main needs 2 values")) << malformed.output;

    folder.deleteRecursively();
}

TEST (TraceTool, ListsEveryParameterByIdentifier)
{
    // The tool prints one line per parameter, its identifier first.
    const auto run = runTool (traceTool, { "--list-parameters" });
    ASSERT_EQ (run.exitCode, 0);

    // trimEnd removes the trailing line break, so no empty line is counted.
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), pulsotrope::testing::expectedParameterCount);

    // Lines must come in the layout's order, each identifier ending at the first space.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].upToFirstOccurrenceOf (" ", false, false), pulsotrope::testing::expectedLayout[i].id);
}
