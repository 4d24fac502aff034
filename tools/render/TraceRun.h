#pragma once

#include "tools/trace/TraceProtocol.h"

#include <juce_core/juce_core.h>

namespace pulsotrope::render
{
/** What the trace tool reported of a render. */
struct TraceResult
{
    std::vector<trace::TraceRow> rows;   // one per block; empty when there is a problem
    juce::String problem;                // why the picture has no onset or delay marks
    float maxDifference = 0.0f;          // largest gap between the trace's output and the module's

    bool usable() const noexcept { return problem.isEmpty(); }
};

/** Runs the trace tool next to the module render. The constructor writes the exact audio
    the module is about to get into a temporary folder and starts pulsotrope-trace (found
    next to this program) as a child process on it, with the same parameters, notes,
    sample rate and block size; finish() collects its rows, checks that there is one per
    block, and compares the processor's output there with the module's. When the tool is
    missing or fails, the result says why and the render goes on without marks. */
class TraceRun
{
public:
    TraceRun (const juce::File& traceTool, double sampleRate, int blockSize,
              const juce::AudioBuffer<float>& mainInput, const juce::AudioBuffer<float>* sidechain,
              const juce::Array<int>& notePositions,
              const std::vector<std::pair<juce::String, float>>& normalisedParameters);
    ~TraceRun();

    TraceResult finish (const juce::AudioBuffer<float>& moduleOutput, int expectedBlocks, int timeoutMs);

    /** The trace's CSV, once finish() has run. */
    const juce::File& csvFile() const noexcept { return request.csvFile; }

    /** Where the render tool looks for the trace tool. */
    static juce::File defaultTraceTool();

private:
    juce::File folder;
    trace::TraceRequest request;
    juce::ChildProcess process;
    juce::String startProblem;

    JUCE_DECLARE_NON_COPYABLE (TraceRun)
};
} // namespace pulsotrope::render
