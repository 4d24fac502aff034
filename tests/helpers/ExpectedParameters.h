/*
 * Holds the expected parameter layout as a table, plus the arithmetic that predicts what a host
 * reads from it. expectedNormalised and expectedPlainValue map between plain and normalised
 * values. Per row they choose either a decibel curve for the gain rows or a power-skewed linear
 * range for the rest. Tests can therefore check a host's readings against the table without
 * building a processor. expectedIndexOf and expectedBypassIndex find rows by position, and
 * expectedHostId recomputes each parameter's numeric host id from its identifier.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

// What every host must see of the parameters: identifiers, names, kinds, ranges and
// defaults, in creation order. Shared by the in-process tests and the module tests.

namespace pulsotrope::testing
{
// In the table, the Int, Bool and Choice rows all have an interval of 1 and whole-number ranges,
// so expectedNormalised snaps their plain values to integers.
enum class Kind { Float, Int, Bool, Choice };

// Rows are aggregate-initialised in field order, so reordering these fields silently reassigns
// every value in the table.
struct ParameterRow
{
    // The identifier that hosts key on and that expectedHostId hashes; expectedIndexOf matches it
    // by text.
    const char* id;
    // The name hosts display, which need not echo the identifier, e.g. "Smooth" for xFadeMs.
    const char* name;
    // The conversions below never read this; they branch only on interval, start, end and skew.
    Kind kind;
    // The plain range start..end, the step interval (0 only on the eight decibel gains, meaning
    // continuous), the skew exponent (1 for linear) and the plain default.
    float start, end, interval, skew, defaultValue;
};

// The whole layout, in the order hosts must see it.
inline const ParameterRow expectedLayout[] = {
    { "inGainA", "In Gain A", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 1.0f },
    { "inGainB", "In Gain B", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 1.0f },
    { "scGainA", "SC Gain A", Kind::Float, 0.001f, 15.849f, 0.0f, 1.0f, 1.0f },
    { "scGainB", "SC Gain B", Kind::Float, 0.001f, 15.849f, 0.0f, 1.0f, 1.0f },
    { "dryGainA", "Dry Gain A", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 0.7079f },
    { "dryGainB", "Dry Gain B", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 0.7079f },
    { "wetGainA", "Wet Gain A", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 0.7079f },
    { "wetGainB", "Wet Gain B", Kind::Float, 0.001f, 3.981f, 0.0f, 1.0f, 0.7079f },
    { "feedbackA", "Feedback A", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.33f },
    { "feedbackB", "Feedback B", Kind::Float, 0.0f, 1.0f, 0.01f, 1.0f, 0.33f },
    { "xFeedbackA", "XFeedback A", Kind::Float, 0.0f, 0.9f, 0.01f, 1.0f, 0.0f },
    { "xFeedbackB", "XFeedback B", Kind::Float, 0.0f, 0.9f, 0.01f, 1.0f, 0.0f },
    { "xFadeMs", "Smooth", Kind::Float, 1.0f, 1000.0f, 0.5f, 0.5f, 100.0f },
    { "minDelA", "Min Del A", Kind::Float, 0.5f, 200.0f, 0.5f, 0.5f, 25.0f },
    { "minDelB", "Min Del B", Kind::Float, 0.5f, 200.0f, 0.5f, 0.5f, 25.0f },
    { "maxDelayMs", "Max Delay", Kind::Float, 251.0f, 10000.0f, 1.0f, 1.0f, 5000.0f },
    { "sensitivityA", "Sensitivity A", Kind::Float, 0.1f, 20.0f, 0.1f, 1.0f, 10.0f },
    { "sensitivityB", "Sensitivity B", Kind::Float, 0.1f, 20.0f, 0.1f, 1.0f, 10.0f },
    { "numeratorIndex", "Numerator", Kind::Int, 0.0f, 12.0f, 1.0f, 1.0f, 0.0f },
    { "denominatorIndex", "Denominator", Kind::Int, 0.0f, 14.0f, 1.0f, 1.0f, 0.0f },
    { "numeratorIndexB", "Numerator B", Kind::Int, 0.0f, 12.0f, 1.0f, 1.0f, 0.0f },
    { "denominatorIndexB", "Denominator B", Kind::Int, 0.0f, 14.0f, 1.0f, 1.0f, 0.0f },
    { "fracLink", "Frac Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "scGainLink", "SC Gain Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "scFilterLink", "SC Filter Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "sensitivityLink", "Sensitivity Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "inGainLink", "In Gain Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "dryGainLink", "Dry Gain Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "wetGainLink", "Wet Gain Link", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "onsetSource", "Onset Source", Kind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f },
    { "fadeMsA", "Fade A", Kind::Float, 6.25f, 2500.0f, 0.01f, 0.3f, 6.25f },
    { "fadeMsB", "Fade B", Kind::Float, 6.25f, 2500.0f, 0.01f, 0.3f, 6.25f },
    { "swellMsA", "Swell A", Kind::Float, 6.25f, 2500.0f, 0.01f, 0.3f, 6.25f },
    { "swellMsB", "Swell B", Kind::Float, 6.25f, 2500.0f, 0.01f, 0.3f, 6.25f },
    { "fadeCurveA", "Fade Curve A", Kind::Float, -1.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    { "fadeCurveB", "Fade Curve B", Kind::Float, -1.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    { "swellCurveA", "Swell Curve A", Kind::Float, -1.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    { "swellCurveB", "Swell Curve B", Kind::Float, -1.0f, 1.0f, 0.001f, 1.0f, 0.0f },
    { "bypass", "Bypass", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "sendMode", "Send Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "fafoMode", "FAFO Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "scMon", "SC Mon", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "holdMode", "Hold Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "linkAll", "Link All", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "lockDelay", "Lock Delay", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "lockAudio", "Lock Audio", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "scHpA", "SC HP A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20.0f },
    { "scLpA", "SC LP A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f },
    { "scHpB", "SC HP B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20.0f },
    { "scLpB", "SC LP B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f },
    { "outFiltHpA", "Out HP A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20.0f },
    { "outFiltHpB", "Out HP B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20.0f },
    { "outFiltHpQA", "Out HP Q A", Kind::Float, 0.3f, 10.0f, 0.001f, 0.35f, 0.707f },
    { "outFiltHpQB", "Out HP Q B", Kind::Float, 0.3f, 10.0f, 0.001f, 0.35f, 0.707f },
    { "outFiltMidFreqA", "Out Mid Freq A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 632.456f },
    { "outFiltMidFreqB", "Out Mid Freq B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 632.456f },
    { "outFiltMidGainA", "Out Mid Gain A", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltMidGainB", "Out Mid Gain B", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltMidQA", "Out Mid Q A", Kind::Float, 0.3f, 17.31f, 0.001f, 0.35f, 0.7f },
    { "outFiltMidQB", "Out Mid Q B", Kind::Float, 0.3f, 17.31f, 0.001f, 0.35f, 0.7f },
    { "outFiltLpA", "Out LP A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f },
    { "outFiltLpB", "Out LP B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 20000.0f },
    { "outFiltLpQA", "Out LP Q A", Kind::Float, 0.3f, 10.0f, 0.001f, 0.35f, 0.707f },
    { "outFiltLpQB", "Out LP Q B", Kind::Float, 0.3f, 10.0f, 0.001f, 0.35f, 0.707f },
    { "outFiltRouteA", "Out Filt Route A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltRouteB", "Out Filt Route B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltDeltaA", "Out Filter Delta A", Kind::Int, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltDeltaB", "Out Filter Delta B", Kind::Int, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltEqModeXA", "Out EQ Mode X A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltEqModeXB", "Out EQ Mode X B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "outFiltBassTiltFreqA", "Out Bass Tilt Freq A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 316.0f },
    { "outFiltBassTiltFreqB", "Out Bass Tilt Freq B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 316.0f },
    { "outFiltBassTiltGainA", "Out Bass Tilt Gain A", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltBassTiltGainB", "Out Bass Tilt Gain B", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltTrebTiltFreqA", "Out Treble Tilt Freq A", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 1264.0f },
    { "outFiltTrebTiltFreqB", "Out Treble Tilt Freq B", Kind::Float, 20.0f, 20000.0f, 1.0f, 0.3f, 1264.0f },
    { "outFiltTrebTiltGainA", "Out Treble Tilt Gain A", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltTrebTiltGainB", "Out Treble Tilt Gain B", Kind::Float, -12.0f, 12.0f, 0.01f, 1.0f, 0.0f },
    { "outFiltChainOrderA", "Out Filt Chain Order A", Kind::Int, 0.0f, 3.0f, 1.0f, 1.0f, 1.0f },
    { "outFiltChainOrderB", "Out Filt Chain Order B", Kind::Int, 0.0f, 3.0f, 1.0f, 1.0f, 1.0f },
    { "panA", "Pan A", Kind::Float, -1.0f, 1.0f, 0.01f, 1.0f, -1.0f },
    { "panB", "Pan B", Kind::Float, -1.0f, 1.0f, 0.01f, 1.0f, 1.0f },
    { "slewSpeedA", "Slew A", Kind::Float, 0.0f, 4000.0f, 0.01f, 1.0f, 0.0f },
    { "slewSpeedB", "Slew B", Kind::Float, 0.0f, 4000.0f, 0.01f, 1.0f, 0.0f },
    { "throwDistA", "Throw A", Kind::Float, 0.0f, 4000.0f, 0.01f, 1.0f, 0.0f },
    { "throwDistB", "Throw B", Kind::Float, 0.0f, 4000.0f, 0.01f, 1.0f, 0.0f },
    { "slewOnA", "Slew On A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "slewOnB", "Slew On B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "throwOnA", "Throw On A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "throwOnB", "Throw On B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "slewBeforeA", "Slew Before A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "slewBeforeB", "Slew Before B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "slewAfterA", "Slew After A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "slewAfterB", "Slew After B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "slewRelativeA", "Slew Relative A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "slewRelativeB", "Slew Relative B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "slewFractionA", "Slew Fraction A", Kind::Choice, 0.0f, 22.0f, 1.0f, 1.0f, 0.0f },
    { "slewFractionB", "Slew Fraction B", Kind::Choice, 0.0f, 22.0f, 1.0f, 1.0f, 0.0f },
    { "throwFractionA", "Throw Fraction A", Kind::Choice, 0.0f, 22.0f, 1.0f, 1.0f, 0.0f },
    { "throwFractionB", "Throw Fraction B", Kind::Choice, 0.0f, 22.0f, 1.0f, 1.0f, 0.0f },
    { "fadeRelativeA", "Fade Relative A", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "fadeRelativeB", "Fade Relative B", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "fadeFractionA", "Fade Fraction A", Kind::Choice, 0.0f, 17.0f, 1.0f, 1.0f, 0.0f },
    { "fadeFractionB", "Fade Fraction B", Kind::Choice, 0.0f, 17.0f, 1.0f, 1.0f, 0.0f },
    { "swellFractionA", "Swell Fraction A", Kind::Choice, 0.0f, 17.0f, 1.0f, 1.0f, 0.0f },
    { "swellFractionB", "Swell Fraction B", Kind::Choice, 0.0f, 17.0f, 1.0f, 1.0f, 0.0f },
    { "msMode", "M/S Mode", Kind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
};

// Equals the number of rows in expectedLayout and bounds expectedIndexOf's search, so adding a row
// means raising this too.
constexpr int expectedParameterCount = 107;

// Gain rows are recognised by shape rather than name: interval 0 together with start 0.001 (-60
// dB) holds for exactly the in, SC, dry and wet gains.
inline bool isDecibelGain (const ParameterRow& row) { return row.interval == 0.0f && row.start == 0.001f; }
// Gain ranges ending above 10 (the SC gains, 15.849 ≈ +24 dB) span 84 dB from -60; the others
// (3.981 ≈ +12 dB) span 72 dB, so each range's top maps to 1.
inline float decibelSpan (const ParameterRow& row)   { return row.end > 10.0f ? 84.0f : 72.0f; }

/** The normalised value a host reads for a plain value: rounded to the step, then mapped
    through the range's skew, or through the decibel scale of the gain ranges. */
