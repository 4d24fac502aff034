#include "processor/PulsotropeProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <type_traits>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

/** A gain range whose 0..1 scale is linear in decibels from -60 dB to (dbSpan - 60) dB.
    The snap function leaves values alone, so the top of the scale may lie a hair above
    the nominal end. */
juce::NormalisableRange<float> makeDecibelGainRange (float nominalEnd, float dbSpan)
{
    return { 0.001f, nominalEnd,
             [dbSpan] (float, float, float proportion)
             {
                 return std::pow (10.0f, (dbSpan * proportion - 60.0f) / 20.0f);
             },
             [dbSpan] (float, float, float gain)
             {
                 if (gain < 0.000001f)
                     return 0.0f;

                 const auto proportion = (20.0f * std::log10 (gain) + 60.0f) / dbSpan;
                 return proportion < 0.0f ? 0.0f : (proportion > 1.0f ? 1.0f : proportion);
             },
             [] (float, float, float value) { return value; } };
}

juce::NormalisableRange<float> makeInOutGainRange()     { return makeDecibelGainRange (3.981f, 72.0f); }
juce::NormalisableRange<float> makeSidechainGainRange() { return makeDecibelGainRange (15.849f, 84.0f); }

juce::StringArray onsetSourceChoices()
{
    return { "Main", "SC", "MIDI" };
}

juce::StringArray glideFractionChoices()
{
    return { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3", "3/4", "1", "5/4",
             "3/2", "7/4", "2", "9/4", "5/2", "11/4", "3", "13/4", "7/2", "15/4", "4" };
}

juce::StringArray envelopeFractionChoices()
{
    return { "min", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3",
             "3/4", "1/1", "5/4", "3/2", "5/3", "7/4", "2/1", "9/4", "5/2" };
}

/** `range`, but converting a proportion that is not a number into `presentValue()`. */
juce::NormalisableRange<float> withNanAsPresentValue (const juce::NormalisableRange<float>& range,
                                                      std::function<float()> presentValue)
{
    juce::NormalisableRange<float> guarded { range.start, range.end,
                                             [range, presentValue] (float, float, float proportion)
                                             {
                                                 return std::isnan (proportion) ? presentValue() : range.convertFrom0to1 (proportion);
                                             },
                                             [range] (float, float, float value) { return range.convertTo0to1 (value); },
                                             [range] (float, float, float value) { return range.snapToLegalValue (value); } };
    guarded.interval = range.interval;
    guarded.skew = range.skew;
    guarded.symmetricSkew = range.symmetricSkew;
    return guarded;
}

/** A parameter that a NaN from the host leaves at the value it has.

    JUCE's parameters take any normalised value they are given, and JUCE's VST3 client
    passes one from the host on unchecked, from the edit controller and from the process
    data alike (our CLAP wrapper refuses a NaN itself). A float or a switch would then
    hold NaN, and the engine, the saved state and the editor with it; an index or a
    choice would drop to whatever NaN rounds to. Here converting a NaN gives the present
    value, which is what a float, an index and a choice then store; infinities and values
    outside 0..1 still go to the ends of the range, as in JUCE. */
template <typename Framework>
class NanKeepsValue : public Framework
{
public:
    using Framework::Framework;

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return finiteRange; }

private:
    float presentValue() const
    {
        if constexpr (std::is_same_v<Framework, juce::AudioParameterChoice>)
            return (float) this->getIndex();
        else
            return (float) this->get();
    }

    const juce::NormalisableRange<float> finiteRange { withNanAsPresentValue (Framework::getNormalisableRange(),
                                                                              [this] { return presentValue(); }) };
};

/** A switch stores the normalised value it is given as it is, so a NaN it stores is put
    back to the last value at once, before any listener hears of the change. */
