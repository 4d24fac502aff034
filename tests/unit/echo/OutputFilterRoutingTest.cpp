// The output filter: its layouts, where it sits (at the output or in the feedback path),
// the delta listening modes, the DC blocker that always ends the chain, and FAFO mode.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;

constexpr double rate = 48000.0;
constexpr int delay = 4800;

/** The gain of a second-order Butterworth-like section (Q 0.707) at `f`. */
float sectionGain (double f, double corner, bool highPass)
{
    const auto ratio = std::tan (juce::MathConstants<double>::pi * f / rate)
                     / std::tan (juce::MathConstants<double>::pi * corner / rate);
    return (float) (1.0 / std::sqrt (1.0 + std::pow (highPass ? 1.0 / ratio : ratio, 4.0)));
}

struct Tone { double frequency; float amplitude; };

/** The RMS of channel A's echo of a steady tone, with `configure` applied first. */
float echoLevel (const Tone& tone, const std::function<void (ProcessorHarness&)>& configure)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 2.0f);
    harness.set ("sendMode", 1.0f);
    harness.set ("feedbackA", 0.0f);
    harness.set ("wetGainA", 1.0f);
    configure (harness);

    auto audio = silence (2, 4 * 9600);
    addSine (audio, 0, tone.frequency, rate, tone.amplitude);
    harness.play (audio, noteOns (notesForDelay (delay)));
    return rmsIn (audio, 0, 2 * 9600, 4 * 9600);
}

void fafo (ProcessorHarness& harness) { harness.set ("fafoMode", 1.0f); }
} // namespace

TEST (OutputFilterRouting, ShapesTheEchoesOnlyInFafoMode)
{
    // Small tones keep the tanh stages linear; each level is compared with the same echo
    // through the disabled filter (the DC blocker alone).
    struct Case
    {
        const char* what;
        Tone tone;
        std::function<void (ProcessorHarness&)> settings;
        float expectedGain, tolerance;
    };

    const Case cases[] = {
        { "low-pass 500 Hz at 5 kHz", { 5000.0, 0.1f },
          [] (ProcessorHarness& h) { h.set ("outFiltLpA", 500.0f); },
          sectionGain (5000.0, 500.0, false), 0.05f },
        { "high-pass 2 kHz at 250 Hz", { 250.0, 0.1f },
          [] (ProcessorHarness& h) { h.set ("outFiltLpA", 20000.0f); h.set ("outFiltHpA", 2000.0f); },
          sectionGain (250.0, 2000.0, true), 0.05f },
        { "bell +12 dB at its centre", { 1000.0, 0.01f },
          [] (ProcessorHarness& h) { h.set ("outFiltMidFreqA", 1000.0f); h.set ("outFiltMidGainA", 12.0f); h.set ("outFiltMidQA", 1.0f); },
          std::pow (10.0f, 12.0f / 20.0f), 0.02f },
        { "tilt: bass tilt +6 dB lifts the lows", { 40.0, 0.02f },
          [] (ProcessorHarness& h) { h.set ("outFiltEqModeXA", 1.0f); h.set ("outFiltBassTiltGainA", 6.0f); },
          std::pow (10.0f, 6.0f / 20.0f), 0.02f },
        { "tilt: and lowers the highs", { 15000.0, 0.02f },
          [] (ProcessorHarness& h) { h.set ("outFiltEqModeXA", 1.0f); h.set ("outFiltBassTiltGainA", 6.0f); },
          std::pow (10.0f, -6.0f / 20.0f), 0.02f },
        { "tilt: the normal layout's low-pass is not used", { 5000.0, 0.1f },
          [] (ProcessorHarness& h) { h.set ("outFiltEqModeXA", 1.0f); h.set ("outFiltLpA", 500.0f); },
          1.0f, 0.01f },
    };

    for (const auto& c : cases)
    {
        const auto plain = echoLevel (c.tone, [] (ProcessorHarness&) {});
        const auto unfiltered = echoLevel (c.tone, c.settings);
        const auto filtered = echoLevel (c.tone, [&] (ProcessorHarness& h) { fafo (h); c.settings (h); });

        EXPECT_NEAR (plain, c.tone.amplitude / std::sqrt (2.0f), 0.01f * c.tone.amplitude) << c.what;
        EXPECT_NEAR (unfiltered / plain, 1.0f, 1.0e-3f) << c.what << " (filter off in SANE mode)";
        EXPECT_NEAR (filtered / plain, c.expectedGain, c.tolerance * c.expectedGain) << c.what;
    }
}

