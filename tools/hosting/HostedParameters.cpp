#include "tools/hosting/HostedParameters.h"

#include "tools/hosting/TextValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace pulsotrope::hosting
{
namespace
{
// A stepped parameter with more steps than this is treated as continuous.
constexpr int maxListedSteps = 1000;

/** The number a host sees for a parameter: JUCE's hash of its identifier with the top
    bit cleared, which JUCE's VST3 client and our CLAP wrapper both use. */
juce::String hostNumberFor (const juce::String& identifier)
{
    return juce::String ((std::uint32_t) identifier.hashCode() & 0x7fffffffu);
}

juce::StringArray stepTexts (const juce::AudioProcessorParameter& parameter)
{
    const auto numSteps = parameter.getNumSteps();
    juce::StringArray texts;

    for (int i = 0; i < numSteps; ++i)
        texts.add (parameter.getText ((float) i / (float) (numSteps - 1), 128).trim());

    return texts;
}

bool allNumbers (const juce::StringArray& texts)
{
    for (const auto& text : texts)
        if (! parseNumber (text))
            return false;

    return true;
}

/** Half a unit of the last decimal a text shows: how far a typed end value may lie
    beyond the rounded text of that end. */
double halfLastDecimal (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');
    return dot < 0 ? 0.5 : 0.5 * std::pow (10.0, -(double) (text.length() - dot - 1));
}

TypedValue failure (juce::String message)
{
    TypedValue result;
    result.error = std::move (message);
    return result;
}

TypedValue valueAtStep (const juce::AudioProcessorParameter& parameter, const juce::StringArray& texts, int index)
{
    TypedValue result;
    result.normalised = parameter.getValueForText (texts[index]);

    // The step's own text must lead back to that step; if a format's text conversion
    // does not, the step's position on the 0..1 scale is the value.
    if (parameter.getText (result.normalised, 128).trim() != texts[index])
        result.normalised = (float) index / (float) (texts.size() - 1);

    result.shownAs = parameter.getText (result.normalised, 128).trim();
    return result;
}

TypedValue steppedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& typed)
{
    const auto texts = stepTexts (parameter);

    if (allNumbers (texts))
    {
        const auto number = parseNumber (typed);

        if (! number)
            return failure ("'" + typed + "' is not a number");

        for (int i = 0; i < texts.size(); ++i)
            if (*parseNumber (texts[i]) == *number)
                return valueAtStep (parameter, texts, i);

        return failure ("'" + typed + "' is not one of the values " + texts[0] + " to " + texts[texts.size() - 1]
                        + " in steps of " + juce::String (*parseNumber (texts[1]) - *parseNumber (texts[0])));
    }

    auto index = texts.indexOf (typed, true);

    if (index < 0 && texts.size() == 2 && texts[0].equalsIgnoreCase ("Off") && texts[1].equalsIgnoreCase ("On"))
    {
        if (juce::StringArray { "false", "no" }.contains (typed, true))
            index = 0;
        else if (juce::StringArray { "true", "yes" }.contains (typed, true))
            index = 1;
    }

    if (index < 0)
        if (const auto whole = parseWholeNumber (typed); whole && *whole >= 0 && *whole < texts.size())
            index = (int) *whole;

    if (index < 0)
        return failure ("'" + typed + "' is not one of " + texts.joinIntoString (", ")
                        + " (or their numbers 0 to " + juce::String (texts.size() - 1) + ")");

    return valueAtStep (parameter, texts, index);
}

TypedValue continuousValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& typed)
{
    const auto number = parseNumber (typed);

    if (! number)
        return failure ("'" + typed + "' is not a number");

    const auto lowText = parameter.getText (0.0f, 128).trim();
    const auto highText = parameter.getText (1.0f, 128).trim();
    const auto low = parseNumber (lowText);
    const auto high = parseNumber (highText);

    if (! low || ! high)
        return failure ("the parameter shows no numeric range ('" + lowText + "' to '" + highText + "')");

    if (*number < juce::jmin (*low, *high) - halfLastDecimal (lowText)
        || *number > juce::jmax (*low, *high) + halfLastDecimal (highText))
        return failure (typed + " is outside the parameter's range " + lowText + " to " + highText);

    // Plain digits, which every text conversion reads ("1e1" would be 1 to an integer parser).
    char plain[400];
    const auto [plainEnd, tooLong] = std::to_chars (plain, plain + sizeof (plain), *number, std::chars_format::fixed);

    if (tooLong != std::errc())
        return failure (typed + " is too large");

    TypedValue result;
    result.normalised = juce::jlimit (0.0f, 1.0f, parameter.getValueForText (juce::String (plain, (size_t) (plainEnd - plain))));
    result.shownAs = parameter.getText (result.normalised, 128).trim();

    // The parameter snaps to its own steps; a value between two steps is not one it takes.
    // (A value of a continuous range comes back within the precision of the 0..1 scale.)
    if (const auto shown = parseNumber (result.shownAs);
        shown && std::abs (*shown - *number) >= halfLastDecimal (result.shownAs)
              && std::abs (*shown - *number) > 1.0e-5 * juce::jmax (1.0, std::abs (*number)))
        return failure (typed + " is not a value of this parameter (the nearest it takes is " + result.shownAs + ")");

    return result;
}
} // namespace

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& identifier)
{
    const auto hostNumber = hostNumberFor (identifier);

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == identifier)
                return parameter;

    // Both modules show hosts a number per parameter, not its identifier.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == hostNumber)
                return parameter;

    return nullptr;
}

TypedValue normalisedValueFor (const juce::AudioProcessorParameter& parameter, const juce::String& typed)
{
    const auto trimmed = typed.trim();

    if (trimmed.isEmpty())
        return failure ("no value given");

    const auto numSteps = parameter.getNumSteps();

    if (parameter.isDiscrete() && numSteps >= 2 && numSteps <= maxListedSteps)
        return steppedValueFor (parameter, trimmed);

    return continuousValueFor (parameter, trimmed);
}
} // namespace pulsotrope::hosting
