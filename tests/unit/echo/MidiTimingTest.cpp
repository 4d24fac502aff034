// MIDI-timed delays: note-ons set both channels' delay to a fraction of the interval
// between them, folded by octaves into the allowed range.

#include "tests/helpers/EchoScenarios.h"
#include "tests/helpers/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
using namespace pulsotrope::testing;

// Converts a sample count to the milliseconds the processor publishes. For example, 12000 samples
// at 48 kHz gives 250 ms.
float msFor (float samples, double rate) { return (float) (samples * 1000.0 / rate); }

struct FractionCase
{
    double rate;
    float minDelMs, maxDelayMs;
    std::vector<int> notes;
    int numeratorIndex, denominatorIndex;
    // The delay in samples. It is compared in milliseconds through msFor, so 7/11 of 12000
    // (7636.36) is written as the rounded 7636.
    float expectedSamples;
    const char* what;
};

/** Plays the notes with the fraction 1/1, then switches both channels to the case's
    fraction and returns the published delays. */
std::pair<float, float> delaysFor (const FractionCase& c)
{
    // The harness is built at the case's rate, since the minimum and maximum in samples depend on
    // it: 200 ms is 9600 samples at 48 kHz but 8820 at 44.1 kHz.
    ProcessorHarness harness (c.rate);
    // Source 2 is the MIDI onset source; the other values leave the delay untouched, as the last
    // test shows.
    harness.set ("onsetSource", 2.0f);
    harness.set ("minDelA", c.minDelMs);
    harness.set ("minDelB", c.minDelMs);
    harness.set ("maxDelayMs", c.maxDelayMs);

    // The buffer runs 200 samples past the last note, so that note-on falls inside the played
    // audio.
    auto audio = silence (2, c.notes.back() + 200);
    harness.play (audio, noteOns (c.notes));

    // The fraction changes only after the interval has been measured, so the result shows the
    // delay being recomputed from the stored interval without a new note.
    harness.set ("numeratorIndex", (float) c.numeratorIndex);
    harness.set ("denominatorIndex", (float) c.denominatorIndex);
    harness.set ("numeratorIndexB", (float) c.numeratorIndex);
    harness.set ("denominatorIndexB", (float) c.denominatorIndex);

    // A further 256 silent samples let the changed fraction take effect before the published
    // delays are read.
    auto more = silence (2, 256);
    harness.play (more);
    return { harness.processor().delayMsA.load(), harness.processor().delayMsB.load() };
}
} // namespace

// The table allows at most two octaves of folding either way: 1/64 of 12000 would need three
// doublings, and 16/1 would need three halvings to fit. Beyond four times the maximum, 200000
// samples (4167 ms against 1000 ms) is ignored, and 12000 stays. In the 44.1 kHz row, 6614 samples
// is 149.98 ms; doubling gives 13228, above the 8820-sample minimum.
TEST (MidiTiming, BothChannelsSettleOnTheFoldedFractionOfTheNoteInterval)
{
    // Notes N samples apart measure N - 1. At 48 kHz a 25 ms minimum is 1200 samples and
    // 5000 ms is 240000; a fold must land 256 samples inside the range.
    const FractionCase cases[] = {
        { 48000, 25, 5000, { 0, 12001 }, 0, 0,  12000, "1/1" },
        { 48000, 25, 5000, { 0, 12001 }, 2, 3,  9000,  "3/4" },
        { 48000, 25, 5000, { 0, 12001 }, 6, 12, 7636,  "7/11, rounded" },
        { 48000, 25, 5000, { 0, 12001 }, 0, 4,  1500,  "1/8" },
        { 48000, 25, 5000, { 0, 12001 }, 0, 6,  1500,  "1/16 = 750, folded up one octave" },
        { 48000, 25, 5000, { 0, 12001 }, 0, 8,  1500,  "1/32 = 375, folded up two octaves" },
        { 48000, 25, 5000, { 0, 12001 }, 0, 10, 12000, "1/64 = 187.5: no fold reaches 1456, the last valid delay stays" },
        { 48000, 25, 5000, { 0, 12001 }, 12, 0, 204000, "17/1" },
        { 48000, 25, 5000, { 0, 20001 }, 12, 0, 170000, "17/1 = 340000, folded down one octave" },
        { 48000, 25, 5000, { 0, 60001 }, 10, 0, 225000, "15/1 = 900000, folded down two octaves" },
        { 48000, 25, 5000, { 0, 60001 }, 11, 0, 60000, "16/1 = 960000: no fold reaches 239744, the last valid delay stays" },
        { 48000, 200, 5000, { 0, 48001 }, 0, 4, 12000, "1/8 = 6000 below a 200 ms minimum: folded up" },
        { 48000, 200, 5000, { 0, 6001 }, 0, 0,  12000, "an interval below the minimum is doubled" },
        { 44100, 200, 5000, { 0, 6615 }, 0, 0,  13228, "150 ms at 44.1 kHz with a 200 ms minimum" },
        { 48000, 25, 1000, { 0, 60001 }, 0, 0,  30000, "an interval above the maximum is halved" },
        { 48000, 25, 1000, { 0, 12001, 212002 }, 0, 0, 12000, "beyond four times the maximum: the previous interval stays" },
    };

    for (const auto& c : cases)
    {
        const auto [a, b] = delaysFor (c);
        // A tolerance of 1e-3 ms is about 0.05 samples at 48 kHz, so a result that is one sample
        // off fails.
        EXPECT_NEAR (a, msFor (c.expectedSamples, c.rate), 1.0e-3f) << c.what;
        EXPECT_NEAR (b, msFor (c.expectedSamples, c.rate), 1.0e-3f) << c.what;
    }
}

