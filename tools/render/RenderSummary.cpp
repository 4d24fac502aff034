/*
 * Turns a render report into a plain-text summary, one "name: value" line per fact, ending in a
 * newline. makeSummary assembles the lines in a fixed order from small helpers that format
 * seconds, peak levels and the facts taken from the trace. Each trace helper answers with
 * "unknown" or the trace's problem when the trace is not usable. The sidechain peak, non-finite
 * output and trace file lines appear only when there is something to report.
 */
#include "tools/render/RenderSummary.h"

#include "tools/hosting/BlockPlayback.h"

#include <cmath>
#include <limits>

namespace pulsotrope::render
{
namespace
{
juce::String seconds (double value)
{
    return juce::String (value, 3) + " s";
}

juce::String level (float peak)
{
    // A peak of 0.5 prints as "0.500 (-6.0 dBFS)"; a zero peak prints -inf instead of taking the
    // log of zero.
    const auto decibels = peak > 0.0f ? juce::String (20.0 * std::log10 ((double) peak), 1) : juce::String ("-inf");
    return juce::String (peak, 3) + " (" + decibels + " dBFS)";
}

juce::String peaks (const juce::AudioBuffer<float>& audio)
{
    // Reads channels 0 and 1 as left and right over the whole buffer.
    return "L " + level (audio.getMagnitude (0, 0, audio.getNumSamples()))
         + ", R " + level (audio.getMagnitude (1, 0, audio.getNumSamples()));
}

juce::String onsetLine (const RenderReport& report, EchoChannel channel)
{
    if (! report.trace.usable())
        return "unknown (no trace)";

    // The count is the last row's counter, the same counter whose rises the picture marks.
    const auto count = onsetCount (report.trace.rows.back(), channel);
    return juce::String (count) + (count == 1 ? " block" : " blocks") + " with an onset";
}

juce::String delayLine (const RenderReport& report, EchoChannel channel)
{
    if (! report.trace.usable())
        return "unknown (no trace)";

    // Rows with zero delay are left out of the range, so rows of 0, 250 and 300 ms give "250.0 to
    // 300.0 ms"; if no delay is positive, high stays 0.
    auto low = std::numeric_limits<float>::max(), high = 0.0f;

    for (const auto& row : report.trace.rows)
        if (const auto delay = delayMs (row, channel); delay > 0.0f)
        {
            low = juce::jmin (low, delay);
            high = juce::jmax (high, delay);
        }

    if (high <= 0.0f)
        return "none published (0 ms in every block)";

    return juce::String (low, 1) + " to " + juce::String (high, 1) + " ms";
}

juce::String traceLine (const RenderReport& report)
{
    const auto& trace = report.trace;

    if (! trace.usable())
        return "no onset/delay marks: " + trace.problem;

    const auto rows = juce::String (trace.rows.size()) + " rows, one per block; ";

    // Only an exact match counts as matching; any nonzero difference is printed with nine
    // decimals.
    if (trace.maxDifference == 0.0f)
        return rows + "its output matches the module's exactly";

    return rows + "its output differs from the module's by up to " + juce::String (trace.maxDifference, 9)
         + ", so the marks may not show what the module did";
}

juce::String notesLine (const RenderReport& report)
{
    const auto& notes = report.notePositions;

    if (notes.isEmpty())
        return "none";

    // Note positions are sample indices, divided by the sample rate to give seconds: 24000 at 48
    // kHz prints as 0.500 s.
    return juce::String (notes.size()) + ", from " + seconds (notes.getFirst() / report.sampleRate)
         + " to " + seconds (notes.getLast() / report.sampleRate);
}

juce::String parametersLine (const RenderReport& report)
{
    if (report.parameters.empty())
        return "none (the module's defaults)";

    juce::StringArray settings;

    for (const auto& setting : report.parameters)
        settings.add (setting.identifier + "=" + setting.typed + " (module shows " + setting.shownAs + ")");

    return settings.joinIntoString (", ");
}
} // namespace

juce::String makeSummary (const RenderReport& report)
{
    // The tail is whatever the render ran past the end of the input.
    const auto tailSamples = report.numSamples() - report.inputSamples;
    // The floor keeps the real-time factor finite when the render took no measurable time; 10 s of
    // audio rendered in 0.5 s gives 20.0.
    const auto renderSeconds = juce::jmax (report.renderSeconds, 1.0e-6);

    juce::StringArray lines {
        "Pulsotrope render",
        "input: " + report.inputDescription,
        "module: " + report.moduleDescription,
        "sample rate: " + juce::String (report.sampleRate, 0) + " Hz",
        "block size: " + juce::String (report.blockSize) + " samples, "
            + juce::String (hosting::numBlocksFor (report.numSamples(), report.blockSize)) + " blocks",
        "length: " + juce::String (report.numSamples()) + " samples, " + seconds (report.seconds())
            + " (" + seconds (report.inputSamples / report.sampleRate) + " of input + "
            + seconds (tailSamples / report.sampleRate) + " of tail)",
        "channels: " + juce::String (report.output.getNumChannels()),
        "sidechain: " + (report.sidechainDescription.isEmpty() ? juce::String ("none") : report.sidechainDescription),
        "onset source: " + report.onsetSource,
        "midi notes: " + notesLine (report),
        "parameters: " + parametersLine (report),
        "peak input: " + peaks (report.input),
    };

    if (report.sidechain.getNumChannels() > 0)
        lines.add ("peak sidechain: " + peaks (report.sidechain));

    lines.addArray ({
        "peak output: " + peaks (report.output),
        "onsets A: " + onsetLine (report, EchoChannel::A),
        "onsets B: " + onsetLine (report, EchoChannel::B),
        "delay A: " + delayLine (report, EchoChannel::A),
        "delay B: " + delayLine (report, EchoChannel::B),
        "real-time factor: " + juce::String (report.seconds() / renderSeconds, 1) + " ("
            + seconds (report.seconds()) + " of audio in " + seconds (report.renderSeconds) + ")",
        "trace: " + traceLine (report),
    });

    if (report.nonFiniteOutputSamples > 0)
        lines.add ("non-finite output samples: " + juce::String (report.nonFiniteOutputSamples));

    lines.add ("wav: " + report.wavFile.getFullPathName());
    lines.add ("png: " + report.pngFile.getFullPathName());
    lines.add ("summary: " + report.summaryFile.getFullPathName());

    // A default File means no trace file was asked for, so there is no trace csv line.
    if (report.traceFile != juce::File())
        lines.add ("trace csv: " + report.traceFile.getFullPathName());

    return lines.joinIntoString ("\n") + "\n";
}
} // namespace pulsotrope::render
