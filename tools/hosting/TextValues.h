#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace pulsotrope::hosting
{
/** The number a whole text spells ("0.6", "-3", "1e-3", surrounding spaces allowed), or
    nothing when the text is anything else ("0.6x", "", "nan", "1/4"): juce::String's own
    getDoubleValue() reads "0.6x" as 0.6 and "abc" as 0, which a command line must not. */
inline std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

/** The whole number a text spells in plain digits ("3", "-12"), or nothing for anything
    else ("3.5", "3x", "1e3", "+3", " 64", "3.0"): a count or a rate is typed as digits. */
inline std::optional<juce::int64> parseWholeNumber (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;

    if (digits.isEmpty() || digits.length() > 15 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;

    const auto magnitude = digits.getLargeIntValue();
    return text.startsWithChar ('-') ? -magnitude : magnitude;
}
} // namespace pulsotrope::hosting
