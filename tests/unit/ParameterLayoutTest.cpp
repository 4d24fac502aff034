/*
 * Checks the processor's parameters against a table of expected layout: their order, ids, names,
 * kinds, ranges, steps, skews and defaults, and that the identifier constants name the same
 * parameters. Gain parameters are tested on a scale linear in decibels, including its unclamped
 * ends and text round trips. Choice texts are checked, and host values that are NaN, infinite or
 * outside 0..1 are fed in through the notifying setter to see where each parameter ends up. A
 * fixture holds one processor, and its lookup by id records a failure for an unknown id.
 */
#include "processor/PulsotropeProcessor.h"
#include "tests/helpers/ExpectedParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace pulsotrope::testing;

// Pairs a PID constant of the processor with the id text it must equal.
struct ConstantRow
{
    const char* constant;
    const char* id;
};

// One row per parameter, 107 in all, a count the test checks. The id text is fixed by this table,
// not by the constant's name: PID_SLEW_MS_A must read "slewSpeedA".
const ConstantRow expectedConstants[] = {
    { PulsotropeProcessor::PID_IN_GAIN_A, "inGainA" },
    { PulsotropeProcessor::PID_IN_GAIN_B, "inGainB" },
    { PulsotropeProcessor::PID_SC_GAIN_A, "scGainA" },
    { PulsotropeProcessor::PID_SC_GAIN_B, "scGainB" },
    { PulsotropeProcessor::PID_DRY_GAIN_A, "dryGainA" },
    { PulsotropeProcessor::PID_DRY_GAIN_B, "dryGainB" },
    { PulsotropeProcessor::PID_WET_GAIN_A, "wetGainA" },
    { PulsotropeProcessor::PID_WET_GAIN_B, "wetGainB" },
    { PulsotropeProcessor::PID_FEEDBACK_A, "feedbackA" },
    { PulsotropeProcessor::PID_FEEDBACK_B, "feedbackB" },
    { PulsotropeProcessor::PID_XFEEDBACK_A, "xFeedbackA" },
    { PulsotropeProcessor::PID_XFEEDBACK_B, "xFeedbackB" },
    { PulsotropeProcessor::PID_XFADE_MS, "xFadeMs" },
    { PulsotropeProcessor::PID_MIN_DEL_A, "minDelA" },
    { PulsotropeProcessor::PID_MIN_DEL_B, "minDelB" },
    { PulsotropeProcessor::PID_MAX_DELAY_MS, "maxDelayMs" },
    { PulsotropeProcessor::PID_SENSITIVITY_A, "sensitivityA" },
    { PulsotropeProcessor::PID_SENSITIVITY_B, "sensitivityB" },
    { PulsotropeProcessor::PID_NUM_INDEX, "numeratorIndex" },
    { PulsotropeProcessor::PID_DEN_INDEX, "denominatorIndex" },
    { PulsotropeProcessor::PID_NUM_INDEX_B, "numeratorIndexB" },
    { PulsotropeProcessor::PID_DEN_INDEX_B, "denominatorIndexB" },
    { PulsotropeProcessor::PID_FRAC_LINK, "fracLink" },
    { PulsotropeProcessor::PID_SC_GAIN_LINK, "scGainLink" },
    { PulsotropeProcessor::PID_SC_FILTER_LINK, "scFilterLink" },
    { PulsotropeProcessor::PID_SENSITIVITY_LINK, "sensitivityLink" },
    { PulsotropeProcessor::PID_IN_GAIN_LINK, "inGainLink" },
    { PulsotropeProcessor::PID_DRY_GAIN_LINK, "dryGainLink" },
    { PulsotropeProcessor::PID_WET_GAIN_LINK, "wetGainLink" },
    { PulsotropeProcessor::PID_ONSET_SOURCE, "onsetSource" },
    { PulsotropeProcessor::PID_FADE_MS_A, "fadeMsA" },
    { PulsotropeProcessor::PID_FADE_MS_B, "fadeMsB" },
    { PulsotropeProcessor::PID_SWELL_MS_A, "swellMsA" },
    { PulsotropeProcessor::PID_SWELL_MS_B, "swellMsB" },
    { PulsotropeProcessor::PID_FADE_CURVE_A, "fadeCurveA" },
    { PulsotropeProcessor::PID_FADE_CURVE_B, "fadeCurveB" },
    { PulsotropeProcessor::PID_SWELL_CURVE_A, "swellCurveA" },
    { PulsotropeProcessor::PID_SWELL_CURVE_B, "swellCurveB" },
    { PulsotropeProcessor::PID_BYPASS, "bypass" },
    { PulsotropeProcessor::PID_SEND_MODE, "sendMode" },
    { PulsotropeProcessor::PID_FAFO_MODE, "fafoMode" },
    { PulsotropeProcessor::PID_SC_MON, "scMon" },
    { PulsotropeProcessor::PID_HOLD_MODE, "holdMode" },
    { PulsotropeProcessor::PID_LINK_ALL, "linkAll" },
    { PulsotropeProcessor::PID_LOCK_DELAY, "lockDelay" },
    { PulsotropeProcessor::PID_LOCK_AUDIO, "lockAudio" },
    { PulsotropeProcessor::PID_SC_HP_A, "scHpA" },
    { PulsotropeProcessor::PID_SC_LP_A, "scLpA" },
    { PulsotropeProcessor::PID_SC_HP_B, "scHpB" },
    { PulsotropeProcessor::PID_SC_LP_B, "scLpB" },
    { PulsotropeProcessor::PID_OUT_FILT_HP_A, "outFiltHpA" },
    { PulsotropeProcessor::PID_OUT_FILT_HP_B, "outFiltHpB" },
    { PulsotropeProcessor::PID_OUT_FILT_HP_Q_A, "outFiltHpQA" },
    { PulsotropeProcessor::PID_OUT_FILT_HP_Q_B, "outFiltHpQB" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_FREQ_A, "outFiltMidFreqA" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_FREQ_B, "outFiltMidFreqB" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_GAIN_A, "outFiltMidGainA" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_GAIN_B, "outFiltMidGainB" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_Q_A, "outFiltMidQA" },
    { PulsotropeProcessor::PID_OUT_FILT_MID_Q_B, "outFiltMidQB" },
    { PulsotropeProcessor::PID_OUT_FILT_LP_A, "outFiltLpA" },
    { PulsotropeProcessor::PID_OUT_FILT_LP_B, "outFiltLpB" },
    { PulsotropeProcessor::PID_OUT_FILT_LP_Q_A, "outFiltLpQA" },
    { PulsotropeProcessor::PID_OUT_FILT_LP_Q_B, "outFiltLpQB" },
    { PulsotropeProcessor::PID_OUT_FILT_ROUTE_A, "outFiltRouteA" },
    { PulsotropeProcessor::PID_OUT_FILT_ROUTE_B, "outFiltRouteB" },
    { PulsotropeProcessor::PID_OUT_FILT_DELTA_A, "outFiltDeltaA" },
    { PulsotropeProcessor::PID_OUT_FILT_DELTA_B, "outFiltDeltaB" },
    { PulsotropeProcessor::PID_OUT_FILT_EQ_MODE_X_A, "outFiltEqModeXA" },
    { PulsotropeProcessor::PID_OUT_FILT_EQ_MODE_X_B, "outFiltEqModeXB" },
    { PulsotropeProcessor::PID_OUT_FILT_BASS_TILT_FREQ_A, "outFiltBassTiltFreqA" },
    { PulsotropeProcessor::PID_OUT_FILT_BASS_TILT_FREQ_B, "outFiltBassTiltFreqB" },
    { PulsotropeProcessor::PID_OUT_FILT_BASS_TILT_GAIN_A, "outFiltBassTiltGainA" },
    { PulsotropeProcessor::PID_OUT_FILT_BASS_TILT_GAIN_B, "outFiltBassTiltGainB" },
    { PulsotropeProcessor::PID_OUT_FILT_TREB_TILT_FREQ_A, "outFiltTrebTiltFreqA" },
    { PulsotropeProcessor::PID_OUT_FILT_TREB_TILT_FREQ_B, "outFiltTrebTiltFreqB" },
    { PulsotropeProcessor::PID_OUT_FILT_TREB_TILT_GAIN_A, "outFiltTrebTiltGainA" },
    { PulsotropeProcessor::PID_OUT_FILT_TREB_TILT_GAIN_B, "outFiltTrebTiltGainB" },
    { PulsotropeProcessor::PID_OUT_FILT_CHAIN_ORDER_A, "outFiltChainOrderA" },
    { PulsotropeProcessor::PID_OUT_FILT_CHAIN_ORDER_B, "outFiltChainOrderB" },
    { PulsotropeProcessor::PID_PAN_A, "panA" },
    { PulsotropeProcessor::PID_PAN_B, "panB" },
    { PulsotropeProcessor::PID_SLEW_MS_A, "slewSpeedA" },
    { PulsotropeProcessor::PID_SLEW_MS_B, "slewSpeedB" },
    { PulsotropeProcessor::PID_THROW_MS_A, "throwDistA" },
    { PulsotropeProcessor::PID_THROW_MS_B, "throwDistB" },
    { PulsotropeProcessor::PID_SLEW_ON_A, "slewOnA" },
    { PulsotropeProcessor::PID_SLEW_ON_B, "slewOnB" },
    { PulsotropeProcessor::PID_THROW_ON_A, "throwOnA" },
    { PulsotropeProcessor::PID_THROW_ON_B, "throwOnB" },
    { PulsotropeProcessor::PID_SLEW_BEFORE_A, "slewBeforeA" },
    { PulsotropeProcessor::PID_SLEW_BEFORE_B, "slewBeforeB" },
    { PulsotropeProcessor::PID_SLEW_AFTER_A, "slewAfterA" },
    { PulsotropeProcessor::PID_SLEW_AFTER_B, "slewAfterB" },
    { PulsotropeProcessor::PID_SLEW_RELATIVE_A, "slewRelativeA" },
    { PulsotropeProcessor::PID_SLEW_RELATIVE_B, "slewRelativeB" },
    { PulsotropeProcessor::PID_SLEW_FRACTION_A, "slewFractionA" },
    { PulsotropeProcessor::PID_SLEW_FRACTION_B, "slewFractionB" },
    { PulsotropeProcessor::PID_THROW_FRACTION_A, "throwFractionA" },
    { PulsotropeProcessor::PID_THROW_FRACTION_B, "throwFractionB" },
    { PulsotropeProcessor::PID_FADE_RELATIVE_A, "fadeRelativeA" },
    { PulsotropeProcessor::PID_FADE_RELATIVE_B, "fadeRelativeB" },
    { PulsotropeProcessor::PID_FADE_FRACTION_A, "fadeFractionA" },
    { PulsotropeProcessor::PID_FADE_FRACTION_B, "fadeFractionB" },
    { PulsotropeProcessor::PID_SWELL_FRACTION_A, "swellFractionA" },
    { PulsotropeProcessor::PID_SWELL_FRACTION_B, "swellFractionB" },
    { PulsotropeProcessor::PID_MS_MODE, "msMode" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // Looks the parameter up by id in the processor's value tree state and returns a reference to
    // it.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    PulsotropeProcessor processor;
};

// Classifies a parameter by its JUCE class; any parameter that is not a bool, choice or int
// parameter counts as Float.
Kind kindOf (juce::AudioProcessorParameter& p)
{
    if (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr)   return Kind::Bool;
    if (dynamic_cast<juce::AudioParameterChoice*> (&p) != nullptr) return Kind::Choice;
    if (dynamic_cast<juce::AudioParameterInt*> (&p) != nullptr)    return Kind::Int;
    return Kind::Float;
}
} // namespace

