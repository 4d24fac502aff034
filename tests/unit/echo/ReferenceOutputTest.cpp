// The engine's output on a few rich scenarios, against a recording of an earlier build of
// the engine: every change to how the engine computes must leave what it plays the same
// (within 1e-6 per sample, where the order of the floating-point work changed) and find
// the same onsets.
//
// The recording holds, per scenario, the onset counts and published delays at the end and,
// for every stretch of 256 samples of each output channel, the sum and the sum of the
// magnitudes. To record it again (only when the output is meant to change):
//     PULSOTROPE_RECORD_ENGINE_REFERENCE=tests/helpers/EngineReference.txt
//         build/tests/unit/EchoEngineTest --gtest_filter='ReferenceOutput.*'

#include "tests/helpers/ProcessorHarness.h"
#include "tests/helpers/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace pulsotrope::testing;

// Length in samples of each stretch whose sum and magnitude sum go into the recording; the
// comparison tolerance scales with it, since 256 samples each off by at most 1e-6 move a stretch's
// sums by at most 256e-6.
constexpr int stretch = 256;

/** Drum-like hits whose tempo drifts (decaying noise bursts every 180 to 420 ms, different
    on the two sides) over a quiet sustained tone, on channels 0 and 1. */
juce::AudioBuffer<float> onsetRichSignal (double rate, double seconds)
{
    // Truncates toward zero: 2.5 s at 48 kHz gives 120000 samples, and at 44.1 kHz 110250.
    const auto length = (int) (seconds * rate);
    auto signal = silence (2, length);
    // A fixed seed gives every run the same noise bursts, which both the recording and the
    // SSE2-against-AVX2 comparison depend on.
    juce::Random random (2024);

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* data = signal.getWritePointer (ch);
        for (int i = 0; i < length; ++i)
            data[i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * ch) * i / rate);

        // Each burst lasts 50 ms, which is 2400 samples at 48 kHz.
        const auto burst = (int) (0.05 * rate);
        // Bursts start no later than 0.1 s before the end, so a 50 ms burst ends inside the
        // buffer; the length check in the inner loop still guards the last index.
        for (double t = 0.0; t < seconds - 0.1; )
        {
            const auto start = (int) (t * rate);
            for (int i = 0; i < burst && start + i < length; ++i)
                data[start + i] += 0.8f * std::exp (-(float) i / (float) (0.00625 * rate)) * (random.nextFloat() * 2.0f - 1.0f);

            // The gap runs from 0.18 s (sine at -1) to 0.42 s (sine at +1); the sine advances at
            // 1.3 on channel 0 and 2.3 on channel 1, so the two sides' tempos drift apart.
            t += 0.18 + 0.24 * (0.5 + 0.5 * std::sin (t * (1.3 + ch)));
        }
    }

    return signal;
}

// One recorded case: configure runs once before playing, beforeBlock runs with the first sample
// index of each block, and notes become note-ons at those sample positions.
struct Scenario
{
    const char* name;
    double rate;
    int blockSize;
    double seconds;
    std::function<void (ProcessorHarness&)> configure;
    std::function<void (ProcessorHarness&, int blockStart)> beforeBlock; // may be empty
    std::vector<int> notes;                                               // note-on positions
};

void setAll (ProcessorHarness& h, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
        h.set (id, value);
}

