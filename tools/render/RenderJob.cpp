/*
 * Runs one offline render as a single Job object. run() chains the steps so that each has what the
 * earlier ones set, and the first step that fails stops the rest. Output paths are checked first.
 * The input and sidechain are then read, resampled and fitted into `report`, and note times become
 * sample positions. Next the module is loaded with its bus layout, and parameter values are
 * resolved against it. render() prepares the module, applies those values and plays the audio in
 * blocks, and a TraceRun is given the same audio, notes and values. writeOutputs() saves the
 * files, and `report` carries everything from step to step and into the summary.
 */
#include "tools/render/RenderJob.h"

#include "tools/hosting/BlockPlayback.h"
#include "tools/hosting/HostedParameters.h"
#include "tools/hosting/ModuleHost.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/OutputFiles.h"
#include "tools/render/RenderPicture.h"
#include "tools/render/RenderProgress.h"
#include "tools/render/RenderSummary.h"
#include "tools/render/TestPiece.h"
#include "tools/render/TraceRun.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace pulsotrope::render
{
namespace
{
// The rate of the built-in test piece, unless --sample-rate names another; also the rate
// sampleRate holds before prepareInput sets it.
constexpr double pieceSampleRate = 48000.0;

// One hour at 48 kHz, or as many samples at another rate: what fits comfortably in memory
// together with the copies a render keeps.
constexpr juce::int64 maxRenderSamples = (juce::int64) (maxSeconds * 48000.0);

// Only one or two channels reach here, since readWavFile refuses more, so anything but 1 is
// stereo.
juce::String channelsName (int channels)
{
    return channels == 1 ? "mono" : "stereo";
}

/** Fits audio to a length: cut, or padded with silence. */
void fitLength (juce::AudioBuffer<float>& audio, int length)
{
    const auto previous = audio.getNumSamples();
    // Keeping the existing samples cuts the end on a shorter length. On a longer one the new
    // samples are cleared: for 100 samples fitted to 150, the clear covers samples 100 to 149.
    audio.setSize (audio.getNumChannels(), length, true, true);

    if (length > previous)
        audio.clear (previous, length - previous);
}

// Lives for one render. Its members are filled in the order run() calls the steps, so a step may
// rely only on what the steps before it have set.
class Job
{
public:
    explicit Job (const RenderOptions& optionsIn) : options (optionsIn) {}

    int run()
    {
        // The && chain stops at the first step that returns false. That step has already printed
        // its message and set exitCode through fail().
        if (! (checkOutputs() && prepareInput() && prepareSidechain() && prepareNotes() && loadPlugin()
               && applyParameters() && render() && writeOutputs()))
            return exitCode;

        // The summary is printed only after writeOutputs has written all the files, so it names
        // each file that was kept.
        std::cout << makeSummary (report);

        // The files show what the module did, but a render with broken samples has failed.
        if (report.nonFiniteOutputSamples > 0)
        {
            fail ("the module produced " + juce::String (report.nonFiniteOutputSamples) + " samples that are not finite numbers");
            return exitCode;
        }

        return exitDone;
    }

private:
    // Returns false so that a step can end with `return fail (...)`. The last message given
    // decides the exit status: exitFailed by default, exitBadUsage for option errors.
    bool fail (const juce::String& message, int code = exitFailed)
    {
        std::cerr << "pulsotrope-render: " << message << "\n";
        exitCode = code;
        return false;
    }

    /** Every output is checked before anything is read or rendered, so that a render that
        could not be kept fails at once, not after an hour of work. */
    bool checkOutputs()
    {
        // An empty File is an output not asked for; only the trace file can be empty here, because
        // parseRenderOptions fills in the other three.
        for (const auto* output : { &options.wavFile, &options.pngFile, &options.summaryFile, &options.traceFile })
            if (*output != juce::File())
                if (const auto problem = outputProblem (*output); problem.isNotEmpty())
                    return fail (problem);

        return true;
    }

    /** Fails unless `inputSamples` and the tail fit in one render; checked before the input
        is made or resampled to that length, which could take more memory than the machine has. */
    bool renderFits (juce::int64 inputSamples)
    {
        // The tail counts in the limit because it is added to the input before the render. For
        // example, a 2 s tail at 48 kHz adds 96000 samples.
        const auto total = inputSamples + (juce::int64) std::lround (options.tailSeconds * sampleRate);

        if (total <= maxRenderSamples)
            return true;

        return fail ("the render would be " + juce::String (total) + " samples long; at most "
                     + juce::String (maxRenderSamples) + " (one hour at 48 kHz) are taken");
    }

    /** How long --duration makes an input of `available` samples. */
    juce::int64 playedLength (juce::int64 available) const
    {
        // Cuts only when --duration is shorter than what is there, so a longer duration leaves the
        // input whole. A very short duration rounds up to at least one sample: 0.00001 s at 8000
        // Hz gives 0.08, which rounds to 0 and becomes 1.
        if (options.durationSeconds && *options.durationSeconds * sampleRate < (double) available)
            return juce::jmax ((juce::int64) 1, (juce::int64) std::llround (*options.durationSeconds * sampleRate));

        return available;
    }

    bool prepareInput()
    {
        juce::AudioBuffer<float> input;

        // Without an input file the test piece is made at the render rate, and its length is
        // checked before it is built.
        if (options.input == juce::File())
        {
            sampleRate = options.sampleRate.value_or (pieceSampleRate);
            const auto seconds = options.durationSeconds.value_or (testPieceSeconds);

            if (! renderFits (juce::jmax ((juce::int64) 1, (juce::int64) std::llround (seconds * sampleRate))))
                return false;

            input = makeTestPiece (sampleRate, seconds);
            report.inputDescription = "built-in test piece (" + juce::String (seconds, 2) + " s)";
        }
        else
        {
            // The file comes back with two channels, so render() can copy channels 0 and 1 of the
            // input whatever the file held.
            auto file = readWavFile (options.input, maxSeconds);

            if (! file)
                return fail (file.error);

            // The plug-in runs at the input's own rate only where --sample-rate would take it.
            if (! options.sampleRate && (file.sampleRate < minSampleRate || file.sampleRate > maxSampleRate))
                return fail ("cannot use " + options.input.getFullPathName() + ": its sample rate "
                             + juce::String (file.sampleRate, 0) + " Hz is outside the " + juce::String (minSampleRate)
                             + " to " + juce::String (maxSampleRate) + " Hz the render runs at; --sample-rate resamples it");

            // The range check above applies only when the file's own rate is used; a rate given
            // with --sample-rate was range-checked by the parser.
            sampleRate = options.sampleRate.value_or (file.sampleRate);

            // The length after resampling and --duration is worked out from the counts alone, so
            // an input too long for one render fails before resample() builds it.
            if (! renderFits (playedLength (resampledLength (file.audio.getNumSamples(), file.sampleRate, sampleRate))))
                return false;

            report.inputDescription = options.input.getFullPathName() + " (" + juce::String (file.sampleRate, 0) + " Hz, "
                                    + juce::String (file.fileBits) + "-bit, " + channelsName (file.fileChannels) + ", "
                                    + juce::String (file.audio.getNumSamples() / file.sampleRate, 2) + " s)";
            // The description above keeps the file's own rate, size and length; later steps only
            // append to it.
            input = std::move (file.audio);

            // The exact comparison resamples whenever the rates differ at all, so matching rates
            // leave the samples untouched.
            if (sampleRate != file.sampleRate)
            {
                input = resample (input, file.sampleRate, sampleRate);
                report.inputDescription << ", resampled to " << juce::String (sampleRate, 0) << " Hz";
            }

            // Cutting after resampling counts --duration in seconds at the render rate. The note
            // is appended only when something was actually cut.
            if (const auto played = (int) playedLength (input.getNumSamples()); played < input.getNumSamples())
            {
                fitLength (input, played);
                report.inputDescription << ", first " << juce::String (*options.durationSeconds, 2) << " s";
            }
        }

        // report.inputSamples keeps the length without the tail, while the buffer stored in
        // report.input gets the tail added as silence.
        const auto tail = (int) std::lround (options.tailSeconds * sampleRate);

        report.sampleRate = sampleRate;
        report.blockSize = options.blockSize;
        report.inputSamples = input.getNumSamples();
        fitLength (input, input.getNumSamples() + tail);
        report.input = std::move (input);
        return true;
    }

    bool prepareSidechain()
    {
        // Runs after prepareInput, which sets sampleRate and report.input; the sidechain is fitted
        // to that render length.
        if (options.sidechain == juce::File())
            return true;

        auto file = readWavFile (options.sidechain, maxSeconds);

        if (! file)
            return fail (file.error);

        report.sidechainDescription = options.sidechain.getFullPathName() + " (" + juce::String (file.sampleRate, 0)
                                    + " Hz, " + channelsName (file.fileChannels) + ", "
                                    + juce::String (file.audio.getNumSamples() / file.sampleRate, 2) + " s)";
        auto sidechain = std::move (file.audio);

        // The sidechain is brought to the render rate, whatever its own rate is. The input's rate
        // range does not apply to it.
        if (sampleRate != file.sampleRate)
        {
            sidechain = resample (sidechain, file.sampleRate, sampleRate);
            report.sidechainDescription << ", resampled to " << juce::String (sampleRate, 0) << " Hz";
        }

        // The note says whether the sidechain was cut or padded, and it is added only when the
        // lengths differ; fitLength then makes them equal.
        if (sidechain.getNumSamples() != report.numSamples())
            report.sidechainDescription << (sidechain.getNumSamples() > report.numSamples() ? ", cut" : ", padded with silence")
                                        << " to " << juce::String (report.seconds(), 2) << " s";

        fitLength (sidechain, report.numSamples());
        report.sidechain = std::move (sidechain);
        return true;
    }

    bool prepareNotes()
    {
        for (auto seconds : options.midiSeconds)
        {
            // Rounds to the nearest sample: 0.5 s at 48 kHz is position 24000. The parser sorted
            // the times, so the positions come out in order.
            const auto position = (juce::int64) std::lround (seconds * sampleRate);

            // A note may fall in the tail but not at or past the last sample. This counts as a
            // usage error, not a failed render.
            if (position >= report.numSamples())
                return fail ("--midi: the note at " + juce::String (seconds) + " s lies past the end of the render ("
                             + juce::String (report.seconds(), 3) + " s)", exitBadUsage);

            report.notePositions.add ((int) position);
        }

        return true;
    }

    bool loadPlugin()
    {
        auto module = options.module;

        if (module == juce::File())
        {
            // Takes the first candidate that exists, in the order defaultModules gives. The error
            // lists every path that was tried.
            const auto candidates = defaultModules();

            for (const auto& candidate : candidates)
                if (candidate.exists())
                {
                    module = candidate;
                    break;
                }

            if (module == juce::File())
            {
                juce::StringArray paths;

                for (const auto& candidate : candidates)
                    paths.add (candidate.getFullPathName());

                return fail ("no Pulsotrope module found at " + paths.joinIntoString (" or ")
                             + "; build it or name one with --module PATH");
            }
        }

        // Loaded at the render's rate and block size. `loaded` holds the module instance for the
        // rest of the job.
        loaded = hosting::loadModule (module, sampleRate, options.blockSize);

        if (! loaded)
            return fail ("cannot load the module " + module.getFullPathName() + ": "
                         + (loaded.error.isNotEmpty() ? loaded.error : juce::String ("the host could not create it")));

        const auto& description = loaded.description;
        report.moduleDescription = description.name + " " + description.version + " (" + description.pluginFormatName
                                 + ") at " + module.getFullPathName();

        // The layout is changed only when prepareSidechain kept a sidechain, so a render without
        // one leaves the module's default buses.
        if (report.sidechain.getNumChannels() > 0)
        {
            auto layout = loaded.instance->getBusesLayout();

            if (layout.inputBuses.size() < 2)
                return fail ("the module has no sidechain bus for --sidechain");

            // Bus 1 is the sidechain input. The check below wants four input channels in all, two
            // main and two sidechain, or the layout is refused.
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();

            if (! loaded.instance->setBusesLayout (layout) || loaded.instance->getTotalNumInputChannels() != 4)
                return fail ("the module does not take a stereo sidechain");
        }

        return true;
    }

    bool applyParameters()
    {
        // The ID=VALUE settings are copied so that a chosen onsetSource can be appended without
        // changing the options.
        auto settings = options.parameters;
        juce::String sourceReason = "the module's own setting";

        // The parser refuses --onset-source together with onsetSource=, so the appended setting
        // never duplicates one. Otherwise --midi picks MIDI before --sidechain picks SC, and with
        // neither the module keeps its own value.
        if (options.onsetSource.isNotEmpty())
        {
            settings.emplace_back ("onsetSource", options.onsetSource);
            sourceReason = "--onset-source";
        }
        else if (std::none_of (settings.begin(), settings.end(), [] (const auto& s) { return s.first == "onsetSource"; }))
        {
            if (! options.midiSeconds.empty())
            {
                settings.emplace_back ("onsetSource", "MIDI");
                sourceReason = "because --midi was given";
            }
            else if (options.sidechain != juce::File())
            {
                settings.emplace_back ("onsetSource", "SC");
                sourceReason = "because --sidechain was given";
            }
        }
        else
        {
            // onsetSource was given as ID=VALUE, which is already in `settings`.
            sourceReason = "onsetSource on the command line";
        }

        // Every value is checked before the render starts; they are set once the module is prepared.
        for (const auto& [identifier, typed] : settings)
        {
            // Every identifier and value is checked against the loaded module now, and the first
            // bad one stops the render as a usage error. Values are only stored here;
            // setParameters applies them after prepareToPlay.
            auto* parameter = hosting::findParameter (*loaded.instance, identifier);

            if (parameter == nullptr)
                return fail ("unknown parameter '" + identifier + "' (the module has no parameter with this identifier;"
                             " 'pulsotrope-trace --list-parameters' lists them)", exitBadUsage);

            const auto value = hosting::normalisedValueFor (*parameter, typed);

            if (! value)
                return fail ("bad value for " + identifier + ": " + value.error, exitBadUsage);

            checkedParameters.push_back ({ parameter, { identifier, typed, value.shownAs, value.normalised } });
        }

        onsetSourceReason = sourceReason;
        return true;
    }

    /** Sets the checked parameters on the prepared module; like automation, they reach
        its processor with the first block. The trace tool sets them at the same point. */
    void setParameters()
    {
        // After setValue the value is read back, so the report shows what the parameter holds, in
        // case it differs from the value asked for. The text is made from that read-back value.
        for (auto& [parameter, setting] : checkedParameters)
        {
            parameter->setValue (setting.normalised);
            setting.normalised = parameter->getValue();
            setting.shownAs = parameter->getText (setting.normalised, 64).trim();
            report.parameters.push_back (setting);
        }

        // The onset source is read from the module after the settings are applied, so it also
        // covers the module's own default. The render counts as driven by the sidechain only when
        // the parameter's text reads exactly "SC".
        if (auto* source = hosting::findParameter (*loaded.instance, "onsetSource"))
        {
            const auto shown = source->getText (source->getValue(), 64).trim();
            report.onsetSource = shown + " (" + onsetSourceReason + ")";
            report.onsetsFromSidechain = shown == "SC";
        }
        else
        {
            report.onsetSource = "unknown (the module has no onsetSource parameter)";
        }
    }

    bool render()
    {
        auto& plugin = *loaded.instance;
        const auto hasSidechain = report.sidechain.getNumChannels() > 0;
        const auto numSamples = report.numSamples();

        // Channels 0 and 1 carry the input and channels 2 and 3 the sidechain, matching the
        // four-channel layout loadPlugin set. The buffer is processed in place.
        juce::AudioBuffer<float> audio (hasSidechain ? 4 : 2, numSamples);
        audio.copyFrom (0, 0, report.input, 0, 0, numSamples);
        audio.copyFrom (1, 0, report.input, 1, 0, numSamples);

        if (hasSidechain)
        {
            audio.copyFrom (2, 0, report.sidechain, 0, 0, numSamples);
            audio.copyFrom (3, 0, report.sidechain, 1, 0, numSamples);
        }

        // Offline, as a host renders a project.
        plugin.setNonRealtime (true);
        // setParameters must follow prepareToPlay; the values then reach the processor with the
        // first block.
        plugin.prepareToPlay (sampleRate, options.blockSize);
        setParameters();

        std::vector<std::pair<juce::String, float>> normalised;

        for (const auto& setting : report.parameters)
            normalised.emplace_back (setting.identifier, setting.normalised);

        // The trace run gets the same input, sidechain, note positions, block size and read-back
        // parameter values as the module.
        traceRun = std::make_unique<TraceRun> (TraceRun::defaultTraceTool(), sampleRate, options.blockSize, report.input,
                                               hasSidechain ? &report.sidechain : nullptr, report.notePositions, normalised);

        const auto midi = trace::makeNoteEvents (report.notePositions, sampleRate);

        RenderProgress progress (numSamples, sampleRate);
        const auto started = juce::Time::getMillisecondCounterHiRes();

        // The callback gets each block's start and length, so progress counts the samples done to
        // the end of that block.
        hosting::playInBlocks (plugin, audio, midi, options.blockSize, [&progress] (int, int start, int length)
        {
            progress.update (start + length);
        });

        report.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        progress.finish();
        plugin.releaseResources();

        // Only the two main channels are kept as output; the sidechain channels of the played
        // buffer are dropped.
        report.output.setSize (2, numSamples);
        report.output.copyFrom (0, 0, audio, 0, 0, numSamples);
        report.output.copyFrom (1, 0, audio, 1, 0, numSamples);

        // Every NaN or infinity in either output channel is counted; run() fails the render
        // afterwards if the count is above zero.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (report.output.getSample (ch, i)))
                    ++report.nonFiniteOutputSamples;

        // Allows the trace 60 s plus 10 s per rendered second, up to one hour: a 14 s render gives
        // 60000 + 140000 = 200000 ms.
        const auto timeoutMs = (int) juce::jmin (3600.0e3, 60.0e3 + 10.0e3 * report.seconds());
        report.trace = traceRun->finish (report.output, hosting::numBlocksFor (numSamples, options.blockSize), timeoutMs);
        return true;
    }

    bool writeOutputs()
    {
        // The paths go into the report before writing, so the picture and summary can name them.
        // The trace path is added only once that file is written.
        report.wavFile = options.wavFile;
        report.pngFile = options.pngFile;
        report.summaryFile = options.summaryFile;

        if (const auto error = writeFloatWav (options.wavFile, report.output, sampleRate); error.isNotEmpty())
            return fail (error);

        if (const auto error = writePng (options.pngFile, drawRenderPicture (report, options.imageWidth, options.imageHeight));
            error.isNotEmpty())
            return fail (error);

        if (options.traceFile != juce::File())
        {
            juce::MemoryBlock csv;

            // A missing or unusable trace is only a warning, and the render goes on. A trace that
            // exists but cannot be read or copied fails it.
            if (! report.trace.usable())
                std::cerr << "pulsotrope-render: no trace to keep in " << options.traceFile.getFullPathName() << "\n";
            else if (! traceRun->csvFile().loadFileAsData (csv))
                return fail ("cannot read the trace " + traceRun->csvFile().getFullPathName());
            else if (const auto error = writeWholeFile (options.traceFile, csv); error.isNotEmpty())
                return fail (error);
            else
                report.traceFile = options.traceFile;
        }

        // The summary is made after every other file is written, so it records whether the trace
        // was kept.
        const auto summary = makeSummary (report).toStdString();

        if (const auto error = writeWholeFile (options.summaryFile, juce::MemoryBlock (summary.data(), summary.size()));
            error.isNotEmpty())
            return fail (error);

        return true;
    }

    // A reference, so the options passed to runRender must outlive the Job; runRender keeps them
    // for its whole call.
    const RenderOptions& options;
    double sampleRate = pieceSampleRate;
    RenderReport report;
    hosting::LoadedPlugin loaded;
    std::vector<std::pair<juce::AudioProcessorParameter*, ParameterSetting>> checkedParameters;
    juce::String onsetSourceReason;
    std::unique_ptr<TraceRun> traceRun;
    // Starts as exitFailed; each call to fail() sets it again.
    int exitCode = exitFailed;
};
} // namespace

juce::Array<juce::File> defaultModules()
{
    return { juce::File (PULSOTROPE_BUILT_VST3_BUNDLE),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Pulsotrope.vst3") };
}

// The Job is a temporary that runs once; nothing of it lasts past the call.
int runRender (const RenderOptions& options)
{
    return Job (options).run();
}
} // namespace pulsotrope::render
