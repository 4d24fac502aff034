/*
 * Turns the command-line words into RenderOptions, or an error message for the first word it
 * cannot take. ArgumentReader first splits "--option=value" into two words and then hands them out
 * one at a time. readArgument consumes one option with its value, or one positional word, per
 * call, and the helper readers check each value's form and range. Once all words are read,
 * parseRenderOptions refuses settings that clash, fills in the default output names and refuses
 * outputs that would collide with an input or with each other. When help is asked for, those final
 * checks are skipped.
 */
#include "tools/render/RenderOptions.h"

#include "tools/hosting/TextValues.h"

#include <algorithm>

namespace pulsotrope::render
{
namespace
{
using hosting::parseNumber;
using hosting::parseWholeNumber;

/** Walks the arguments; every reader returns false after setting `error`. */
class ArgumentReader
{
public:
    // Only words starting with "--" are split, and only at the first '='. For example, "--tail=3"
    // becomes "--tail" and "3", while "feedbackA=0.6" stays whole for readParameterSetting.
    ArgumentReader (const juce::StringArray& argumentsIn, const juce::File& workingDirectoryIn, juce::String& errorIn)
        : workingDirectory (workingDirectoryIn), error (errorIn)
    {
        // "--option=value" is the same as "--option value".
        for (const auto& argument : argumentsIn)
        {
            if (argument.startsWith ("--") && argument.containsChar ('='))
            {
                arguments.add (argument.upToFirstOccurrenceOf ("=", false, false));
                arguments.add (argument.fromFirstOccurrenceOf ("=", false, false));
            }
            else
            {
                arguments.add (argument);
            }
        }
    }

    bool atEnd() const { return position >= arguments.size(); }
    // Returns a reference into `arguments`; readArgument copies the word before any further call.
    const juce::String& next() { return arguments.getReference (position++); }

    // The next word is taken whatever it looks like, so "--tail --png" reads "--png" as the value.
    // number() and wholeNumber() then reject it as not a number.
    bool value (const juce::String& option, juce::String& result)
    {
        if (atEnd())
            return fail (option + " needs a value");

        result = next();
        return true;
    }

    bool file (const juce::String& option, juce::File& result)
    {
        juce::String path;

        if (! value (option, path))
            return false;

        // Refuses a value that looks like an option, so "--output --png x.png" is an error instead
        // of writing to a file named --png.
        if (path.isEmpty() || path.startsWith ("-"))
            return fail (option + " needs a file name");

        // Relative paths are resolved against the given working directory, and absolute paths stay
        // as they are.
        result = workingDirectory.getChildFile (path);
        return true;
    }

    bool number (const juce::String& option, double low, double high, double& result)
    {
        return checked (option, low, high, result, "a number", [] (const juce::String& text) { return parseNumber (text); });
    }

    bool wholeNumber (const juce::String& option, int low, int high, int& result)
    {
        return checked (option, low, high, result, "a whole number", [] (const juce::String& text) { return parseWholeNumber (text); });
    }

    bool fail (const juce::String& message)
    {
        error = message;
        return false;
    }

    const juce::File workingDirectory;

private:
    // `parse` returns something that tests false when the text is not a number and dereferences to
    // the value. Both bounds are inclusive. The message quotes the text as typed.
    template <typename Value, typename Parse>
    bool checked (const juce::String& option, Value low, Value high, Value& result, const char* kind, Parse&& parse)
    {
        juce::String text;

        if (! value (option, text))
            return false;

        const auto parsed = parse (text);

        if (! parsed)
            return fail (option + " needs " + kind + ", not '" + text + "'");

        if (*parsed < low || *parsed > high)
            return fail (option + " " + text + " is outside " + juce::String (low) + " to " + juce::String (high));

        result = (Value) *parsed;
        return true;
    }