// The names are the keys in the recording, so renaming or adding a scenario makes its lookup fail
// in the comparison test until the recording is made again.
std::vector<Scenario> scenarios()
{
    return {
        { "sane", 48000.0, 64, 2.5, [] (ProcessorHarness& h)
          {
              setAll (h, { { "feedbackA", 0.6f }, { "feedbackB", 0.5f }, { "xFeedbackA", 0.3f } });
          }, {}, {} },

        { "fafoFilterAtOutput", 48000.0, 64, 2.5, [] (ProcessorHarness& h)
          {
              setAll (h, { { "fafoMode", 1.0f }, { "outFiltHpA", 80.0f }, { "outFiltLpA", 6000.0f },
                           { "outFiltMidGainA", 4.0f }, { "outFiltHpB", 120.0f }, { "outFiltLpB", 9000.0f },
                           { "outFiltMidGainB", -3.0f }, { "outFiltLpQB", 4.0f }, { "feedbackA", 0.8f },
                           { "feedbackB", 0.7f }, { "xFeedbackB", 0.4f } });
          }, {}, {} },

        { "fafoFeedbackFilterGlideThrow", 44100.0, 17, 2.5, [] (ProcessorHarness& h)
          {
              // A block size of 17 at 44.1 kHz makes the block boundaries fall at uneven times
              // across the signal.
              setAll (h, { { "fafoMode", 1.0f }, { "outFiltRouteA", 1.0f }, { "outFiltRouteB", 1.0f },
                           { "outFiltHpA", 200.0f }, { "outFiltLpA", 3000.0f }, { "outFiltMidFreqA", 900.0f },
                           { "outFiltMidGainA", 9.0f }, { "outFiltMidQA", 6.0f }, { "feedbackA", 0.95f },
                           { "feedbackB", 0.9f }, { "slewOnA", 1.0f }, { "slewAfterA", 1.0f }, { "throwOnA", 1.0f },
                           { "slewOnB", 1.0f }, { "slewBeforeB", 1.0f }, { "slewRelativeB", 1.0f },
                           { "numeratorIndex", 2.0f }, { "denominatorIndexB", 3.0f } });
          }, {}, {} },

        { "modeXDeltaAndCurves", 96000.0, 128, 2.0, [] (ProcessorHarness& h)
          {
              setAll (h, { { "fafoMode", 1.0f }, { "outFiltEqModeXA", 1.0f }, { "outFiltEqModeXB", 1.0f },
                           { "outFiltBassTiltGainA", 6.0f }, { "outFiltTrebTiltGainA", -5.0f },
                           { "outFiltBassTiltGainB", -8.0f }, { "outFiltMidGainB", 7.0f },
                           { "outFiltDeltaA", 1.0f }, { "outFiltDeltaB", 2.0f }, { "fadeCurveA", 0.6f },
                           { "swellCurveA", -0.4f }, { "fadeMsA", 40.0f }, { "swellMsA", 70.0f },
                           { "fadeRelativeB", 1.0f }, { "fadeFractionB", 7.0f }, { "swellFractionB", 12.0f },
                           { "feedbackA", 0.7f }, { "feedbackB", 0.7f }, { "panA", -0.3f }, { "panB", 0.5f } });
          }, {}, {} },

        { "midiHoldMidSide", 48000.0, 96, 3.0, [] (ProcessorHarness& h)
          {
              setAll (h, { { "onsetSource", 2.0f }, { "holdMode", 1.0f }, { "msMode", 1.0f },
                           { "feedbackA", 0.8f }, { "feedbackB", 0.6f }, { "xFeedbackA", 0.5f },
                           { "xFeedbackB", 0.5f }, { "numeratorIndexB", 6.0f }, { "denominatorIndexB", 4.0f } });
          }, {}, { 4000, 17000, 29000, 51000, 60000, 83000, 90001, 120000 } },

        { "freezeAndDelayLock", 48000.0, 64, 4.0, [] (ProcessorHarness& h)
          {
              setAll (h, { { "feedbackA", 0.5f }, { "feedbackB", 0.5f }, { "slewOnB", 1.0f },
                           { "slewAfterB", 1.0f }, { "fafoMode", 1.0f }, { "outFiltDeltaB", 2.0f } });
          },
          [] (ProcessorHarness& h, int start)
          {
              // Freeze from 1.5 s to 2.5 s, lock the delay times from 2 s to 3 s.
              h.set ("lockAudio", start >= 72000 && start < 120000 ? 1.0f : 0.0f);
              // Block starts are multiples of 64, and 72000, 96000, 120000 and 144000 all are, so
              // each switch lands exactly on a block start: 72000 is 1.5 s at 48 kHz.
              h.set ("lockDelay", start >= 96000 && start < 144000 ? 1.0f : 0.0f);
          }, {} },

        { "automatedEverything", 48000.0, 32, 2.5, [] (ProcessorHarness& h)
          {
              setAll (h, { { "fafoMode", 1.0f }, { "feedbackA", 0.9f }, { "feedbackB", 0.9f },
                           { "xFeedbackA", 0.4f }, { "slewOnA", 1.0f }, { "slewBeforeA", 1.0f } });
          },
          [] (ProcessorHarness& h, int start)
          {
              // Sweeps that change every block: filters, gains and the onset sensitivity.
              const auto phase = (float) start / 48000.0f;
              // Sweeps the low-pass between 500 Hz and 8500 Hz; the sensitivity below sweeps
              // between 2 and 18.
              h.set ("outFiltLpA", 500.0f + 8000.0f * (0.5f + 0.5f * std::sin (phase * 3.0f)));
              h.set ("outFiltMidGainB", 12.0f * std::sin (phase * 2.0f));
              h.set ("wetGainA", 0.5f + 0.5f * (0.5f + 0.5f * std::sin (phase * 5.0f)));
              h.set ("sensitivityB", 2.0f + 16.0f * (0.5f + 0.5f * std::sin (phase)));
          }, {} },

        { "clearsAndHoldWipes", 48000.0, 64, 2.5, [] (ProcessorHarness& h)
          {
              setAll (h, { { "onsetSource", 2.0f }, { "holdMode", 1.0f }, { "feedbackA", 0.9f },
                           { "feedbackB", 0.8f }, { "xFeedbackA", 0.6f }, { "slewOnB", 1.0f },
                           { "slewAfterB", 1.0f }, { "numeratorIndexB", 3.0f }, { "denominatorIndexB", 2.0f } });
          },
          [] (ProcessorHarness& h, int start)
          {
              // Clears at 0.7 s and 1.6 s; Hold off between 1 s and 1.4 s, so the rings fill.
              if (start == 33600 || start == 76800)
                  h.processor().clearRequested = true;
              // 33600 (0.7 s) and 76800 (1.6 s) are block starts, because 33600 / 64 = 525 and
              // 76800 / 64 = 1200; Hold is off from 48000 to 67200, that is 1 s to 1.4 s.
              h.set ("holdMode", start >= 48000 && start < 67200 ? 0.0f : 1.0f);
          },
          [] {
              std::vector<int> notes { 3000, 15000, 22001, 40000, 52000, 61000, 80000, 95000, 107000 };
              // 70400 / 64 = 1100, so these 64 note-ons fill exactly one block, one per sample.
              for (int i = 0; i < 64; ++i)
                  notes.push_back (70400 + i); // one block of note-ons, every sample
              // The pushed positions come after 107000 in the list; sorting puts all the positions
              // in ascending order.
              std::sort (notes.begin(), notes.end());
              return notes;
          }() },

        { "clearsWhileFrozenAt192k", 192000.0, 64, 1.5, [] (ProcessorHarness& h)
          {
              setAll (h, { { "feedbackA", 0.7f }, { "feedbackB", 0.7f }, { "fafoMode", 1.0f },
                           { "slewOnA", 1.0f }, { "slewBeforeA", 1.0f } });
          },
          [] (ProcessorHarness& h, int start)
          {
              // At 192 kHz, 96000 and 192000 are 0.5 s and 1 s; 150016 and 230016 are multiples of
              // 64 (2344 and 3594 blocks), so the freeze begins and ends on block starts.
              if (start == 96000 || start == 192000)
                  h.processor().clearRequested = true;
              h.set ("lockAudio", start >= 150016 && start < 230016 ? 1.0f : 0.0f);
          }, {} },
    };
}

