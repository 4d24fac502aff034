#include "tools/trace/TraceProtocol.h"

#include "tools/hosting/TextValues.h"

#include <cstdio>

namespace pulsotrope::trace
{
namespace
{
using hosting::parseNumber;
using hosting::parseWholeNumber;

const char* const csvColumns[] = { "block", "start", "length", "delayMsA", "delayMsB", "onsetCountA", "onsetCountB",
                                   "meterInA", "meterInB", "meterScA", "meterScB",
                                   "meterDryA", "meterDryB", "meterWetA", "meterWetB" };

constexpr int numCsvColumns = (int) std::size (csvColumns);

/** Enough digits for a float to read back to the same float. */
juce::String exactText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

std::optional<int> wholeInRange (const juce::String& text, juce::int64 low, juce::int64 high)
{
    const auto whole = parseWholeNumber (text);

    if (! whole || *whole < low || *whole > high)
        return std::nullopt;

    return (int) *whole;
}
} // namespace

//==============================================================================
bool TraceRequest::hasSidechain() const
{
    return sidechainInput[0] != juce::File() && sidechainInput[1] != juce::File();
}

bool TraceRequest::writesOutput() const
{
    return output[0] != juce::File() && output[1] != juce::File();
}

juce::StringArray TraceRequest::toArguments() const
{
    juce::StringArray arguments { "--sample-rate", juce::String (sampleRate, 6),
                                  "--block-size", juce::String (blockSize),
                                  "--main", mainInput[0].getFullPathName(), mainInput[1].getFullPathName() };

    if (hasSidechain())
        arguments.addArray ({ "--sidechain", sidechainInput[0].getFullPathName(), sidechainInput[1].getFullPathName() });

    if (! notePositions.isEmpty())
    {
        juce::StringArray positions;

        for (auto position : notePositions)
            positions.add (juce::String (position));

        arguments.addArray ({ "--notes", positions.joinIntoString (",") });
    }

    for (const auto& [identifier, value] : normalisedParameters)
        arguments.addArray ({ "--parameter", identifier + "=" + exactText (value) });

    arguments.addArray ({ "--csv", csvFile.getFullPathName() });

    if (writesOutput())
        arguments.addArray ({ "--output", output[0].getFullPathName(), output[1].getFullPathName() });

    return arguments;
}

std::optional<TraceRequest> TraceRequest::fromArguments (const juce::StringArray& arguments, juce::String& error)
{
    TraceRequest request;
    bool haveMain = false, haveCsv = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];

        const auto needs = [&] (int count)
        {
            if (i + count < arguments.size())
                return true;

            error = option + " needs " + juce::String (count) + (count == 1 ? " value" : " values");
            return false;
        };

        const auto fileAt = [&] (int index) { return juce::File (arguments[index]); };

        if (option == "--sample-rate")
        {
            if (! needs (1))
                return std::nullopt;

            const auto rate = parseNumber (arguments[++i]);

            if (! rate || *rate < 1000.0 || *rate > 1.0e6)
            {
                error = "bad sample rate '" + arguments[i] + "'";
                return std::nullopt;
            }

            request.sampleRate = *rate;
        }
        else if (option == "--block-size")
        {
            if (! needs (1))
                return std::nullopt;

            const auto size = wholeInRange (arguments[++i], 1, 1 << 20);

            if (! size)
            {
                error = "bad block size '" + arguments[i] + "'";
                return std::nullopt;
            }

            request.blockSize = *size;
        }
        else if (option == "--main" || option == "--sidechain" || option == "--output")
        {
            if (! needs (2))
                return std::nullopt;

            auto& files = option == "--main" ? request.mainInput
                        : option == "--sidechain" ? request.sidechainInput
                                                  : request.output;
            files = { fileAt (i + 1), fileAt (i + 2) };
            i += 2;
            haveMain = haveMain || option == "--main";
        }
        else if (option == "--notes")
        {
            if (! needs (1))
                return std::nullopt;

            for (const auto& text : juce::StringArray::fromTokens (arguments[++i], ",", {}))
            {
                const auto position = wholeInRange (text, 0, std::numeric_limits<int>::max());

                if (! position || (! request.notePositions.isEmpty() && *position < request.notePositions.getLast()))
                {
                    error = "bad note position '" + text + "' (whole, ascending sample positions)";
                    return std::nullopt;
                }

                request.notePositions.add (*position);
            }
        }
        else if (option == "--parameter")
        {
            if (! needs (1))
                return std::nullopt;

            const auto& setting = arguments[++i];
            const auto identifier = setting.upToFirstOccurrenceOf ("=", false, false);
            const auto value = parseNumber (setting.fromFirstOccurrenceOf ("=", false, false));

            if (identifier.isEmpty() || ! setting.containsChar ('=') || ! value || *value < 0.0 || *value > 1.0)
            {
                error = "bad parameter setting '" + setting + "' (identifier=normalised value)";
                return std::nullopt;
            }

            request.normalisedParameters.emplace_back (identifier, (float) *value);
        }
        else if (option == "--csv")
        {
            if (! needs (1))
                return std::nullopt;

            request.csvFile = fileAt (++i);
            haveCsv = true;
        }
        else
        {
            error = "unknown argument '" + option + "'";
            return std::nullopt;
        }
    }

    if (! haveMain || ! haveCsv)
    {
        error = "--main LEFT RIGHT and --csv FILE are required";
        return std::nullopt;
    }

    return request;
}