inline float expectedNormalised (const ParameterRow& row, float plainValue)
{
    // Decibels are shifted by the -60 dB floor and divided by the span, with no step rounding: the
    // default 0.7079 is about -3 dB, giving 57 / 72 ≈ 0.792, and 0.001 gives 0.
    if (isDecibelGain (row))
        return (20.0f * std::log10 (plainValue) + 60.0f) / decibelSpan (row);

    // Snaps to the nearest step counted from start before mapping: feedbackA at 0.333 becomes
    // 0.33, and numeratorIndex at 4.4 becomes 4.
    if (row.interval > 0.0f)
        plainValue = row.start + row.interval * std::round ((plainValue - row.start) / row.interval);

    // The linear position in the range; minDelA's default of 25 gives 24.5 / 199.5 ≈ 0.1228.
    const auto proportion = (plainValue - row.start) / (row.end - row.start);
    // A skew below 1 stretches the low end: 0.1228 raised to 0.5 reads as ≈ 0.350, and the lowest
    // quarter of the range takes half the normalised scale.
    return row.skew == 1.0f ? proportion : std::pow (proportion, row.skew);
}

/** The plain value a normalised value stands for (not rounded to the step). */
inline float expectedPlainValue (const ParameterRow& row, float normalised)
{
    // Inverts the decibel mapping: normalised 1 on a 72 dB span gives 10^(12/20) ≈ 3.981, and 0
    // gives 0.001.
    if (isDecibelGain (row))
        return std::pow (10.0f, (decibelSpan (row) * normalised - 60.0f) / 20.0f);

    // Undoes the skew with the reciprocal exponent: minDelA at 0.5 gives 0.25, so 0.5 + 199.5 ×
    // 0.25 = 50.375, which lies off the 0.5 step because nothing rounds here.
    const auto proportion = row.skew == 1.0f ? normalised : std::pow (normalised, 1.0f / row.skew);
    return row.start + (row.end - row.start) * proportion;
}