/** What the recording keeps of one scenario. */
struct Outcome
{
    int onsetsA = 0, onsetsB = 0;
    float delayMsA = 0.0f, delayMsB = 0.0f;
    // Filled by run for both channels over the same range, so both channels always hold the same
    // number of stretches.
    std::vector<double> sums[2], magnitudes[2]; // per stretch, per channel
    juce::AudioBuffer<float> output;
};

// Plays the scenario with the engine limited to at most the given instruction set, then reads the
// counters and delays published after the last block and sums the output, which play leaves in the
// same buffer the input came in.
Outcome run (const Scenario& scenario,
             pulsotrope::InstructionSet widest = pulsotrope::InstructionSet::avx2)
{
    ProcessorHarness harness (scenario.rate, scenario.blockSize);
    harness.processor().limitInstructionSet (widest);
    scenario.configure (harness);

    auto audio = onsetRichSignal (scenario.rate, scenario.seconds);
    ProcessorHarness::BlockCallback beforeBlock;
    if (scenario.beforeBlock)
        beforeBlock = [&] (int start) { scenario.beforeBlock (harness, start); };

    harness.play (audio, noteOns (scenario.notes), beforeBlock);

    Outcome outcome;
    outcome.onsetsA = harness.processor().onsetCountA.load();
    outcome.onsetsB = harness.processor().onsetCountB.load();
    outcome.delayMsA = harness.processor().delayMsA.load();
    outcome.delayMsB = harness.processor().delayMsB.load();

    for (int ch = 0; ch < 2; ++ch)
    {
        // A final short stretch is kept: 120000 samples give 469 stretches, the last of 192
        // samples.
        for (int start = 0; start < audio.getNumSamples(); start += stretch)
        {
            double sum = 0.0, magnitude = 0.0;
            for (int i = start; i < std::min (start + stretch, audio.getNumSamples()); ++i)
            {
                sum += audio.getSample (ch, i);
                magnitude += std::abs (audio.getSample (ch, i));
            }
            outcome.sums[ch].push_back (sum);
            outcome.magnitudes[ch].push_back (magnitude);
        }
    }

    // Keeps every sample so the bit-for-bit test can compare more than stretch sums.
    outcome.output = std::move (audio);
    return outcome;
}

std::string referencePath()
{
    // Expands to the path the build defines for the recording, the same file the comment at the
    // top re-records.
    return PULSOTROPE_ENGINE_REFERENCE;
}