TEST_F (ParameterLayoutTest, HostSeesEveryParameterInCreationOrder)
{
    const auto& parameters = processor.getParameters();
    // Both counts are asserted first, so indexing expectedLayout with the host's positions stays
    // in range.
    ASSERT_EQ (parameters.size(), 107);
    ASSERT_EQ (std::size (expectedLayout), 107u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        // The position in the message counts from 1.
        EXPECT_EQ (withId->getParameterID(), expectedLayout[i].id) << "position " << i + 1;
        // A maximum length of 100 asks for the name uncut, so the full expected name is compared.
        EXPECT_EQ (withId->getName (100), expectedLayout[i].name) << expectedLayout[i].id;
        EXPECT_EQ (withId->getLabel(), "") << expectedLayout[i].id;
        EXPECT_EQ (withId->getVersionHint(), 0) << expectedLayout[i].id;
    }
}

TEST_F (ParameterLayoutTest, RangesStepsSkewsAndDefaults)
{
    for (const auto& row : expectedLayout)
    {
        auto& p = parameter (row.id);
        const auto& range = p.getNormalisableRange();

        EXPECT_EQ (kindOf (p), row.kind) << row.id;
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        // A skew applied from the range's start rather than mirrored about its centre.
        EXPECT_FALSE (range.symmetricSkew) << row.id;
        // JUCE rounds a default to the parameter's step when it converts it back.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue, row.interval * 0.5f + 1.0e-4f) << row.id;
    }
}