//==============================================================================
juce::MidiBuffer makeNoteEvents (const juce::Array<int>& notePositions, double sampleRate)
{
    constexpr int channel = 1, note = 60;
    constexpr juce::uint8 velocity = 100;
    const auto longestNote = juce::jmax (1, juce::roundToInt (0.1 * sampleRate));

    juce::MidiBuffer events;

    for (int i = 0; i < notePositions.size(); ++i)
    {
        const auto position = notePositions[i];
        events.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), position);

        const auto gap = i + 1 < notePositions.size() ? notePositions[i + 1] - position : longestNote * 2;

        if (gap >= 2)
            events.addEvent (juce::MidiMessage::noteOff (channel, note), position + juce::jmin (longestNote, gap / 2));
    }

    return events;
}

//==============================================================================
juce::String traceCsvHeader()
{
    return juce::StringArray (csvColumns, numCsvColumns).joinIntoString (",");
}

juce::String formatTraceRow (const TraceRow& row)
{
    juce::StringArray fields { juce::String (row.block), juce::String (row.start), juce::String (row.length),
                               exactText (row.delayMsA), exactText (row.delayMsB),
                               juce::String (row.onsetCountA), juce::String (row.onsetCountB) };

    for (auto meter : row.meters)
        fields.add (exactText (meter));

    return fields.joinIntoString (",");
}

std::optional<std::vector<TraceRow>> parseTraceCsv (const juce::String& csv, juce::String& error)
{
    const auto lines = juce::StringArray::fromLines (csv.trimEnd());

    if (lines.isEmpty() || lines[0].trim() != traceCsvHeader())
    {
        error = "the trace has no header line '" + traceCsvHeader() + "'";
        return std::nullopt;
    }

    std::vector<TraceRow> rows;
    rows.reserve ((size_t) lines.size() - 1);

    for (int line = 1; line < lines.size(); ++line)
    {
        const auto fields = juce::StringArray::fromTokens (lines[line], ",", {});
        std::array<std::optional<double>, numCsvColumns> numbers;

        for (int column = 0; column < juce::jmin (fields.size(), numCsvColumns); ++column)
            numbers[(size_t) column] = parseNumber (fields[column]);

        const auto bad = [&] (const juce::String& why)
        {
            error = "line " + juce::String (line + 1) + " of the trace: " + why;
            return std::nullopt;
        };

        if (fields.size() != numCsvColumns)
            return bad (juce::String (fields.size()) + " fields instead of " + juce::String (numCsvColumns));

        for (const auto& number : numbers)
            if (! number)
                return bad ("a field is not a number");

        TraceRow row;
        const auto whole = [&] (int column) { return (int) *numbers[(size_t) column]; };
        const auto real = [&] (int column) { return (float) *numbers[(size_t) column]; };

        row.block = whole (0);
        row.start = whole (1);
        row.length = whole (2);
        row.delayMsA = real (3);
        row.delayMsB = real (4);
        row.onsetCountA = whole (5);
        row.onsetCountB = whole (6);

        for (size_t m = 0; m < row.meters.size(); ++m)
            row.meters[m] = real (7 + (int) m);

        rows.push_back (row);
    }

    return rows;
}

//==============================================================================
bool writeRawSamples (const juce::File& file, const float* samples, int numSamples)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);

    return stream.openedOk()
        && stream.write (samples, (size_t) numSamples * sizeof (float))
        && (stream.flush(), stream.getStatus().wasOk());
}

std::optional<std::vector<float>> readRawSamples (const juce::File& file, juce::String& error)
{
    const auto size = file.getSize();

    if (! file.existsAsFile() || size % (juce::int64) sizeof (float) != 0
        || size / (juce::int64) sizeof (float) > std::numeric_limits<int>::max())
    {
        error = "no raw float file at " + file.getFullPathName();
        return std::nullopt;
    }

    std::vector<float> samples ((size_t) (size / (juce::int64) sizeof (float)));
    juce::FileInputStream stream (file);
    auto* bytes = reinterpret_cast<char*> (samples.data());
    constexpr juce::int64 chunk = 1 << 24;
    juce::int64 done = 0;

    while (stream.openedOk() && done < size)
    {
        const auto wanted = (int) juce::jmin (chunk, size - done);

        if (stream.read (bytes + done, wanted) != wanted)
            break;

        done += wanted;
    }

    if (stream.openedOk() && done == size)
        return samples;

    error = "cannot read " + file.getFullPathName();
    return std::nullopt;
}
} // namespace pulsotrope::trace
