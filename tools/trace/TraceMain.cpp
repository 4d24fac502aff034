// pulsotrope-trace: runs the plug-in's processor in-process, block by block, on the audio
// the render tool played through the module, and writes the values the processor
// publishes after every block (the delay of each channel, the onset counters, the meters).
// The render tool starts it; `--list-parameters` also serves users looking for identifiers.

#include "processor/PulsotropeProcessor.h"
#include "tools/hosting/BlockPlayback.h"
#include "tools/trace/TraceProtocol.h"

#include <exception>
#include <iostream>
#include <limits>

namespace
{
using pulsotrope::trace::TraceRequest;
using pulsotrope::trace::TraceRow;

// Exit status 2 marks bad arguments, an unknown parameter identifier among them; 1 marks any other
// failure and 0 success.
constexpr int exitFailure = 1, exitBadArguments = 2;

const char* const usage =
    "usage: pulsotrope-trace --main LEFT RIGHT --csv OUT.csv [--sidechain LEFT RIGHT]\n"
    "                        [--sample-rate HZ] [--block-size N] [--notes POS,POS,...]\n"
    "                        [--parameter ID=NORMALISED ...] [--output LEFT RIGHT]\n"
    "       pulsotrope-trace --list-parameters\n"
    "\n"
    "Runs the Pulsotrope processor in-process on raw 32-bit float channel files (this\n"
    "machine's byte order) in blocks of N samples, with the sidechain bus enabled when a\n"
    "sidechain is given, note-ons at the given sample positions and the given normalised\n"
    "parameter values, and writes one CSV row of published values per block. The render\n"
    "tool (pulsotrope-render) runs it for its picture and summary.\n"
    "--list-parameters prints every parameter's identifier, name, range and default.\n";

// Returns the code, so a caller can report and exit in one statement.
int fail (const juce::String& message, int exitCode = exitFailure)
{
    std::cerr << "pulsotrope-trace: " << message << "\n";
    return exitCode;
}

void listParameters()
{
    // A processor is built only to enumerate its parameters.
    PulsotropeProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        juce::String values;

        // Choices are listed by name and booleans as Off and On. Other parameters show their text
        // at normalised 0 and 1, the two ends of their range.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            values = choice->choices.joinIntoString (", ");
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
            values = "Off, On";
        else
            values = parameter->getText (0.0f, 64) + " to " + parameter->getText (1.0f, 64);

        // Parameters without an identifier show '?', and the columns are padded to 22 and 24
        // characters.
        std::cout << (withId != nullptr ? withId->getParameterID() : juce::String ("?")).paddedRight (' ', 22)
                  << parameter->getName (64).paddedRight (' ', 24)
                  << values << " (default " << parameter->getText (parameter->getDefaultValue(), 64) << ")\n";
    }
}

/** Reads the left and right raw files of one bus into `buffer` from channel `first`. */
bool readBus (const std::array<juce::File, 2>& files, juce::AudioBuffer<float>& buffer, int first,
              int expectedLength, juce::String& error)
{
    for (int side = 0; side < 2; ++side)
    {
        const auto samples = pulsotrope::trace::readRawSamples (files[(size_t) side], error);

        if (! samples)
            return false;

        // Both sides must hold exactly the main input's length, so a sidechain that is too short
        // or too long fails rather than being padded or cut.
        if ((int) samples->size() != expectedLength)
        {
            error = files[(size_t) side].getFullPathName() + " holds " + juce::String (samples->size())
                    + " samples, not " + juce::String (expectedLength);
            return false;
        }

        // Left goes to channel `first` and right to `first` + 1.
        buffer.copyFrom (first + side, 0, samples->data(), expectedLength);
    }

    return true;
}