TEST_F (ParameterLayoutTest, IdentifierConstantsNameTheirParameters)
{
    // A full table, so every parameter's constant is covered.
    ASSERT_EQ (std::size (expectedConstants), 107u);

    for (const auto& row : expectedConstants)
    {
        EXPECT_STREQ (row.constant, row.id);
        EXPECT_NE (processor.apvts.getParameter (row.constant), nullptr) << row.id;
    }

    EXPECT_EQ (PulsotropeProcessor::ONSET_MAIN, 0);
    // onsetSource starts at the main input.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("onsetSource")->load(), (float) PulsotropeProcessor::ONSET_MAIN);
}

TEST_F (ParameterLayoutTest, GainScalesAreLinearInDecibels)
{
    struct Case { const char* id; float gain; float normalised; };
    // inGain spans 72 dB, from 0.001 (-60 dB) to +12 dB, so unity gain lies 60 dB up, at 60/72. A
    // gain of 0.7079 is about -3 dB: 57/72 ≈ 0.79167. scGain spans 84 dB, up to +24 dB, so unity
    // is at 60/84. 0.001 sits at 0.
    const Case cases[] = {
        { "inGainA",  1.0f,    60.0f / 72.0f },
        { "dryGainA", 0.7079f, 0.79167f },
        { "wetGainB", 0.7079f, 0.79167f },
        { "scGainA",  1.0f,    60.0f / 84.0f },
        { "scGainB",  0.001f,  0.0f },
        { "inGainB",  0.001f,  0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_NEAR (p.convertTo0to1 (c.gain), c.normalised, 1.0e-4f) << c.id;
        EXPECT_NEAR (p.convertFrom0to1 (c.normalised), c.gain, 1.0e-4f) << c.id;
    }
}

TEST_F (ParameterLayoutTest, GainScaleEndsAreNotClampedToTheNominalRange)
{
    auto& in = parameter ("inGainA");
    auto& sc = parameter ("scGainA");

    // The bottom is exactly 0.001, and the top is +12 dB or +24 dB in linear gain.
    EXPECT_EQ (in.convertFrom0to1 (0.0f), 0.001f);
    EXPECT_EQ (sc.convertFrom0to1 (0.0f), 0.001f);
    EXPECT_NEAR (in.convertFrom0to1 (1.0f), std::pow (10.0f, 12.0f / 20.0f), 1.0e-5f);
    EXPECT_NEAR (sc.convertFrom0to1 (1.0f), std::pow (10.0f, 24.0f / 20.0f), 1.0e-4f);
    // 3.981 is just below 10^(12/20) ≈ 3.98107, so the top is not cut short of +12 dB.
    EXPECT_GT (in.convertFrom0to1 (1.0f), 3.981f);

    // Snapping leaves any value alone.
    EXPECT_EQ (in.getNormalisableRange().snapToLegalValue (100.0f), 100.0f);
    // Snapping neither clamps nor rounds, so values far outside the nominal range come back as
    // given.
    EXPECT_EQ (in.getNormalisableRange().snapToLegalValue (0.0f), 0.0f);
}

TEST_F (ParameterLayoutTest, GainsOutsideTheScaleMapToItsEnds)
{
    for (const auto* id : { "inGainA", "dryGainB", "scGainA" })
    {
        auto& p = parameter (id);
        // Zero, tiny values, 0.0005 and negative gains all map to the bottom of the scale, and a
        // gain far above the top maps to 1.
        EXPECT_EQ (p.convertTo0to1 (0.0f), 0.0f) << id;
        EXPECT_EQ (p.convertTo0to1 (0.0000009f), 0.0f) << id;
        EXPECT_EQ (p.convertTo0to1 (0.0005f), 0.0f) << id;   // -66 dB, below the bottom
        EXPECT_EQ (p.convertTo0to1 (100.0f), 1.0f) << id;
        EXPECT_EQ (p.convertTo0to1 (-1.0f), 0.0f) << id;
    }
}

TEST_F (ParameterLayoutTest, GainTextsReadBackToTheSameText)
{
    // Every 64th float of the 0..1 scale's upper half (2^23 of them, 2^-24 apart), where
    // one text in about fifty, read back by JUCE alone, shows a neighbour's last digit.
    for (const auto* id : { "inGainA", "scGainA" })
    {
        auto& p = parameter (id);
        int changed = 0;

        // Steps of 64 over 2^23 floats give 131,072 values per parameter, each 0.5 plus i times
        // 2^-24, covering [0.5, 1).
        for (int i = 0; i < (1 << 23); i += 64)
        {
            const auto value = 0.5f + std::ldexp ((float) i, -24);
            const auto text = p.getText (value, 0);

            // Every mismatch is counted, but only the first five are reported, so the output stays
            // short.
            if (p.getText (p.getValueForText (text), 0) != text && ++changed <= 5)
                ADD_FAILURE() << id << " at " << value << ": \"" << text << "\" became \"" << p.getText (p.getValueForText (text), 0) << "\"";
        }

        EXPECT_EQ (changed, 0) << id;
    }
}

TEST_F (ParameterLayoutTest, ChoiceTexts)
{
    const juce::StringArray onsetSources { "Main", "SC", "MIDI" };
    const juce::StringArray glideFractions { "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2",
                                             "2/3", "3/4", "1", "5/4", "3/2", "7/4", "2", "9/4", "5/2",
                                             "11/4", "3", "13/4", "7/2", "15/4", "4" };
    const juce::StringArray envelopeFractions { "min", "1/64", "1/32", "1/16", "1/8", "1/4", "1/3", "1/2", "2/3",
                                                "3/4", "1/1", "5/4", "3/2", "5/3", "7/4", "2/1", "9/4", "5/2" };

    struct Case { const char* id; const juce::StringArray& choices; };
    const Case cases[] = {
        { "onsetSource", onsetSources },
        { "slewFractionA", glideFractions }, { "slewFractionB", glideFractions },
        { "throwFractionA", glideFractions }, { "throwFractionB", glideFractions },
        { "fadeFractionA", envelopeFractions }, { "fadeFractionB", envelopeFractions },
        { "swellFractionA", envelopeFractions }, { "swellFractionB", envelopeFractions },
    };

    for (const auto& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter (c.id));
        ASSERT_NE (choice, nullptr) << c.id;
        EXPECT_EQ (choice->choices, c.choices) << c.id;

        for (int i = 0; i < c.choices.size(); ++i)
            EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (choice)->getText (choice->convertTo0to1 ((float) i), 100), c.choices[i]) << c.id;
    }
}

