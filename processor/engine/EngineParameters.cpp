/*
 * Binds each engine parameter to the tree's atomic raw value once, at construction, then turns
 * those raw values into the settings a block uses. ChannelParameters picks channel A's or channel
 * B's identifiers by one flag, and EngineParameters holds both channels plus the shared switches.
 * BlockSettings::read runs once per block with the sample rate and both published delays. Its
 * helper readChannel converts milliseconds to samples, relative lengths to fractions of the delay,
 * and pan to a pair of gains. Every read is a relaxed atomic load, so there is no ordering between
 * one parameter's value and another's.
 */
#include "processor/engine/EngineParameters.h"

#include "processor/PulsotropeProcessor.h"

#include <cmath>

namespace
{
using P = PulsotropeProcessor;

// The look-up happens once, at construction, and the jassert flags an identifier the tree doesn't
// hold in debug builds.
std::atomic<float>* rawValue (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    auto* value = apvts.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

// A switch counts as on above 0.5, so a value in between snaps to the nearer state; relaxed loads
// suffice because only the value itself is used.
bool isOn (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed) > 0.5f; }
float valueOf (const std::atomic<float>* raw) noexcept { return raw->load (std::memory_order_relaxed); }

/** A table entry picked by a choice parameter's raw index, limited to the table. */
template <std::size_t size>
float tableEntry (const float (&table)[size], const std::atomic<float>* raw) noexcept
{
    // The cast truncates toward zero, so a raw 2.7 picks entry 2 and a raw -0.5 picks entry 0; an
    // index past the end clamps to the last entry, so with 8 entries a raw 11 gives entry 7.
    const auto index = (int) valueOf (raw);
    return table[index < 0 ? 0 : (index >= (int) size ? size - 1 : (std::size_t) index)];
}

ChannelBlockSettings readChannel (const ChannelParameters& p, double sampleRate, float delayMs) noexcept
{
    // Milliseconds times the rate over 1000, computed in double: 10 ms at 48000 Hz gives 480
    // samples.
    const auto samples = [sampleRate] (double ms) { return (float) (ms * sampleRate * 0.001); };

    ChannelBlockSettings s;
    // The threshold is linear in the normalised sensitivity, so 0 gives 50 and 1 gives 10.5: a
    // higher sensitivity lowers the threshold.
    s.threshold = 50.0f - 39.5f * p.sensitivity->getValue();

    const auto minDelSamples = samples (valueOf (p.minDel));
    // Only the DelCalc copy is floored. For example, 2 ms at 48 kHz is 96 samples, so minSamples
    // becomes 256 while fracMinSamples stays 96.
    s.minSamples = minDelSamples > 256.0f ? minDelSamples : 256.0f;
    s.fracMinSamples = minDelSamples;

    if (isOn (p.fadeRelative))
    {
        // Relative lengths scale the channel's current delay: a 500 ms delay with a table entry of
        // 0.25 gives 125 ms, which is 6000 samples at 48 kHz.
        s.fadeSamples = samples ((double) delayMs * tableEntry (P::ENV_FRACTION_TABLE, p.fadeFraction));
        s.swellSamples = samples ((double) delayMs * tableEntry (P::ENV_FRACTION_TABLE, p.swellFraction));
    }
    else
    {
        s.fadeSamples = samples (valueOf (p.fadeMs));
        s.swellSamples = samples (valueOf (p.swellMs));
    }

    if (isOn (p.slewRelative))
    {
        s.glideSamples = samples ((double) delayMs * tableEntry (P::FRACTION_TABLE, p.slewFraction));
        s.throwSamples = samples ((double) delayMs * tableEntry (P::FRACTION_TABLE, p.throwFraction));
    }
    else
    {
        // Absolute glide and throw are floored at 1/128 of the current delay, so a 256 ms delay
        // keeps them at least 2 ms; the relative branch has no such floor.
        const auto shortest = delayMs / 128.0f;
        s.glideSamples = samples (std::max (shortest, valueOf (p.slewMs)));
        s.throwSamples = samples (std::max (shortest, valueOf (p.throwMs)));
    }

    // Constant-power pan: -1 is hard left, +1 hard right.
    const auto theta = (valueOf (p.pan) + 1.0f) * 0.5f * 1.5707964f;
    // theta runs from 0 to pi/2 as pan goes from -1 to 1; at pan 0 both gains are about 0.707, and
    // left squared plus right squared is always 1.
    s.panLeft = std::cos (theta);
    s.panRight = std::sin (theta);

    // The before and after slews need the slew master switch as well, while throw depends only on
    // its own switch.
    const auto slewOn = isOn (p.slewOn);
    s.beforeOn = slewOn && isOn (p.slewBefore);
    s.afterOn = slewOn && isOn (p.slewAfter);
    s.throwOn = isOn (p.throwOn);
    // The truncation maps a raw 1.9 to 1, unlike detectorSource, which is rounded.
    s.delta = (int) valueOf (p.outFiltDelta);

    // These values are copied as they stand, with no conversion or limits.
    s.inGain = valueOf (p.inGain);
    s.scGain = valueOf (p.scGain);
    s.dryGain = valueOf (p.dryGain);
    s.wetGain = valueOf (p.wetGain);
    s.feedback = valueOf (p.feedback);
    s.xFeedback = valueOf (p.xFeedback);
    s.fadeCurve = valueOf (p.fadeCurve);
    s.swellCurve = valueOf (p.swellCurve);
    return s;
}
} // namespace