// The default goes through the same rounding and skew, e.g. xFadeMs at 100 with skew 0.5 gives
// sqrt (99 / 999) ≈ 0.315.
inline float expectedNormalisedDefault (const ParameterRow& row) { return expectedNormalised (row, row.defaultValue); }

/** The plain value of a parameter in a new instance: its default, except where the reset
    every instance starts from gives another value (the chain orders: layout default 1,
    reset 3, read by no processing). */
inline float expectedStartingValue (const ParameterRow& row)
{
    // rfind at position 0 can only match at the start, so this is a prefix test that catches
    // outFiltChainOrderA and B and no other row.
    return std::string_view (row.id).rfind ("outFiltChainOrder", 0) == 0 ? 3.0f : row.defaultValue;
}

/** The position of a parameter in the layout, or -1. */
inline int expectedIndexOf (const char* id)
{
    // Compares text, not pointers, so an identifier from any string is found; the scan over the
    // rows is linear.
    for (int i = 0; i < expectedParameterCount; ++i)
        if (std::string_view (expectedLayout[i].id) == id)
            return i;
    // An unknown identifier returns -1, which callers must check before indexing expectedLayout.
    return -1;
}

// The bypass row's position in expectedLayout, counted from 0; it shifts if rows are inserted
// before it.
constexpr int expectedBypassIndex = 38;

/** The number both modules give a parameter for hosts: JUCE's string hash of its
    identifier (h = 31 h + character) with the top bit cleared. */
constexpr uint32_t expectedHostId (const char* id)
{
    // Works in uint32_t so the multiplication wraps modulo 2^32 with defined behaviour, and is
    // constexpr so it can be checked at compile time: "ab" gives 31 × 97 + 98 = 3105.
    uint32_t hash = 0;

    // Each byte is read as uint8_t, so a character above 127 adds 128..255 instead of a negative
    // signed-char value.
    for (; *id != 0; ++id)
        hash = 31u * hash + (uint8_t) *id;

    // Clearing bit 31 keeps the result within 0..2^31 - 1, so it stays non-negative when stored as
    // a signed 32-bit int.
    return hash & 0x7fffffffu;
}
} // namespace pulsotrope::testing