TEST (MidiTiming, EachChannelHasItsOwnFraction)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 2.0f);
    // Only B's denominator changes. A keeps the default 1/1, so the same 12000-sample interval
    // gives 250 ms on A and 125 ms on B.
    harness.set ("denominatorIndexB", 1.0f); // 1/2

    auto audio = silence (2, 12300);
    harness.play (audio, noteOns (notesForDelay (12000)));

    EXPECT_NEAR (harness.processor().delayMsA.load(), 250.0f, 1.0e-3f);
    EXPECT_NEAR (harness.processor().delayMsB.load(), 125.0f, 1.0e-3f);
}

TEST (MidiTiming, EchoesLandAtTheMidiTimedDelay)
{
    struct Case { int numeratorIndex, denominatorIndex; int delay; };

    for (const auto& c : { Case { 0, 0, 12000 }, Case { 2, 3, 9000 }, Case { 0, 6, 1500 } })
    {
        ProcessorHarness harness;
        harness.set ("onsetSource", 2.0f);
        // Send mode mutes the dry path, so the peak search that starts at the click finds the echo
        // rather than the click itself.
        harness.set ("sendMode", 1.0f);
        // With no feedback only one echo follows the click, which keeps the peak unique.
        harness.set ("feedbackA", 0.0f);
        harness.set ("feedbackB", 0.0f);
        for (auto* id : { "numeratorIndex", "numeratorIndexB" })
            harness.set (id, (float) c.numeratorIndex);
        for (auto* id : { "denominatorIndex", "denominatorIndexB" })
            harness.set (id, (float) c.denominatorIndex);

        constexpr int click = 20000;
        auto audio = silence (2, click + c.delay + 2000);
        // The two channels get clicks of opposite sign. The sign checks below then show that each
        // channel echoes its own input, rather than a swapped or summed signal.
        addClicks (audio, 0, { click }, 0.5f);
        addClicks (audio, 1, { click }, -0.5f);

        harness.play (audio, noteOns (notesForDelay (12000)));

        EXPECT_EQ (peakPosition (audio, 0, click, audio.getNumSamples()), click + c.delay) << c.delay;
        EXPECT_EQ (peakPosition (audio, 1, click, audio.getNumSamples()), click + c.delay) << c.delay;
        EXPECT_GT (audio.getSample (0, click + c.delay), 0.3f);
        EXPECT_LT (audio.getSample (1, click + c.delay), -0.3f);
    }
}

TEST (MidiTiming, OnlyNoteOnsWithVelocityTrigger)
{
    ProcessorHarness harness;
    harness.set ("onsetSource", 2.0f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Two note-ons at the same sample give one onset, whatever their MIDI channels.
    midi.addEvent (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 100), 0);  // same sample: counts once
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3001);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 4001);  // a note-off in disguise
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 5001);
    // Velocity 1 on channel 16 still counts. Only this note and the one at 0 are onsets: 6000
    // samples apart, which is 125 ms at 48 kHz.
    midi.addEvent (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 1), 6001);

    auto audio = silence (2, 6400);
    harness.play (audio, midi);

    EXPECT_NEAR (harness.processor().delayMsA.load(), 125.0f, 1.0e-3f); // 6000 samples
    EXPECT_EQ (harness.processor().onsetCountA.load(), 2);
    EXPECT_EQ (harness.processor().onsetCountB.load(), 2);
}

TEST (MidiTiming, NotesAreIgnoredUnlessTheSourceIsMidi)
{
    for (const auto source : { 0.0f, 1.0f })
    {
        ProcessorHarness harness;
        harness.set ("onsetSource", source);

        auto audio = silence (2, 12300);
        harness.play (audio, noteOns (notesForDelay (12000)));

        // Without MIDI onsets the delay stays at the 25 ms default minimum, and no onsets are
        // counted.
        EXPECT_NEAR (harness.processor().delayMsA.load(), 25.0f, 1.0e-3f) << source;
        EXPECT_EQ (harness.processor().onsetCountA.load(), 0) << source;
    }
}