// JUCE's VST3 client hands a parameter a NaN from the host as it comes, through the
// notifying setter. Every kind keeps the value it had, for the host, the tree the audio
// thread reads, the state and the texts; the tree's listeners hear of no change.
TEST_F (ParameterLayoutTest, ANanFromTheHostLeavesEveryParameterAtItsValue)
{
    // Records the id of every parameter whose change the value tree state reports.
    struct TreeListener : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String& id, float) override { heard.add (id); }
        juce::StringArray heard;
    };

    TreeListener listener;
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& row : expectedLayout)
    {
        auto& p = parameter (row.id);

        // A value of its own first, away from the default and the ends.
        p.setValueNotifyingHost (expectedNormalisedDefault (row) < 0.5f ? 0.7f : 0.3f);
        const auto value = p.getValue();
        const auto raw = processor.apvts.getRawParameterValue (row.id)->load();
        const auto text = p.getCurrentValueAsText();

        // The listener is attached only for the NaN, so the earlier move is not recorded.
        processor.apvts.addParameterListener (row.id, &listener);
        p.setValueNotifyingHost (nan);
        processor.apvts.removeParameterListener (row.id, &listener);

        EXPECT_EQ (p.getValue(), value) << row.id;
        EXPECT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), raw) << row.id;
        EXPECT_EQ (p.getCurrentValueAsText(), text) << row.id;
        // A listener that converts the NaN itself gets the same raw value, so it sees no change
        // either.
        EXPECT_EQ (p.convertFrom0to1 (nan), raw) << row.id << ": what a listener makes of the NaN it is told";
        // The saved state's value property for this id still holds the raw value.
        EXPECT_FLOAT_EQ (processor.apvts.copyState().getChildWithProperty ("id", row.id).getProperty ("value"), raw) << row.id;
    }

    EXPECT_TRUE (listener.heard.isEmpty()) << listener.heard.joinIntoString (", ").toStdString();
}

// The ends of the range are still where infinities and values outside 0..1 go.
TEST_F (ParameterLayoutTest, InfinitiesAndValuesOutsideTheScaleStillGoToItsEnds)
{
    const auto infinity = std::numeric_limits<float>::infinity();

    for (const auto* id : { "feedbackA", "inGainA", "minDelB", "numeratorIndex", "onsetSource", "outFiltDeltaA" })
    {
        auto& p = parameter (id);

        for (const auto high : { 2.0f, 1.0e30f, infinity })
        {
            // Resetting to 0.5 first means a value left at the end by the previous step cannot
            // pass by itself.
            p.setValueNotifyingHost (0.5f);
            p.setValueNotifyingHost (high);
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), p.convertFrom0to1 (1.0f)) << id << " " << high;
        }

        for (const auto low : { -1.0f, -infinity })
        {
            p.setValueNotifyingHost (0.5f);
            p.setValueNotifyingHost (low);
            EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), p.convertFrom0to1 (0.0f)) << id << " " << low;
        }
    }
}