TEST (OutputFilterRouting, InTheFeedbackPathOnlyTheRepeatsAreFiltered)
{
    // A 10 ms burst of 5 kHz with a 200 Hz low-pass: at the output it darkens the first
    // echo already; in the feedback path the first echo is clean and the repeat dark.
    for (const auto route : { false, true })
    {
        ProcessorHarness harness;
        harness.set ("onsetSource", 2.0f);
        harness.set ("sendMode", 1.0f);
        harness.set ("fafoMode", 1.0f);
        harness.set ("feedbackA", 1.0f);
        harness.set ("outFiltLpA", 200.0f);
        harness.set ("outFiltRouteA", route ? 1.0f : 0.0f);

        constexpr int burst = 20000;
        auto audio = silence (2, burst + 2 * delay + 1000);
        for (int i = 0; i < 480; ++i)
            audio.setSample (0, burst + i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * i / rate));
        harness.play (audio, noteOns (notesForDelay (delay)));

        const auto burstRms = rmsIn (audio, 0, burst + delay, burst + delay + 480);
        const auto repeatRms = rmsIn (audio, 0, burst + 2 * delay + 1, burst + 2 * delay + 481);
        const auto wet = harness.get ("wetGainA");

        if (route)
        {
            EXPECT_GT (burstRms, 0.8f * wet * 0.3f / std::sqrt (2.0f));
            EXPECT_LT (repeatRms, 0.02f * burstRms);
        }
        else
        {
            EXPECT_LT (burstRms, 0.02f * wet * 0.3f / std::sqrt (2.0f));
            EXPECT_LT (repeatRms, 0.02f * wet * 0.3f / std::sqrt (2.0f));
        }
    }
}

TEST (OutputFilterRouting, DeltaModesListenToWhatTheFilterRemovesOrFlipThePolarity)
{
    // With a 500 Hz low-pass a 5 kHz echo is nearly all removed: delta 1 (filtered minus
    // unfiltered) gives it back at full level, delta 2 is the exact polarity flip.
    const Tone tone { 5000.0, 0.1f };
    const auto withDelta = [&] (int delta)
    {
        return echoLevel (tone, [delta] (ProcessorHarness& h)
        {
            fafo (h);
            h.set ("outFiltLpA", 500.0f);
            h.set ("outFiltDeltaA", (float) delta);
        });
    };

    const auto normal = withDelta (0);
    EXPECT_LT (normal, 0.02f * tone.amplitude);
    EXPECT_NEAR (withDelta (1), tone.amplitude / std::sqrt (2.0f), 0.02f * tone.amplitude);

    juce::AudioBuffer<float> outputs[2];
    for (const auto delta : { 0, 2 })
    {
        ProcessorHarness harness;
        harness.set ("sendMode", 1.0f);
        harness.set ("fafoMode", 1.0f);
        harness.set ("outFiltDeltaA", (float) delta);
        auto audio = silence (2, 8000);
        addNoise (audio, 0, 0.8f, 9);
        harness.play (audio);
        outputs[delta / 2] = audio;
    }

    for (int i = 0; i < 8000; ++i)
        ASSERT_EQ (outputs[1].getSample (0, i), -outputs[0].getSample (0, i)) << i;
}

TEST (OutputFilterRouting, EveryEchoEndsInTheTenHertzHighPass)
{
    for (const auto fafoMode : { 0.0f, 1.0f })
    {
        ProcessorHarness harness;
        harness.set ("sendMode", 1.0f);
        harness.set ("fafoMode", fafoMode);

        auto audio = silence (2, 4 * 48000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f);
        harness.play (audio);

        // A constant input: its echo starts at the 25 ms minimum and then decays away.
        EXPECT_GT (peakIn (audio, 0, 1200, 1300), 0.2f) << fafoMode;
        EXPECT_LT (peakIn (audio, 0, 3 * 48000, 4 * 48000), 1.0e-4f) << fafoMode;
    }
}