    // The words after splitting "--option=value"; `position` indexes the next one to hand out.
    juce::StringArray arguments;
    int position = 0;
    // A reference to the caller's string, so a message set by fail() reaches parseRenderOptions's
    // caller.
    juce::String& error;
};

bool readMidiTimes (ArgumentReader& reader, std::vector<double>& times)
{
    juce::String list;

    if (! reader.value ("--midi", list))
        return false;

    // Commas, spaces or both between the times: "0,0.5", "0 0.5" and "0, 0.5" alike.
    auto tokens = juce::StringArray::fromTokens (list, ", \t", {});
    // Runs of separators leave empty tokens, which are removed. A list of only commas or spaces is
    // then empty and refused.
    tokens.removeEmptyStrings();

    if (tokens.isEmpty())
        return reader.fail ("--midi needs note times in seconds, e.g. 0,0.5,1.25");

    for (const auto& token : tokens)
    {
        const auto seconds = parseNumber (token);

        // Each time must lie from 0 to maxSeconds inclusive. Times past the end of the render are
        // refused later, once its length is known.
        if (! seconds || *seconds < 0.0 || *seconds > maxSeconds)
            return reader.fail ("--midi: '" + token + "' is not a time in seconds from 0 to " + juce::String (maxSeconds));

        times.push_back (*seconds);
    }

    // Times from repeated --midi options gather in one vector and are sorted together, and
    // duplicates are kept.
    std::sort (times.begin(), times.end());
    return true;
}

bool readOnsetSource (ArgumentReader& reader, juce::String& source)
{
    juce::String text;

    if (! reader.value ("--onset-source", text))
        return false;

    // Matches in any letter case but stores the spelling shown here. The render compares with "SC"
    // and sets these names on the module, so "sc" becomes "SC".
    for (const auto* name : { "Main", "SC", "MIDI" })
        if (text.equalsIgnoreCase (name))
        {
            source = name;
            return true;
        }

    return reader.fail ("--onset-source is main, sc or midi, not '" + text + "'");
}

bool readImageSize (ArgumentReader& reader, int& width, int& height)
{
    juce::String text;

    if (! reader.value ("--image-size", text))
        return false;

    // The split ignores case, so "1600X900" also works. Without an 'x' the height part is empty
    // and fails to parse.
    const auto w = parseWholeNumber (text.upToFirstOccurrenceOf ("x", false, true));
    const auto h = parseWholeNumber (text.fromFirstOccurrenceOf ("x", false, true));

    // Both sizes are checked in one place, so any fault gives the same message showing the allowed
    // ranges.
    if (! w || ! h || *w < 320 || *w > 8000 || *h < 240 || *h > 8000)
        return reader.fail ("--image-size is WIDTHxHEIGHT from 320x240 to 8000x8000, not '" + text + "'");

    width = (int) *w;
    height = (int) *h;
    return true;
}

bool readParameterSetting (ArgumentReader& reader, const juce::String& setting, RenderOptions& options)
{
    // Splits at the first '=' and trims both sides, so "a = b=c" gives identifier "a" and value
    // "b=c".
    const auto identifier = setting.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = setting.fromFirstOccurrenceOf ("=", false, false).trim();

    if (identifier.isEmpty() || value.isEmpty())
        return reader.fail ("'" + setting + "' is not a parameter setting ID=VALUE");

    // Identifiers are compared exactly, letter case included. Whether one exists is checked only
    // once the module is loaded.
    for (const auto& [earlier, earlierValue] : options.parameters)
        if (earlier == identifier)
            return reader.fail ("parameter " + identifier + " is set twice");

    options.parameters.emplace_back (identifier, value);
    return true;
}

bool readArgument (ArgumentReader& reader, RenderOptions& options)
{
    const auto argument = reader.next();
    double seconds = 0.0;
    int rate = 0;

    // Each file option maps to the RenderOptions member it sets; "-o" and "--output" share
    // wavFile.
    const std::pair<const char*, juce::File RenderOptions::*> fileOptions[] = {
        { "--input", &RenderOptions::input },         { "--sidechain", &RenderOptions::sidechain },
        { "--module", &RenderOptions::module },       { "--output", &RenderOptions::wavFile },
        { "-o", &RenderOptions::wavFile },            { "--png", &RenderOptions::pngFile },
        { "--summary", &RenderOptions::summaryFile }, { "--trace", &RenderOptions::traceFile },
    };

    for (const auto& [name, member] : fileOptions)
        if (argument == name)
        {
            // Only a repeated input is refused; a repeated output option keeps the last path
            // given.
            if (member == &RenderOptions::input && options.input != juce::File())
                return reader.fail ("more than one input file given ('--input')");

            return reader.file (argument, options.*member);
        }

    // The order of the tests matters. Any word that starts with '-' and is longer than one
    // character is an option and must be known. A word with '=' is a parameter setting. Anything
    // else, a lone "-" included, is the input file, and only one input is allowed.
    if (argument == "-h" || argument == "--help")
        options.showHelp = true;
    else if (argument == "--sample-rate")
    {
        // A WAV file's header holds its rate in whole hertz.
        if (! reader.wholeNumber (argument, minSampleRate, maxSampleRate, rate))
            return false;

        // Takes whole hertz only, and the range is checked here, so prepareInput does not check it
        // again.
        options.sampleRate = rate;
    }
    else if (argument == "--block-size")
        return reader.wholeNumber (argument, minBlockSize, maxBlockSize, options.blockSize);
    else if (argument == "--duration")
    {
        // The range check lets 0 through, so the next test refuses it on its own, with a clearer
        // message.
        if (! reader.number (argument, 0.0, maxSeconds, seconds))
            return false;

        if (seconds <= 0.0)
            return reader.fail ("--duration must be above 0 seconds");

        options.durationSeconds = seconds;
    }
    else if (argument == "--tail")
        return reader.number (argument, 0.0, 600.0, options.tailSeconds);
    else if (argument == "--midi")
        return readMidiTimes (reader, options.midiSeconds);
    else if (argument == "--onset-source")
        return readOnsetSource (reader, options.onsetSource);
    else if (argument == "--image-size")
        return readImageSize (reader, options.imageWidth, options.imageHeight);
    else if (argument.startsWith ("-") && argument.length() > 1)
        return reader.fail ("unknown option '" + argument + "'");
    else if (argument.containsChar ('='))
        return readParameterSetting (reader, argument, options);
    else if (options.input != juce::File())
        return reader.fail ("more than one input file given ('" + argument + "')");
    else
        options.input = reader.workingDirectory.getChildFile (argument);

    // Reached by the branches that set a value themselves; the others return their reader's result
    // directly.
    return true;
}
} // namespace

// `error` is set only when nullopt is returned. The first bad word ends the parse.
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments,
                                                 const juce::File& workingDirectory,
                                                 juce::String& error)
{
    RenderOptions options;
    ArgumentReader reader (arguments, workingDirectory, error);

    while (! reader.atEnd())
        if (! readArgument (reader, options))
            return std::nullopt;

    // With --help every word still had to parse, but clashes and outputs are not checked, and no
    // defaults are filled in.
    if (options.showHelp)
        return options;

    // The two ways of naming the onset source must not both appear. applyParameters relies on this
    // when it appends the --onset-source value.
    for (const auto& [identifier, value] : options.parameters)
        if (identifier == "onsetSource" && options.onsetSource.isNotEmpty())
        {
            error = "the onset source is given twice (--onset-source and onsetSource=" + value + ")";
            return std::nullopt;
        }

    if (options.wavFile == juce::File())
        options.wavFile = workingDirectory.getChildFile ("pulsotrope-render.wav");

    // The picture and summary names come from the WAV name: "out/mix.wav" gives "out/mix.png" and
    // "out/mix.txt".
    if (options.pngFile == juce::File())
        options.pngFile = options.wavFile.withFileExtension ("png");

    if (options.summaryFile == juce::File())
        options.summaryFile = options.wavFile.withFileExtension ("txt");

    // An empty trace path means no trace, and it is skipped. Each of the other outputs is compared
    // with both inputs and with every other output.
    const juce::File* outputs[] = { &options.wavFile, &options.pngFile, &options.summaryFile, &options.traceFile };

    for (auto* output : outputs)
    {
        if (*output == juce::File())
            continue;

        if (*output == options.input || *output == options.sidechain)
        {
            error = "the output " + output->getFullPathName() + " would overwrite an input";
            return std::nullopt;
        }

        for (auto* other : outputs)
            if (other != output && *other == *output)
            {
                error = "two outputs go to the same file " + output->getFullPathName();
                return std::nullopt;
            }
    }

    return options;
}