// Each member takes channel B's identifier when channelB is set and channel A's otherwise.
// Sensitivity alone is kept as the parameter object, because readChannel needs its normalised
// value rather than the raw one.
ChannelParameters::ChannelParameters (juce::AudioProcessorValueTreeState& apvts, bool channelB)
    : inGain (rawValue (apvts, channelB ? P::PID_IN_GAIN_B : P::PID_IN_GAIN_A)),
      scGain (rawValue (apvts, channelB ? P::PID_SC_GAIN_B : P::PID_SC_GAIN_A)),
      dryGain (rawValue (apvts, channelB ? P::PID_DRY_GAIN_B : P::PID_DRY_GAIN_A)),
      wetGain (rawValue (apvts, channelB ? P::PID_WET_GAIN_B : P::PID_WET_GAIN_A)),
      feedback (rawValue (apvts, channelB ? P::PID_FEEDBACK_B : P::PID_FEEDBACK_A)),
      xFeedback (rawValue (apvts, channelB ? P::PID_XFEEDBACK_B : P::PID_XFEEDBACK_A)),
      minDel (rawValue (apvts, channelB ? P::PID_MIN_DEL_B : P::PID_MIN_DEL_A)),
      numeratorIndex (rawValue (apvts, channelB ? P::PID_NUM_INDEX_B : P::PID_NUM_INDEX)),
      denominatorIndex (rawValue (apvts, channelB ? P::PID_DEN_INDEX_B : P::PID_DEN_INDEX)),
      fadeMs (rawValue (apvts, channelB ? P::PID_FADE_MS_B : P::PID_FADE_MS_A)),
      swellMs (rawValue (apvts, channelB ? P::PID_SWELL_MS_B : P::PID_SWELL_MS_A)),
      fadeCurve (rawValue (apvts, channelB ? P::PID_FADE_CURVE_B : P::PID_FADE_CURVE_A)),
      swellCurve (rawValue (apvts, channelB ? P::PID_SWELL_CURVE_B : P::PID_SWELL_CURVE_A)),
      scHp (rawValue (apvts, channelB ? P::PID_SC_HP_B : P::PID_SC_HP_A)),
      scLp (rawValue (apvts, channelB ? P::PID_SC_LP_B : P::PID_SC_LP_A)),
      outFiltHp (rawValue (apvts, channelB ? P::PID_OUT_FILT_HP_B : P::PID_OUT_FILT_HP_A)),
      outFiltHpQ (rawValue (apvts, channelB ? P::PID_OUT_FILT_HP_Q_B : P::PID_OUT_FILT_HP_Q_A)),
      outFiltMidFreq (rawValue (apvts, channelB ? P::PID_OUT_FILT_MID_FREQ_B : P::PID_OUT_FILT_MID_FREQ_A)),
      outFiltMidGain (rawValue (apvts, channelB ? P::PID_OUT_FILT_MID_GAIN_B : P::PID_OUT_FILT_MID_GAIN_A)),
      outFiltMidQ (rawValue (apvts, channelB ? P::PID_OUT_FILT_MID_Q_B : P::PID_OUT_FILT_MID_Q_A)),
      outFiltLp (rawValue (apvts, channelB ? P::PID_OUT_FILT_LP_B : P::PID_OUT_FILT_LP_A)),
      outFiltLpQ (rawValue (apvts, channelB ? P::PID_OUT_FILT_LP_Q_B : P::PID_OUT_FILT_LP_Q_A)),
      outFiltRoute (rawValue (apvts, channelB ? P::PID_OUT_FILT_ROUTE_B : P::PID_OUT_FILT_ROUTE_A)),
      outFiltDelta (rawValue (apvts, channelB ? P::PID_OUT_FILT_DELTA_B : P::PID_OUT_FILT_DELTA_A)),
      outFiltEqModeX (rawValue (apvts, channelB ? P::PID_OUT_FILT_EQ_MODE_X_B : P::PID_OUT_FILT_EQ_MODE_X_A)),
      outFiltBassTiltFreq (rawValue (apvts, channelB ? P::PID_OUT_FILT_BASS_TILT_FREQ_B : P::PID_OUT_FILT_BASS_TILT_FREQ_A)),
      outFiltBassTiltGain (rawValue (apvts, channelB ? P::PID_OUT_FILT_BASS_TILT_GAIN_B : P::PID_OUT_FILT_BASS_TILT_GAIN_A)),
      outFiltTrebTiltFreq (rawValue (apvts, channelB ? P::PID_OUT_FILT_TREB_TILT_FREQ_B : P::PID_OUT_FILT_TREB_TILT_FREQ_A)),
      outFiltTrebTiltGain (rawValue (apvts, channelB ? P::PID_OUT_FILT_TREB_TILT_GAIN_B : P::PID_OUT_FILT_TREB_TILT_GAIN_A)),
      pan (rawValue (apvts, channelB ? P::PID_PAN_B : P::PID_PAN_A)),
      slewMs (rawValue (apvts, channelB ? P::PID_SLEW_MS_B : P::PID_SLEW_MS_A)),
      throwMs (rawValue (apvts, channelB ? P::PID_THROW_MS_B : P::PID_THROW_MS_A)),
      slewOn (rawValue (apvts, channelB ? P::PID_SLEW_ON_B : P::PID_SLEW_ON_A)),
      throwOn (rawValue (apvts, channelB ? P::PID_THROW_ON_B : P::PID_THROW_ON_A)),
      slewBefore (rawValue (apvts, channelB ? P::PID_SLEW_BEFORE_B : P::PID_SLEW_BEFORE_A)),
      slewAfter (rawValue (apvts, channelB ? P::PID_SLEW_AFTER_B : P::PID_SLEW_AFTER_A)),
      slewRelative (rawValue (apvts, channelB ? P::PID_SLEW_RELATIVE_B : P::PID_SLEW_RELATIVE_A)),
      slewFraction (rawValue (apvts, channelB ? P::PID_SLEW_FRACTION_B : P::PID_SLEW_FRACTION_A)),
      throwFraction (rawValue (apvts, channelB ? P::PID_THROW_FRACTION_B : P::PID_THROW_FRACTION_A)),
      fadeRelative (rawValue (apvts, channelB ? P::PID_FADE_RELATIVE_B : P::PID_FADE_RELATIVE_A)),
      fadeFraction (rawValue (apvts, channelB ? P::PID_FADE_FRACTION_B : P::PID_FADE_FRACTION_A)),
      swellFraction (rawValue (apvts, channelB ? P::PID_SWELL_FRACTION_B : P::PID_SWELL_FRACTION_A)),
      sensitivity (apvts.getParameter (channelB ? P::PID_SENSITIVITY_B : P::PID_SENSITIVITY_A))
{
    jassert (sensitivity != nullptr);
}