int runTrace (const TraceRequest& request)
{
    juce::String error;
    // The length is the main left file's size in floats, capped at the largest int. A missing file
    // has size 0, which the check below reports.
    const auto length = (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                          request.mainInput[0].getSize() / (juce::int64) sizeof (float));

    if (length == 0)
        return fail ("the main input " + request.mainInput[0].getFullPathName() + " is missing or empty");

    // Channels 0 and 1 hold the main bus, and channels 2 and 3 the sidechain.
    juce::AudioBuffer<float> audio (request.hasSidechain() ? 4 : 2, length);

    if (! readBus (request.mainInput, audio, 0, length, error)
        || (request.hasSidechain() && ! readBus (request.sidechainInput, audio, 2, length, error)))
        return fail (error);

    PulsotropeProcessor processor;

    // The sidechain is the processor's second input bus. It is switched to stereo only when a
    // sidechain is given, and a refusal ends the run.
    if (request.hasSidechain())
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();

        if (! processor.setBusesLayout (layout))
            return fail ("the processor refuses a stereo sidechain");
    }

    std::vector<std::pair<juce::AudioProcessorParameter*, float>> settings;

    // All identifiers are resolved before the CSV is deleted or written, so an unknown one fails
    // with exit status 2.
    for (const auto& [identifier, value] : request.normalisedParameters)
    {
        auto* parameter = processor.apvts.getParameter (identifier);

        if (parameter == nullptr)
            return fail ("unknown parameter '" + identifier + "'", exitBadArguments);

        settings.emplace_back (parameter, value);
    }

    // FileOutputStream writes at the end of an existing file, so an old trace is removed first and
    // not appended to.
    request.csvFile.deleteFile();
    juce::FileOutputStream csv (request.csvFile);

    if (! csv.openedOk())
        return fail ("cannot write " + request.csvFile.getFullPathName());

    csv << pulsotrope::trace::traceCsvHeader() << "\n";

    // Offline, as a host renders a project.
    processor.setNonRealtime (true);
    // The rate and block size are stored and passed to prepareToPlay before any block runs.
    processor.setRateAndBufferSizeDetails (request.sampleRate, request.blockSize);
    processor.prepareToPlay (request.sampleRate, request.blockSize);

    // As the render tool does with the module: set once prepared, read by the first block.
    for (const auto& [parameter, value] : settings)
        parameter->setValueNotifyingHost (value);

    const auto midi = pulsotrope::trace::makeNoteEvents (request.notePositions, request.sampleRate);

    // Each callback reads the values the processor published and writes one CSV row per block, in
    // the column order of the protocol.
    pulsotrope::hosting::playInBlocks (processor, audio, midi, request.blockSize, [&] (int block, int start, int numSamples)
    {
        TraceRow row;
        row.block = block;
        row.start = start;
        row.length = numSamples;
        row.delayMsA = processor.delayMsA.load();
        row.delayMsB = processor.delayMsB.load();
        row.onsetCountA = processor.onsetCountA.load();
        row.onsetCountB = processor.onsetCountB.load();
        row.meters = { processor.meterInA.load(), processor.meterInB.load(),
                       processor.meterScA.load(), processor.meterScB.load(),
                       processor.meterDryA.load(), processor.meterDryB.load(),
                       processor.meterWetA.load(), processor.meterWetB.load() };
        csv << pulsotrope::trace::formatTraceRow (row) << "\n";
    });

    // flush pushes out the buffered rows, so that the status check covers every write.
    processor.releaseResources();
    csv.flush();

    if (! csv.getStatus().wasOk())
        return fail ("cannot write " + request.csvFile.getFullPathName() + ": " + csv.getStatus().getErrorMessage());

    // The output files are written from the first two channels of `audio` once playback has run
    // over it. The render tool compares them with the module.
    if (request.writesOutput())
        for (int side = 0; side < 2; ++side)
            if (! pulsotrope::trace::writeRawSamples (request.output[(size_t) side], audio.getReadPointer (side), length))
                return fail ("cannot write " + request.output[(size_t) side].getFullPathName());

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    try
    {
        // Initialises JUCE for the lifetime of main, before any processor is created.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;

        juce::StringArray arguments;

        for (int i = 1; i < argc; ++i)
            arguments.add (juce::String::fromUTF8 (argv[i]));

        // --help or -h anywhere takes precedence, while --list-parameters is honoured only as the
        // sole argument.
        if (arguments.contains ("--help") || arguments.contains ("-h"))
        {
            std::cout << usage;
            return 0;
        }

        if (arguments.size() == 1 && arguments[0] == "--list-parameters")
        {
            listParameters();
            return 0;
        }

        juce::String error;
        const auto request = TraceRequest::fromArguments (arguments, error);

        // An argument error prints the reason followed by the usage text.
        if (! request)
            return fail (error + "\n" + usage, exitBadArguments);

        return runTrace (*request);
    }
    catch (const std::exception& e)
    {
        // An exception that escapes is reported with exit status 1.
        return fail (e.what());
    }
}