juce::String renderUsage (const juce::Array<juce::File>& defaultModules)
{
    juce::StringArray modules;

    for (const auto& module : defaultModules)
        modules.add (module.getFullPathName());

    // The default module paths are put into the text, so the help shows where this build looks.
    return juce::String (
        "usage: pulsotrope-render [INPUT.wav] [ID=VALUE ...] [options]\n"
        "\n"
        "Plays audio through the built Pulsotrope plug-in module the way a host does, block by\n"
        "block, and writes the result as a 32-bit float WAV, a PNG picture of the input and\n"
        "output waveforms with each channel's detected onsets and echo delay over time, and a\n"
        "short text summary (also printed). Without INPUT.wav it plays a built-in test piece:\n"
        "12 s of drums whose tempo changes (100 BPM, speeding up to 150, half-time 75, then 120)\n"
        "over a sustained chord.\n"
        "\n"
        "Input:\n"
        "  INPUT.wav, --input FILE  mono or stereo WAV to play (mono feeds both channels):\n"
        "                           8- to 32-bit PCM, 32- or 64-bit float\n"
        "  --duration SECONDS       play only the first SECONDS of the input or the test piece\n"
        "  --tail SECONDS           silence after the input so the echoes ring out, 0 to 600\n"
        "                           (default 2); the output WAV is input and tail long\n"
        "  --sidechain FILE         enable the sidechain bus and play this mono or stereo WAV\n"
        "                           into it (cut or padded with silence to the length of\n"
        "                           the render, input and tail)\n"
        "  --midi TIMES             note-ons at these times in seconds, e.g. --midi 0,0.5,1.25\n"
        "  --onset-source SOURCE    main, sc or midi (sets onsetSource); when not given: midi\n"
        "                           with --midi, sc with --sidechain, else the plug-in's own\n"
        "\n"
        "Parameters:\n"
        "  ID=VALUE                 set the parameter with identifier ID, in its own units, as\n"
        "                           the host's generic editor shows it: feedbackA=0.6,\n"
        "                           maxDelayMs=2000, numeratorIndex=3, fafoMode=on,\n"
        "                           onsetSource=MIDI, slewFractionA=1/4. An unknown identifier\n"
        "                           or a value outside the parameter's range is an error.\n"
        "                           'pulsotrope-trace --list-parameters' lists all of them.\n"
        "\n"
        "Processing:\n"
        "  --sample-rate HZ         the rate the plug-in runs at, a whole number from 8000 to\n"
        "                           384000 (default: the input's own, which must lie in that\n"
        "                           range, or 48000 for the test piece); an input or sidechain\n"
        "                           WAV at another rate is resampled (windowed sinc)\n"
        "  --block-size N           samples per processing block, 1 to 16384 (default 256)\n"
        "  --module PATH            the plug-in module to load (default: the first that\n"
        "                           exists of " + modules.joinIntoString (", ") + ")\n"
        "\n"
        "Output:\n"
        "  -o, --output FILE.wav    the rendered audio (default ./pulsotrope-render.wav); the\n"
        "                           folders of all outputs must exist\n"
        "  --png FILE               the picture (default: the output's name ending in .png)\n"
        "  --summary FILE           the summary (default: the output's name ending in .txt)\n"
        "  --trace FILE             also keep the per-block trace of published values (CSV)\n"
        "  --image-size WxH         the picture's size in pixels (default 1600x900)\n"
        "  -h, --help               this text\n"
        "\n"
        "The onset and delay marks come from pulsotrope-trace (next to this program), which\n"
        "runs the plug-in's processor in-process on the same audio, parameters and blocks;\n"
        "without it the render still completes and the picture says it has no marks.\n"
        "Progress goes to stderr when it is a terminal or when the render takes a while.\n"
        "Exit status: 0 done; 1 the render failed (unreadable input, no module, unwritable\n"
        "output, non-finite samples from the module); 2 a bad option or parameter value.\n");
}
} // namespace pulsotrope::render