void write (std::ostream& out, const char* name, const Outcome& o)
{
    // 12 significant digits keep the rounding of written sums many orders below the 256e-6
    // tolerance.
    out.precision (12);
    // Header line: "scenario", the name, both onset counts, both delays and the number of
    // stretches; then one line per stretch with the sum and the magnitude sum of channel 0 and
    // then of channel 1.
    out << "scenario " << name << ' ' << o.onsetsA << ' ' << o.onsetsB << ' '
        << o.delayMsA << ' ' << o.delayMsB << ' ' << o.sums[0].size() << '\n';

    for (size_t i = 0; i < o.sums[0].size(); ++i)
        out << o.sums[0][i] << ' ' << o.magnitudes[0][i] << ' ' << o.sums[1][i] << ' ' << o.magnitudes[1][i] << '\n';
}

std::map<std::string, Outcome> readReference()
{
    std::map<std::string, Outcome> result;
    std::ifstream in (referencePath());
    std::string word, name;

    // Ends at end of file or at the first parse failure; a missing file leaves the stream failed
    // at once, giving an empty map, which the test reports.
    while (in >> word >> name)
    {
        Outcome o;
        size_t count = 0;
        in >> o.onsetsA >> o.onsetsB >> o.delayMsA >> o.delayMsB >> count;

        for (size_t i = 0; i < count; ++i)
        {
            double values[4];
            in >> values[0] >> values[1] >> values[2] >> values[3];
            o.sums[0].push_back (values[0]);
            o.magnitudes[0].push_back (values[1]);
            o.sums[1].push_back (values[2]);
            o.magnitudes[1].push_back (values[3]);
        }

        // Should a name occur twice, the later entry replaces the earlier one.
        result[name] = o;
    }

    return result;
}
} // namespace

TEST (ReferenceOutput, EveryScenarioPlaysAsRecordedWithTheSameOnsets)
{
    // Recording mode writes every scenario and then skips, so nothing is compared with a file that
    // is being written.
    if (const auto* recordTo = std::getenv ("PULSOTROPE_RECORD_ENGINE_REFERENCE"))
    {
        std::ofstream out (recordTo);
        for (const auto& scenario : scenarios())
            write (out, scenario.name, run (scenario));

        ASSERT_TRUE (out.good()) << recordTo;
        GTEST_SKIP() << "recorded into " << recordTo;
    }

    const auto reference = readReference();
    ASSERT_FALSE (reference.empty()) << "no recording in " << referencePath();

    // Each sample within 1e-6 keeps a stretch's sums within 256e-6.
    constexpr double tolerance = stretch * 1.0e-6;

    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        const auto found = reference.find (scenario.name);
        // A scenario missing from the recording stops the test here rather than comparing against
        // an empty outcome.
        ASSERT_NE (found, reference.end());
        const auto& expected = found->second;
        const auto actual = run (scenario);

        EXPECT_EQ (actual.onsetsA, expected.onsetsA);
        EXPECT_EQ (actual.onsetsB, expected.onsetsB);
        // Delays are compared within 1e-3 ms, since they too may differ slightly when the order of
        // the floating-point work changes.
        EXPECT_NEAR (actual.delayMsA, expected.delayMsA, 1.0e-3f);
        EXPECT_NEAR (actual.delayMsB, expected.delayMsB, 1.0e-3f);

        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_EQ (actual.sums[ch].size(), expected.sums[ch].size());
            // Checks that the recording itself is not nearly silent: some stretch must have
            // magnitudes summing above 1, a mean magnitude above 1/256.
            EXPECT_GT (*std::max_element (expected.magnitudes[ch].begin(), expected.magnitudes[ch].end()), 1.0)
                << "channel " << ch << " is nearly silent: the scenario shows little";

            for (size_t i = 0; i < actual.sums[ch].size(); ++i)
            {
                // ASSERT ends the test at the first stretch that differs, so one divergence does
                // not report every later stretch as well.
                ASSERT_NEAR (actual.sums[ch][i], expected.sums[ch][i], tolerance) << "channel " << ch << ", stretch " << i;
                ASSERT_NEAR (actual.magnitudes[ch][i], expected.magnitudes[ch][i], tolerance) << "channel " << ch << ", stretch " << i;
            }
        }
    }
}

TEST (ReferenceOutput, Avx2PlaysBitForBitAsSse2)
{
    using pulsotrope::InstructionSet;
    // Skipped where detection reports only SSE2.
    if (pulsotrope::detectInstructionSet() == InstructionSet::sse2)
        GTEST_SKIP() << "this machine runs only SSE2";

    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        const auto narrow = run (scenario, InstructionSet::sse2);
        const auto wide = run (scenario, InstructionSet::avx2);
        EXPECT_EQ (wide.onsetsA, narrow.onsetsA);
        EXPECT_EQ (wide.onsetsB, narrow.onsetsB);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < narrow.output.getNumSamples(); ++i)
                ASSERT_EQ (wide.output.getSample (ch, i), narrow.output.getSample (ch, i))
                    << "channel " << ch << ", sample " << i;
    }
}
