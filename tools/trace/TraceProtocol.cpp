/*
 * Defines both ends of the exchange between the render tool and the trace tool. A TraceRequest
 * becomes command-line arguments through toArguments() and is rebuilt by fromArguments(), and
 * makeNoteEvents turns its note positions into MIDI. traceCsvHeader and formatTraceRow write the
 * per-block CSV that parseTraceCsv reads back, all three in the column order of csvColumns.
 * writeRawSamples and readRawSamples move audio as raw floats in this machine's byte order. Floats
 * are written as their shortest exact text, so parsing gives back the very value written.
 */
#include "tools/trace/TraceProtocol.h"

#include "tools/hosting/TextValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pulsotrope::trace
{
namespace
{
using hosting::parseNumber;
using hosting::parseWholeNumber;

// This order fixes the header, the field order in formatTraceRow and the indices parseTraceCsv
// reads: 0 to 6 for the counters and delays, and 7 onwards for the eight meters.
const char* const csvColumns[] = { "block", "start", "length", "delayMsA", "delayMsB", "onsetCountA", "onsetCountB",
                                   "meterInA", "meterInB", "meterScA", "meterScB",
                                   "meterDryA", "meterDryB", "meterWetA", "meterWetB" };

constexpr int numCsvColumns = (int) std::size (csvColumns);

/** The shortest text that reads back as the same float. */
juce::String exactText (float value)
{
    char text[32];
    // std::to_chars without a precision writes the shortest digits that parse back to the same
    // float, and 32 characters are more than any float needs.
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return juce::String (text, (size_t) (end - text));
}

std::optional<int> wholeInRange (const juce::String& text, juce::int64 low, juce::int64 high)
{
    // Both bounds are inclusive; text that is not a whole number, or lies outside them, gives
    // nothing.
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
    // The sample rate is written with six decimals. Options come out in a fixed order, though
    // fromArguments accepts them in any order.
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

        // True when `count` values follow the option. With '--csv' as the only argument, i is 0
        // and 0 + 1 is not below 1, so the error reads '--csv needs 1 value'.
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

            // Rates from 1 kHz to 1 MHz are accepted, and a repeated option overwrites the earlier
            // value.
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

            // Block sizes run from 1 to 1 << 20 (1,048,576) samples.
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

                // Each position is compared with the last one added, so positions must not
                // descend, even across repeated --notes options; equal positions are allowed.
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

            // The containsChar test is needed because upToFirstOccurrenceOf returns the whole text
            // when there is no '='. Values must lie in 0 to 1, and repeated identifiers are all
            // kept, in order.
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
    // Each note lasts at most 0.1 s and at least one sample, which is 4800 samples at 48 kHz.
    const auto longestNote = juce::jmax (1, juce::roundToInt (0.1 * sampleRate));

    juce::MidiBuffer events;

    for (int i = 0; i < notePositions.size(); ++i)
    {
        const auto position = notePositions[i];
        events.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), position);

        // The note-off falls at the earlier of longestNote and halfway to the next note-on:
        // positions 0 and 1000 at 48 kHz put the first note-off at 500. The last note has no
        // successor and gets the full longestNote.
        const auto gap = i + 1 < notePositions.size() ? notePositions[i + 1] - position : longestNote * 2;

        // Positions 0 or 1 sample apart leave no room between the note-ons, so the earlier note
        // gets no note-off.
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
    // Numbers as their shortest exact text, written quickly enough for the millions of
    // rows of a long render in small blocks.
    std::string text;
    text.reserve (256);

    // Each value is appended with to_chars, after a comma unless it is the first: ints as plain
    // integers and floats as their shortest exact text.
    const auto add = [&text] (auto value)
    {
        char number[32];
        const auto end = std::to_chars (number, number + sizeof (number), value).ptr;

        if (! text.empty())
            text += ',';

        text.append (number, end);
    };

    for (auto value : { row.block, row.start, row.length })
        add (value);

    add (row.delayMsA);
    add (row.delayMsB);
    add (row.onsetCountA);
    add (row.onsetCountB);

    for (auto meter : row.meters)
        add (meter);

    return juce::String (text);
}

std::optional<std::vector<TraceRow>> parseTraceCsv (std::string_view csv, juce::String& error)
{
    // Takes the text up to the next newline, or all of it if there is none, and consumes it
    // together with the newline. A trailing carriage return is dropped, so CRLF files read the
    // same.
    const auto nextLine = [&csv]
    {
        const auto lineEnd = std::min (csv.find ('\n'), csv.size());
        auto line = csv.substr (0, lineEnd);
        csv.remove_prefix (std::min (lineEnd + 1, csv.size()));
        return line.empty() || line.back() != '\r' ? line : line.substr (0, line.size() - 1);
    };

    // The header must match exactly, so an empty input fails here.
    if (nextLine() != traceCsvHeader().toRawUTF8())
    {
        error = "the trace has no header line '" + traceCsvHeader() + "'";
        return std::nullopt;
    }

    std::vector<TraceRow> rows;
    rows.reserve ((size_t) std::count (csv.begin(), csv.end(), '\n'));

    for (int lineNumber = 2; ! csv.empty(); ++lineNumber)
    {
        const auto line = nextLine();

        if (line.empty())
            continue;

        const auto bad = [&] (const juce::String& why)
        {
            error = "line " + juce::String (lineNumber) + " of the trace: " + why;
            return std::nullopt;
        };

        std::array<double, numCsvColumns> numbers {};
        const auto* field = line.data();
        const auto* const lineEnd = line.data() + line.size();

        for (int column = 0; column < numCsvColumns; ++column)
        {
            const auto [fieldEnd, failure] = std::from_chars (field, lineEnd, numbers[(size_t) column]);
            const auto separatorFollows = fieldEnd < lineEnd && *fieldEnd == ',';

            // Every field but the last must be followed by a comma, and the last must end the
            // line. A line with more or fewer than fifteen fields therefore fails at the first
            // field that breaks this rule.
            if (failure != std::errc() || (column + 1 < numCsvColumns ? ! separatorFollows : fieldEnd != lineEnd))
                return bad ("field " + juce::String (column + 1) + " (" + csvColumns[column] + ") is not a number, or the line has not "
                            + juce::String (numCsvColumns) + " fields");

            field = fieldEnd + 1;
        }

        // block, start, length and the two onset counters must be whole and fit in an int: 3.5 and
        // 3e10 are refused, while 3.0 reads as 3.
        for (int column : { 0, 1, 2, 5, 6 })
            if (const auto value = numbers[(size_t) column];
                value != std::floor (value) || std::abs (value) > std::numeric_limits<int>::max())
                return bad (juce::String (csvColumns[column]) + " is not a whole number");

        TraceRow row;
        row.block = (int) numbers[0];
        row.start = (int) numbers[1];
        row.length = (int) numbers[2];
        row.delayMsA = (float) numbers[3];
        row.delayMsB = (float) numbers[4];
        row.onsetCountA = (int) numbers[5];
        row.onsetCountB = (int) numbers[6];

        for (size_t m = 0; m < row.meters.size(); ++m)
            row.meters[m] = (float) numbers[7 + m];

        rows.push_back (row);
    }

    return rows;
}

//==============================================================================
bool writeRawSamples (const juce::File& file, const float* samples, int numSamples)
{
    // FileOutputStream writes at the end of an existing file, so the file is deleted first. The
    // samples are written as they lie in memory, in this machine's byte order.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    // Returns false at the first step that fails, and flush runs before the status is checked.
    return stream.openedOk()
        && stream.write (samples, (size_t) numSamples * sizeof (float))
        && (stream.flush(), stream.getStatus().wasOk());
}

std::optional<std::vector<float>> readRawSamples (const juce::File& file, juce::String& error)
{
    const auto size = file.getSize();

    // The size must be a whole number of floats and the count must fit in an int. A missing file
    // is refused here, while an empty one yields an empty vector.
    if (! file.existsAsFile() || size % (juce::int64) sizeof (float) != 0
        || size / (juce::int64) sizeof (float) > std::numeric_limits<int>::max())
    {
        error = "no raw float file at " + file.getFullPathName();
        return std::nullopt;
    }

    std::vector<float> samples ((size_t) (size / (juce::int64) sizeof (float)));
    juce::FileInputStream stream (file);
    auto* bytes = reinterpret_cast<char*> (samples.data());
    // Reads in pieces of 16 MiB at most, since read takes an int byte count: 40,000,000 bytes
    // arrive as 16,777,216, 16,777,216 and 6,445,568.
    constexpr juce::int64 chunk = 1 << 24;
    juce::int64 done = 0;

    while (stream.openedOk() && done < size)
    {
        const auto wanted = (int) juce::jmin (chunk, size - done);

        if (stream.read (bytes + done, wanted) != wanted)
            break;

        done += wanted;
    }

    // A stream that did not open, or a short read, gives an error instead of partial samples.
    if (stream.openedOk() && done == size)
        return samples;

    error = "cannot read " + file.getFullPathName();
    return std::nullopt;
}
} // namespace pulsotrope::trace
