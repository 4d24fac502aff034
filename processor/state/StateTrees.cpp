/*
 * Reads and edits parameter state trees, whose "PARAM" children each hold an "id" and a "value"
 * property. Stored numbers, whether text or numeric vars, end as floats only when finite and
 * within float range. Text goes through readNumberText, which parses with std::from_chars and so
 * ignores the locale.
 */
#include "processor/state/StateTrees.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

std::optional<float> parseNumber (const juce::String& text)
{
    return readNumberText (text.trim().toStdString());
}
} // namespace

// Locale-independent: hosts may run with a locale whose decimal separator is a comma.
std::optional<float> readNumberText (std::string_view text)
{
    const auto* begin = text.data();
    const auto* end = begin + text.size();

    // std::from_chars takes no leading plus, so it is skipped here; the empty check after parsing
    // then also refuses a lone "+".
    if (begin != end && *begin == '+')
        ++begin;

    double parsed = 0.0;
    const auto result = std::from_chars (begin, end, parsed);

    // A text of which only the start parses, such as "0.5x", leaves ptr before end and is refused.
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return std::nullopt;

    // from_chars reads "inf" and "nan", and "1e39" becomes a double beyond any float, so all three
    // give nothing.
    if (! std::isfinite (parsed) || std::abs (parsed) > (double) std::numeric_limits<float>::max())
        return std::nullopt;

    return (float) parsed;
}

void stripParamsFromState (juce::ValueTree tree, std::initializer_list<juce::StringRef> ids)
{
    // Walks backwards so that removing child i leaves the indices still to visit unchanged.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);

        if (! child.hasType (paramType))
            continue;

        const auto childId = child.getProperty (idProperty).toString();

        for (const auto& id : ids)
        {
            if (childId == id)
            {
                tree.removeChild (i, nullptr);
                break;
            }
        }
    }
}

juce::ValueTree findParamChild (const juce::ValueTree& state, juce::StringRef id)
{
    for (const auto& child : state)
        if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
            return child;

    return {};
}

std::optional<float> readStoredNumber (const juce::var& value)
{
    if (value.isString())
        return parseNumber (value.toString());

    // A bool reads as 0 or 1; any other var type, such as void or an array, gives nothing.
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        const auto number = (double) value;

        if (std::isfinite (number) && std::abs (number) <= (double) std::numeric_limits<float>::max())
            return (float) number;
    }

    return std::nullopt;
}

bool hasUsableValue (const juce::ValueTree& paramChild)
{
    const auto* value = paramChild.getPropertyPointer (valueProperty);
    return value == nullptr || readStoredNumber (*value).has_value();
}

juce::ValueTree makeParamChild (juce::StringRef id, float value)
{
    juce::ValueTree child (paramType);
    child.setProperty (idProperty, juce::String (id), nullptr);
    child.setProperty (valueProperty, value, nullptr);
    return child;
}

void setParamValue (juce::ValueTree state, juce::StringRef id, float value)
{
    // Only the first child with this id changes; later duplicates keep their values.
    if (auto child = findParamChild (state, id); child.isValid())
        child.setProperty (valueProperty, value, nullptr);
    else
        state.appendChild (makeParamChild (id, value), nullptr);
}