// Members are initialised in declaration order, so both channels are bound before the shared
// switches.
EngineParameters::EngineParameters (juce::AudioProcessorValueTreeState& apvts)
    : a (apvts, false),
      b (apvts, true),
      maxDelayMs (rawValue (apvts, P::PID_MAX_DELAY_MS)),
      onsetSource (rawValue (apvts, P::PID_ONSET_SOURCE)),
      sendMode (rawValue (apvts, P::PID_SEND_MODE)),
      msMode (rawValue (apvts, P::PID_MS_MODE)),
      scMon (rawValue (apvts, P::PID_SC_MON)),
      lockDelay (rawValue (apvts, P::PID_LOCK_DELAY)),
      lockAudio (rawValue (apvts, P::PID_LOCK_AUDIO)),
      fafoMode (rawValue (apvts, P::PID_FAFO_MODE)),
      holdMode (rawValue (apvts, P::PID_HOLD_MODE))
{
}

// The sample rate and both delays must be current for the block, because every length in samples
// and every relative length is derived from them here.
BlockSettings BlockSettings::read (const EngineParameters& p, double sampleRate, float delayMsA, float delayMsB) noexcept
{
    BlockSettings s;
    s.a = readChannel (p.a, sampleRate, delayMsA);
    s.b = readChannel (p.b, sampleRate, delayMsB);
    // The ceiling is converted the same way as the other lengths but is not floored, unlike
    // minSamples.
    s.maxSamples = (float) ((double) valueOf (p.maxDelayMs) * sampleRate * 0.001);
    // lround picks the nearest index, so a raw value of 0.9999 still selects source 1 instead of
    // truncating to 0.
    s.detectorSource = (int) std::lround (valueOf (p.onsetSource));
    s.sendMode = isOn (p.sendMode);
    s.msMode = isOn (p.msMode);
    s.scMon = isOn (p.scMon);
    s.lockDelay = isOn (p.lockDelay);
    s.fafoMode = isOn (p.fafoMode);
    s.holdMode = isOn (p.holdMode);
    return s;
}
