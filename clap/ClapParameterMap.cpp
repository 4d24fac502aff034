/*
 * Builds the CLAP view of the processor's parameters once, in the constructor: each JUCE parameter
 * becomes a ClapParameter with a hashed id, flags, a host-facing range and a default. A vector of
 * (id, position) pairs sorted by id answers lookups by binary search. Whole-number parameters with
 * a JUCE range are shown on their rounded plain scale, and all others pass their normalised value
 * straight through. The info, value and text calls resolve an id with find, then convert with
 * toHostValue or toNormalised. Addresses of entries serve as cookies, so the parameters vector is
 * not changed after construction.
 */
#include "clap/ClapParameterMap.h"

#include "processor/state/OutsideText.h"

#include <algorithm>
#include <cmath>

namespace pulsotrope::clap
{
namespace
{
// A parameter without a string id falls back to its index as text, so it still gets a hashed id.
juce::String parameterIdentifier (const juce::AudioProcessorParameter& parameter)
{
    if (auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
        return withId->paramID;

    return juce::String (parameter.getParameterIndex());
}

bool isWholeNumberParameter (const juce::AudioProcessorParameter& parameter)
{
    return parameter.isBoolean()
        || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr;
}

// JUCE's meter categories share the upper half 2 (inputMeter .. otherMeter).
bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    return (((unsigned int) parameter.getCategory() & 0xffff0000u) >> 16) == 2u;
}

void copyText (const juce::String& text, char* destination, size_t capacity)
{
    destination[0] = 0;
    text.copyToUTF8 (destination, capacity);
}

/** Whether JUCE's own parser for this parameter understands `text`. It reads anything
    else as the lowest value or the first choice, which a host would take as the answer. */
bool isReadableText (const juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return choice->choices.contains (text);

    // The word forms match regardless of case. Other text falls through to the number check, so
    // "1" or "0" still pass for a switch.
    if (parameter.isBoolean() && juce::StringArray { "on", "off", "yes", "no", "true", "false" }.contains (text, true))
        return true;

    // A number, as JUCE's parsers read one: leading white space, a sign (its whole-number
    // parser knows only the minus), then digits.
    auto character = text.getCharPointer().findEndOfWhitespace();
    const bool wholeNumber = isWholeNumberParameter (parameter);

    // For example, " -.5" passes: the white space is skipped, then the sign, the dot and a digit
    // are read. "+1" is refused for a switch or an integer, whose parser knows only the minus.
    if (*character == '-' || (*character == '+' && ! wholeNumber))
        ++character;

    if (*character == '.')
        ++character;

    // Only the first digit is checked, so "3abc" passes and JUCE's parser decides what it reads
    // from it.
    return juce::CharacterFunctions::isDigit (*character);
}
} // namespace

//==============================================================================
double ClapParameter::toHostValue (float normalised) const noexcept
{
    if (! hasPlainScale)
        return (double) normalised;

    const auto& range = static_cast<const juce::RangedAudioParameter*> (parameter)->getNormalisableRange();
    // The value is clamped, mapped through the range and rounded. An integer from 0 to 10 at 0.37
    // maps to 3.7, which is reported as 4.
    return std::round ((double) range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

float ClapParameter::toNormalised (double hostValue) const noexcept
{
    // Out-of-range host values are clamped first: 12 on a 0..10 integer becomes 10 before it is
    // rounded and normalised.
    const auto limited = juce::jlimit (minValue, maxValue, hostValue);

    if (! hasPlainScale)
        return (float) limited;

    const auto& range = static_cast<const juce::RangedAudioParameter*> (parameter)->getNormalisableRange();
    return range.convertTo0to1 ((float) std::round (limited));
}

//==============================================================================
clap_id ClapParameterMap::idForParameterID (const juce::String& parameterID) noexcept
{
    // Clearing the top bit keeps every id below 0x80000000, so none can equal CLAP_INVALID_ID.
    return (clap_id) parameterID.hashCode() & 0x7fffffffu;
}

ClapParameterMap::ClapParameterMap (juce::AudioProcessor& processor)
{
    const auto& all = processor.getParameters();
    parameters.reserve ((size_t) all.size());

    for (auto* parameter : all)
    {
        ClapParameter entry;
        entry.parameter = parameter;
        entry.index = parameter->getParameterIndex();
        entry.id = idForParameterID (parameterIdentifier (*parameter));
        // A RangedAudioParameter is also required, because the static_casts in toHostValue and
        // toNormalised rely on it.
        entry.hasPlainScale = isWholeNumberParameter (*parameter)
                           && dynamic_cast<juce::RangedAudioParameter*> (parameter) != nullptr;

        if (entry.hasPlainScale)
        {
            const auto& range = static_cast<juce::RangedAudioParameter*> (parameter)->getNormalisableRange();
            // The ends are rounded to match the rounded values that toHostValue reports.
            entry.minValue = std::round ((double) range.start);
            entry.maxValue = std::round ((double) range.end);
            entry.flags |= CLAP_PARAM_IS_STEPPED;

            if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
                entry.flags |= CLAP_PARAM_IS_ENUM;
        }

        // The default is computed after hasPlainScale and the range are set, so it lies on the
        // same scale as min and max.
        entry.defaultValue = entry.toHostValue (parameter->getDefaultValue());

        if (parameter == processor.getBypassParameter())
            entry.flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;

        // A meter is read-only and never automatable, whatever isAutomatable says.
        if (isMeter (*parameter))
            entry.flags |= CLAP_PARAM_IS_READONLY;
        else if (parameter->isAutomatable())
            entry.flags |= CLAP_PARAM_IS_AUTOMATABLE;

        parameters.push_back (entry);
    }

    indexById.reserve (parameters.size());

    for (size_t i = 0; i < parameters.size(); ++i)
        indexById.emplace_back (parameters[i].id, (uint32_t) i);

    // Pairs sort by id, then by position. Both find overloads rely on this order.
    std::sort (indexById.begin(), indexById.end());

    // Two identifiers with the same hash would make one parameter unreachable for hosts.
    jassert (std::adjacent_find (indexById.begin(), indexById.end(),
                                 [] (auto a, auto b) { return a.first == b.first; }) == indexById.end());
}

const ClapParameter* ClapParameterMap::atIndex (uint32_t index) const noexcept
{
    return index < parameters.size() ? &parameters[index] : nullptr;
}

const ClapParameter* ClapParameterMap::find (clap_id id) const noexcept
{
    const auto found = std::lower_bound (indexById.begin(), indexById.end(), id,
                                         [] (const auto& entry, clap_id wanted) { return entry.first < wanted; });

    return found != indexById.end() && found->first == id ? &parameters[found->second] : nullptr;
}

const ClapParameter* ClapParameterMap::find (clap_id id, const void* cookie) const noexcept
{
    if (cookie != nullptr)
    {
        const auto* candidate = static_cast<const ClapParameter*> (cookie);

        // The cookie is trusted only when it points inside our vector and carries the same id. Any
        // other cookie falls back to the binary search.
        if (candidate >= parameters.data() && candidate < parameters.data() + parameters.size()
            && candidate->id == id)
            return candidate;
    }

    return find (id);
}

bool ClapParameterMap::getInfo (uint32_t index, clap_param_info& info) const
{
    const auto* entry = atIndex (index);

    if (entry == nullptr)
        return false;

    info = {};
    info.id = entry->id;
    info.flags = entry->flags;
    info.cookie = const_cast<ClapParameter*> (entry);
    // The name is cut to one less than the buffer size, leaving room for the terminator.
    copyText (entry->parameter->getName ((int) CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = 0;
    info.min_value = entry->minValue;
    info.max_value = entry->maxValue;
    info.default_value = entry->defaultValue;
    return true;
}

bool ClapParameterMap::getValue (clap_id id, double& value) const
{
    const auto* entry = find (id);

    if (entry == nullptr)
        return false;

    value = entry->toHostValue (entry->parameter->getValue());
    return true;
}

bool ClapParameterMap::valueToText (clap_id id, double value, char* buffer, uint32_t capacity) const
{
    const auto* entry = find (id);

    if (entry == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    // The host value is first brought back to JUCE's normalised scale. The text length is capped
    // at capacity - 1.
    const auto text = entry->parameter->getText (entry->toNormalised (value), (int) capacity - 1);
    copyText (text, buffer, capacity);
    return true;
}

bool ClapParameterMap::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = find (id);

    if (entry == nullptr || text == nullptr)
        return false;

    // The host's text passes the gate before a juce::String steps through it.
    const auto gated = OutsideText::fromUtf8 (text);

    if (! gated.has_value())
        return false;

    const auto parsed = gated->toString();

    // Without this check, JUCE would read unknown text as the lowest value or the first choice,
    // and the host would take that as the answer.
    if (! isReadableText (*entry->parameter, parsed))
        return false;

    const auto normalised = entry->parameter->getValueForText (parsed);

    if (! std::isfinite (normalised))
        return false;

    value = entry->toHostValue (normalised);
    return true;
}
} // namespace pulsotrope::clap
