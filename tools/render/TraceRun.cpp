/*
 * Runs the trace tool as a child process on the same audio the module gets, then checks what it
 * produced. The constructor writes the input buses as raw float files into a fresh temporary
 * folder, fills a TraceRequest naming them, and starts the tool; a failure on the way is kept in
 * startProblem rather than thrown. finish() waits for the process, parses the CSV, checks there is
 * one row per block in order, and measures the largest sample difference from the module's output.
 * The destructor kills a process that is still running and deletes the folder, so the CSV lasts
 * only as long as the object.
 */
#include "tools/render/TraceRun.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <iostream>

namespace pulsotrope::render
{
namespace
{
// Channels 0 and 1 go to the left and right file, and the first failed write fails the whole bus.
bool writeBus (const juce::AudioBuffer<float>& audio, const std::array<juce::File, 2>& files)
{
    for (int side = 0; side < 2; ++side)
        if (! trace::writeRawSamples (files[(size_t) side], audio.getReadPointer (side), audio.getNumSamples()))
            return false;

    return true;
}
} // namespace

juce::File TraceRun::defaultTraceTool()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("pulsotrope-trace");
}

TraceRun::TraceRun (const juce::File& traceTool, double sampleRate, int blockSize,
                    const juce::AudioBuffer<float>& mainInput, const juce::AudioBuffer<float>* sidechain,
                    const juce::Array<int>& notePositions,
                    const std::vector<std::pair<juce::String, float>>& normalisedParameters)
{
    // Each early return leaves startProblem set, and finish() reports it before waiting for
    // anything.
    if (! traceTool.existsAsFile())
    {
        startProblem = "the trace tool is not at " + traceTool.getFullPathName();
        return;
    }

    // A folder of its own, even when several renders start at once.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("pulsotrope-render-XXXXXX").getFullPathName().toStdString();

    // mkdtemp replaces the trailing XXXXXX in place with a unique name and creates the folder, so
    // the string's own buffer is passed to it.
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        startProblem = "no temporary folder for the trace in " + juce::File (pattern).getParentDirectory().getFullPathName();
        return;
    }

    // `folder` is set only once the folder exists, so the destructor deletes nothing this object
    // did not create.
    folder = juce::File (pattern);

    request.sampleRate = sampleRate;
    request.blockSize = blockSize;
    request.mainInput = { folder.getChildFile ("main-left.f32"), folder.getChildFile ("main-right.f32") };
    request.notePositions = notePositions;
    request.normalisedParameters = normalisedParameters;
    request.csvFile = folder.getChildFile ("trace.csv");
    request.output = { folder.getChildFile ("output-left.f32"), folder.getChildFile ("output-right.f32") };

    // Without a sidechain the request's sidechain files stay empty, so hasSidechain() is false and
    // no --sidechain argument is passed.
    if (sidechain != nullptr)
        request.sidechainInput = { folder.getChildFile ("sidechain-left.f32"), folder.getChildFile ("sidechain-right.f32") };

    if (! writeBus (mainInput, request.mainInput)
        || (sidechain != nullptr && ! writeBus (*sidechain, request.sidechainInput)))
    {
        startProblem = "the trace's input files cannot be written in " + folder.getFullPathName();
        return;
    }

    auto command = request.toArguments();
    // ChildProcess::start takes the program followed by its arguments, so the tool's path goes
    // first.
    command.insert (0, traceTool.getFullPathName());

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        startProblem = "the trace tool " + traceTool.getFullPathName() + " did not start";
}

TraceRun::~TraceRun()
{
    if (process.isRunning())
        process.kill();

    if (folder != juce::File())
        folder.deleteRecursively();
}

TraceResult TraceRun::finish (const juce::AudioBuffer<float>& moduleOutput, int expectedBlocks, int timeoutMs)
{
    TraceResult result;

    // Every failure returns a result with no rows and the reason, so usable() is false.
    const auto fail = [&result] (const juce::String& why)
    {
        result.rows.clear();
        result.problem = why;
        return result;
    };

    if (startProblem.isNotEmpty())
        return fail (startProblem);

    const auto started = juce::Time::getMillisecondCounter();
    bool announced = false;

    // Polls every 10 ms. After 3 s it prints a single note on stderr, and once timeoutMs has
    // passed it kills the process.
    while (process.isRunning())
    {
        const auto waited = (int) (juce::Time::getMillisecondCounter() - started);

        if (waited > timeoutMs)
        {
            process.kill();
            return fail ("the trace tool did not finish within " + juce::String (timeoutMs / 1000) + " s");
        }

        if (! announced && waited > 3000)
        {
            std::cerr << "pulsotrope-render: waiting for the trace tool\n";
            announced = true;
        }

        juce::Thread::sleep (10);
    }

    // Only the first line of the tool's output is added to the reason.
    const auto messages = process.readAllProcessOutput().trim();

    if (const auto exitCode = process.getExitCode(); exitCode != 0)
        return fail ("the trace tool failed (exit status " + juce::String (exitCode) + ")"
                     + (messages.isNotEmpty() ? ": " + messages.upToFirstOccurrenceOf ("\n", false, false) : juce::String()));

    juce::String error;
    juce::MemoryBlock csv;
    // A CSV that cannot be loaded leaves the block empty, and it then fails the header check in
    // parseTraceCsv.
    request.csvFile.loadFileAsData (csv);
    auto rows = trace::parseTraceCsv ({ static_cast<const char*> (csv.getData()), csv.getSize() }, error);

    if (! rows)
        return fail ("the trace is unreadable: " + error);

    if ((int) rows->size() != expectedBlocks)
        return fail ("the trace has " + juce::String (rows->size()) + " rows for " + juce::String (expectedBlocks) + " blocks");

    // Row i must be block i and start at i * blockSize; with 512-sample blocks, row 3 starts at
    // 1536.
    for (size_t i = 0; i < rows->size(); ++i)
        if ((*rows)[i].block != (int) i || (*rows)[i].start != (int) i * request.blockSize)
            return fail ("row " + juce::String (i + 1) + " of the trace is not block " + juce::String (i));

    for (int side = 0; side < 2; ++side)
    {
        const auto samples = trace::readRawSamples (request.output[(size_t) side], error);

        // The trace's output must have exactly as many samples as the module's before any
        // comparison runs.
        if (! samples || (int) samples->size() != moduleOutput.getNumSamples())
            return fail ("the trace wrote no output to compare with the module's");

        const auto* module = moduleOutput.getReadPointer (side);

        for (int i = 0; i < moduleOutput.getNumSamples(); ++i)
        {
            const auto difference = std::abs ((*samples)[(size_t) i] - module[i]);

            // A NaN on either side is a mismatch as large as can be.
            result.maxDifference = juce::jmax (result.maxDifference,
                                               std::isnan (difference) ? std::numeric_limits<float>::infinity() : difference);
        }
    }

    result.rows = std::move (*rows);
    return result;
}
} // namespace pulsotrope::render