class SwitchParameter final : public NanKeepsValue<juce::AudioParameterBool>
{
public:
    using NanKeepsValue::NanKeepsValue;

protected:
    void valueChanged (bool) override
    {
        auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
        const auto stored = parameter.getValue();

        if (std::isnan (stored))
            parameter.setValue (lastValue.load (std::memory_order_relaxed));
        else
            lastValue.store (stored, std::memory_order_relaxed);
    }

private:
    std::atomic<float> lastValue { get() ? 1.0f : 0.0f };
};

/** A float parameter whose text, read back, gives the same text. JUCE reads a text as the
    number's place on the 0..1 scale, and the gains' decibel conversions, in single
    precision, can land it a step or two of that scale beside the value the text was made
    from, whose text differs in its last digit (for about 2 % of the upper half of the
    gains' scale). Then the nearest value whose text shows the same number is taken
    instead; a number typed with fewer digits ("0.3") is read the same way. */
class FloatParameter final : public NanKeepsValue<juce::AudioParameterFloat>
{
public:
    using NanKeepsValue::NanKeepsValue;

private:
    // Further than the conversions ever miss by; each side.
    static constexpr int stepsToSearch = 4;

    float getValueForText (const juce::String& text) const override
    {
        const auto number = text.getFloatValue();
        const auto& parameter = static_cast<const juce::AudioProcessorParameter&> (*this);

        // "nan" leaves the parameter as it is, as a NaN value does.
        if (std::isnan (number))
            return parameter.getValue();

        const auto read = convertTo0to1 (number);
        const auto showsNumber = [&] (float candidate) { return parameter.getText (candidate, 0).getFloatValue() == number; };

        if (showsNumber (read))
            return read;

        auto below = read, above = read;

        for (int step = 0; step < stepsToSearch; ++step)
        {
            above = std::nextafter (above, 2.0f);
            below = std::nextafter (below, -1.0f);

            if (above <= 1.0f && showsNumber (above))
                return above;

            if (below >= 0.0f && showsNumber (below))
                return below;
        }

        return read;
    }
};

void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range, float defaultValue)
{
    layout.add (std::make_unique<FloatParameter> (juce::ParameterID { id, 0 }, name, range, defaultValue));
}

/** An integer parameter that hosts see as stepped. JUCE 7's AudioParameterInt does not
    count as discrete, so its VST3 client reports no steps and hosts show the fraction
    indices and the filter's delta and chain order as continuous 0..1 controls. The values,
    their text and the stored state are the plain AudioParameterInt's. */
class SteppedIntParameter final : public NanKeepsValue<juce::AudioParameterInt>
{
public:
    using NanKeepsValue::NanKeepsValue;

    bool isDiscrete() const override { return true; }
};

void addInt (Layout& layout, const char* id, const char* name, int minValue, int maxValue, int defaultValue)
{
    layout.add (std::make_unique<SteppedIntParameter> (juce::ParameterID { id, 0 }, name, minValue, maxValue, defaultValue));
}

void addBool (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<SwitchParameter> (juce::ParameterID { id, 0 }, name, defaultValue));
}

void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& choices, int defaultIndex)
{
    layout.add (std::make_unique<NanKeepsValue<juce::AudioParameterChoice>> (juce::ParameterID { id, 0 }, name, choices, defaultIndex));
}
} // namespace

// The order below is the order in which hosts list the parameters: never reorder it.
juce::AudioProcessorValueTreeState::ParameterLayout PulsotropeProcessor::createParameterLayout()
{
    Layout layout;

    addFloat (layout, PID_IN_GAIN_A, "In Gain A", makeInOutGainRange(), 1.0f);
    addFloat (layout, PID_IN_GAIN_B, "In Gain B", makeInOutGainRange(), 1.0f);
    addFloat (layout, PID_SC_GAIN_A, "SC Gain A", makeSidechainGainRange(), 1.0f);
    addFloat (layout, PID_SC_GAIN_B, "SC Gain B", makeSidechainGainRange(), 1.0f);
    addFloat (layout, PID_DRY_GAIN_A, "Dry Gain A", makeInOutGainRange(), 0.7079f);
    addFloat (layout, PID_DRY_GAIN_B, "Dry Gain B", makeInOutGainRange(), 0.7079f);
    addFloat (layout, PID_WET_GAIN_A, "Wet Gain A", makeInOutGainRange(), 0.7079f);
    addFloat (layout, PID_WET_GAIN_B, "Wet Gain B", makeInOutGainRange(), 0.7079f);
    addFloat (layout, PID_FEEDBACK_A, "Feedback A", { 0.0f, 1.0f, 0.01f, 1.0f }, 0.33f);
    addFloat (layout, PID_FEEDBACK_B, "Feedback B", { 0.0f, 1.0f, 0.01f, 1.0f }, 0.33f);
    addFloat (layout, PID_XFEEDBACK_A, "XFeedback A", { 0.0f, 0.9f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_XFEEDBACK_B, "XFeedback B", { 0.0f, 0.9f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_XFADE_MS, "Smooth", { 1.0f, 1000.0f, 0.5f, 0.5f }, 100.0f);
    addFloat (layout, PID_MIN_DEL_A, "Min Del A", { 0.5f, 200.0f, 0.5f, 0.5f }, 25.0f);
    addFloat (layout, PID_MIN_DEL_B, "Min Del B", { 0.5f, 200.0f, 0.5f, 0.5f }, 25.0f);
    addFloat (layout, PID_MAX_DELAY_MS, "Max Delay", { 251.0f, 10000.0f, 1.0f, 1.0f }, 5000.0f);
    addFloat (layout, PID_SENSITIVITY_A, "Sensitivity A", { 0.1f, 20.0f, 0.1f, 1.0f }, 10.0f);
    addFloat (layout, PID_SENSITIVITY_B, "Sensitivity B", { 0.1f, 20.0f, 0.1f, 1.0f }, 10.0f);
    addInt (layout, PID_NUM_INDEX, "Numerator", 0, 12, 0);
    addInt (layout, PID_DEN_INDEX, "Denominator", 0, 14, 0);
    addInt (layout, PID_NUM_INDEX_B, "Numerator B", 0, 12, 0);
    addInt (layout, PID_DEN_INDEX_B, "Denominator B", 0, 14, 0);
    addBool (layout, PID_FRAC_LINK, "Frac Link", true);
    addBool (layout, PID_SC_GAIN_LINK, "SC Gain Link", true);
    addBool (layout, PID_SC_FILTER_LINK, "SC Filter Link", true);
    addBool (layout, PID_SENSITIVITY_LINK, "Sensitivity Link", true);
    addBool (layout, PID_IN_GAIN_LINK, "In Gain Link", true);
    addBool (layout, PID_DRY_GAIN_LINK, "Dry Gain Link", true);
    addBool (layout, PID_WET_GAIN_LINK, "Wet Gain Link", true);
    addChoice (layout, PID_ONSET_SOURCE, "Onset Source", onsetSourceChoices(), ONSET_MAIN);
    addFloat (layout, PID_FADE_MS_A, "Fade A", { 6.25f, 2500.0f, 0.01f, 0.3f }, 6.25f);
    addFloat (layout, PID_FADE_MS_B, "Fade B", { 6.25f, 2500.0f, 0.01f, 0.3f }, 6.25f);
    addFloat (layout, PID_SWELL_MS_A, "Swell A", { 6.25f, 2500.0f, 0.01f, 0.3f }, 6.25f);
    addFloat (layout, PID_SWELL_MS_B, "Swell B", { 6.25f, 2500.0f, 0.01f, 0.3f }, 6.25f);
    addFloat (layout, PID_FADE_CURVE_A, "Fade Curve A", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    addFloat (layout, PID_FADE_CURVE_B, "Fade Curve B", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    addFloat (layout, PID_SWELL_CURVE_A, "Swell Curve A", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    addFloat (layout, PID_SWELL_CURVE_B, "Swell Curve B", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    addBool (layout, PID_BYPASS, "Bypass", false);
    addBool (layout, PID_SEND_MODE, "Send Mode", false);
    addBool (layout, PID_FAFO_MODE, "FAFO Mode", false);
    addBool (layout, PID_SC_MON, "SC Mon", false);
    addBool (layout, PID_HOLD_MODE, "Hold Mode", false);
    addBool (layout, PID_LINK_ALL, "Link All", false);
    addBool (layout, PID_LOCK_DELAY, "Lock Delay", false);
    addBool (layout, PID_LOCK_AUDIO, "Lock Audio", false);
    addFloat (layout, PID_SC_HP_A, "SC HP A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20.0f);
    addFloat (layout, PID_SC_LP_A, "SC LP A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20000.0f);
    addFloat (layout, PID_SC_HP_B, "SC HP B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20.0f);
    addFloat (layout, PID_SC_LP_B, "SC LP B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20000.0f);
    addFloat (layout, PID_OUT_FILT_HP_A, "Out HP A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20.0f);
    addFloat (layout, PID_OUT_FILT_HP_B, "Out HP B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20.0f);
    addFloat (layout, PID_OUT_FILT_HP_Q_A, "Out HP Q A", { 0.3f, 10.0f, 0.001f, 0.35f }, 0.707f);
    addFloat (layout, PID_OUT_FILT_HP_Q_B, "Out HP Q B", { 0.3f, 10.0f, 0.001f, 0.35f }, 0.707f);
    addFloat (layout, PID_OUT_FILT_MID_FREQ_A, "Out Mid Freq A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 632.456f);
    addFloat (layout, PID_OUT_FILT_MID_FREQ_B, "Out Mid Freq B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 632.456f);
    addFloat (layout, PID_OUT_FILT_MID_GAIN_A, "Out Mid Gain A", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_OUT_FILT_MID_GAIN_B, "Out Mid Gain B", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_OUT_FILT_MID_Q_A, "Out Mid Q A", { 0.3f, 17.31f, 0.001f, 0.35f }, 0.7f);
    addFloat (layout, PID_OUT_FILT_MID_Q_B, "Out Mid Q B", { 0.3f, 17.31f, 0.001f, 0.35f }, 0.7f);
    addFloat (layout, PID_OUT_FILT_LP_A, "Out LP A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20000.0f);
    addFloat (layout, PID_OUT_FILT_LP_B, "Out LP B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 20000.0f);
    addFloat (layout, PID_OUT_FILT_LP_Q_A, "Out LP Q A", { 0.3f, 10.0f, 0.001f, 0.35f }, 0.707f);
    addFloat (layout, PID_OUT_FILT_LP_Q_B, "Out LP Q B", { 0.3f, 10.0f, 0.001f, 0.35f }, 0.707f);
    addBool (layout, PID_OUT_FILT_ROUTE_A, "Out Filt Route A", false);
    addBool (layout, PID_OUT_FILT_ROUTE_B, "Out Filt Route B", false);
    addInt (layout, PID_OUT_FILT_DELTA_A, "Out Filter Delta A", 0, 2, 0);
    addInt (layout, PID_OUT_FILT_DELTA_B, "Out Filter Delta B", 0, 2, 0);
    addBool (layout, PID_OUT_FILT_EQ_MODE_X_A, "Out EQ Mode X A", false);
    addBool (layout, PID_OUT_FILT_EQ_MODE_X_B, "Out EQ Mode X B", false);
    addFloat (layout, PID_OUT_FILT_BASS_TILT_FREQ_A, "Out Bass Tilt Freq A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 316.0f);
    addFloat (layout, PID_OUT_FILT_BASS_TILT_FREQ_B, "Out Bass Tilt Freq B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 316.0f);
    addFloat (layout, PID_OUT_FILT_BASS_TILT_GAIN_A, "Out Bass Tilt Gain A", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_OUT_FILT_BASS_TILT_GAIN_B, "Out Bass Tilt Gain B", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_OUT_FILT_TREB_TILT_FREQ_A, "Out Treble Tilt Freq A", { 20.0f, 20000.0f, 1.0f, 0.3f }, 1264.0f);
    addFloat (layout, PID_OUT_FILT_TREB_TILT_FREQ_B, "Out Treble Tilt Freq B", { 20.0f, 20000.0f, 1.0f, 0.3f }, 1264.0f);
    addFloat (layout, PID_OUT_FILT_TREB_TILT_GAIN_A, "Out Treble Tilt Gain A", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_OUT_FILT_TREB_TILT_GAIN_B, "Out Treble Tilt Gain B", { -12.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    addInt (layout, PID_OUT_FILT_CHAIN_ORDER_A, "Out Filt Chain Order A", 0, 3, 1);
    addInt (layout, PID_OUT_FILT_CHAIN_ORDER_B, "Out Filt Chain Order B", 0, 3, 1);
    addFloat (layout, PID_PAN_A, "Pan A", { -1.0f, 1.0f, 0.01f, 1.0f }, -1.0f);
    addFloat (layout, PID_PAN_B, "Pan B", { -1.0f, 1.0f, 0.01f, 1.0f }, 1.0f);
    addFloat (layout, PID_SLEW_MS_A, "Slew A", { 0.0f, 4000.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_SLEW_MS_B, "Slew B", { 0.0f, 4000.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_THROW_MS_A, "Throw A", { 0.0f, 4000.0f, 0.01f, 1.0f }, 0.0f);
    addFloat (layout, PID_THROW_MS_B, "Throw B", { 0.0f, 4000.0f, 0.01f, 1.0f }, 0.0f);
    addBool (layout, PID_SLEW_ON_A, "Slew On A", false);
    addBool (layout, PID_SLEW_ON_B, "Slew On B", false);
    addBool (layout, PID_THROW_ON_A, "Throw On A", false);
    addBool (layout, PID_THROW_ON_B, "Throw On B", false);
    addBool (layout, PID_SLEW_BEFORE_A, "Slew Before A", true);
    addBool (layout, PID_SLEW_BEFORE_B, "Slew Before B", true);
    addBool (layout, PID_SLEW_AFTER_A, "Slew After A", false);
    addBool (layout, PID_SLEW_AFTER_B, "Slew After B", false);
    addBool (layout, PID_SLEW_RELATIVE_A, "Slew Relative A", true);
    addBool (layout, PID_SLEW_RELATIVE_B, "Slew Relative B", true);
    addChoice (layout, PID_SLEW_FRACTION_A, "Slew Fraction A", glideFractionChoices(), 0);
    addChoice (layout, PID_SLEW_FRACTION_B, "Slew Fraction B", glideFractionChoices(), 0);
    addChoice (layout, PID_THROW_FRACTION_A, "Throw Fraction A", glideFractionChoices(), 0);
    addChoice (layout, PID_THROW_FRACTION_B, "Throw Fraction B", glideFractionChoices(), 0);
    addBool (layout, PID_FADE_RELATIVE_A, "Fade Relative A", true);
    addBool (layout, PID_FADE_RELATIVE_B, "Fade Relative B", true);
    addChoice (layout, PID_FADE_FRACTION_A, "Fade Fraction A", envelopeFractionChoices(), 0);
    addChoice (layout, PID_FADE_FRACTION_B, "Fade Fraction B", envelopeFractionChoices(), 0);
    addChoice (layout, PID_SWELL_FRACTION_A, "Swell Fraction A", envelopeFractionChoices(), 0);
    addChoice (layout, PID_SWELL_FRACTION_B, "Swell Fraction B", envelopeFractionChoices(), 0);
    addBool (layout, PID_MS_MODE, "M/S Mode", false);

    return layout;
}
