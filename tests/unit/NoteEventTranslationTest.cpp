// What MIDI the processor gets for each kind of CLAP note event.

#include "clap/NoteEventTranslation.h"
#include "tools/hosting/ClapEventLists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using pulsotrope::hosting::makeMidiEvent;
using pulsotrope::hosting::makeNoteEvent;

// At 64 samples, the last valid sample position is 63, where an event timed past the block lands.
constexpr uint32_t blockLength = 64;

// The three MIDI bytes and the sample position that one event should produce.
struct Expected
{
    int status, data1, data2, position;
};

} // namespace

TEST (NoteEventTranslationTest, EachEventKind)
{
    // One case per row. isMidi chooses whether the note's header or the raw MIDI event's header is
    // passed, and an empty expected means no MIDI at all.
    struct Row
    {
        const char* what;
        clap_event_note note;
        bool isMidi;
        clap_event_midi midi;
        std::optional<Expected> expected;
    };

    const auto note = [] (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity)
    {
        return makeNoteEvent (type, time, channel, key, velocity);
    };

    // The velocities in these rows are scaled by 127 and rounded: 0.8 gives 101.6, which rounds to
    // 102, and 0.5 gives 63.5, which rounds to 64. The channel is added to the status byte, so
    // channel 15 gives 0x9f and a note-off on channel 1 gives 0x81.
    const Row rows[] = {
        { "note-on at its position", note (CLAP_EVENT_NOTE_ON, 10, 0, 60, 0.8), false, {}, Expected { 0x90, 60, 102, 10 } },
        { "channel 16", note (CLAP_EVENT_NOTE_ON, 0, 15, 127, 1.0), false, {}, Expected { 0x9f, 127, 127, 0 } },
        // 0.001 * 127 rounds to 0, which MIDI would read as a note-off.
        { "a tiny velocity stays a note-on", note (CLAP_EVENT_NOTE_ON, 5, 2, 64, 0.001), false, {}, Expected { 0x92, 64, 1, 5 } },
        { "velocity 0 is dropped, not a note-off", note (CLAP_EVENT_NOTE_ON, 5, 0, 64, 0.0), false, {}, std::nullopt },
        { "velocities above 1 are limited", note (CLAP_EVENT_NOTE_ON, 1, 0, 64, 3.0), false, {}, Expected { 0x90, 64, 127, 1 } },
        { "not-a-number velocity", note (CLAP_EVENT_NOTE_ON, 1, 0, 64, std::nan ("")), false, {}, std::nullopt },
        { "note-off", note (CLAP_EVENT_NOTE_OFF, 20, 1, 60, 0.5), false, {}, Expected { 0x81, 60, 64, 20 } },
        { "wildcard channel", note (CLAP_EVENT_NOTE_ON, 1, -1, 60, 0.5), false, {}, std::nullopt },
        { "wildcard key", note (CLAP_EVENT_NOTE_ON, 1, 0, -1, 0.5), false, {}, std::nullopt },
        { "key above 127", note (CLAP_EVENT_NOTE_ON, 1, 0, 128, 0.5), false, {}, std::nullopt },
        { "a time past the block lands on its last sample", note (CLAP_EVENT_NOTE_ON, 500, 0, 60, 0.5), false, {}, Expected { 0x90, 60, 64, 63 } },
        { "choke is no MIDI", note (CLAP_EVENT_NOTE_CHOKE, 1, 0, 60, 0.5), false, {}, std::nullopt },
        { "raw MIDI note-on", {}, true, makeMidiEvent (30, 0x93, 67, 100), Expected { 0x93, 67, 100, 30 } },
        { "raw MIDI control change", {}, true, makeMidiEvent (31, 0xb0, 7, 90), Expected { 0xb0, 7, 90, 31 } },
        { "raw MIDI clock is ignored", {}, true, makeMidiEvent (32, 0xf8, 0, 0), std::nullopt },
        { "a running-status byte is ignored", {}, true, makeMidiEvent (33, 0x40, 0x40, 0), std::nullopt },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each row gets a fresh buffer that goes through prepare, startBlock, adding the event and
        // finishBlock, so no row can see events from another.
        pulsotrope::clap::BlockMidiBuffer block;
        block.prepare (blockLength);
        block.startBlock (blockLength);
        pulsotrope::clap::addNoteEventToMidi (row.isMidi ? row.midi.header : row.note.header, blockLength, block);
        const auto& midi = block.finishBlock();

        if (! row.expected)
        {
            EXPECT_TRUE (midi.isEmpty());
            continue;
        }

        // The buffer must hold exactly one event, and it must carry all three bytes before they
        // are read.
        ASSERT_EQ (midi.getNumEvents(), 1);
        const auto metadata = *midi.begin();
        const auto* bytes = metadata.data;
        ASSERT_GE (metadata.numBytes, 3);
        EXPECT_EQ ((int) bytes[0], row.expected->status);
        EXPECT_EQ ((int) bytes[1], row.expected->data1);
        EXPECT_EQ ((int) bytes[2], row.expected->data2);
        EXPECT_EQ (metadata.samplePosition, row.expected->position);
    }
}

TEST (NoteEventTranslationTest, EventsCutShortOrOfAnotherSpaceAreIgnored)
{
    pulsotrope::clap::BlockMidiBuffer midi;
    midi.prepare (blockLength);
    midi.startBlock (blockLength);

    auto shortNote = makeNoteEvent (CLAP_EVENT_NOTE_ON, 1, 0, 60, 0.5);
    // With the header's size cut down to the bare header, the note fields do not fit, so the event
    // must be dropped.
    shortNote.header.size = sizeof (clap_event_header);
    pulsotrope::clap::addNoteEventToMidi (shortNote.header, blockLength, midi);

    auto foreign = makeNoteEvent (CLAP_EVENT_NOTE_ON, 1, 0, 60, 0.5);
    // A space id other than CLAP's core space marks an event this translation does not read.
    foreign.header.space_id = 7;
    pulsotrope::clap::addNoteEventToMidi (foreign.header, blockLength, midi);

    auto empty = makeNoteEvent (CLAP_EVENT_NOTE_ON, 0, 0, 60, 0.5);
    // With a block length of 0, there is no sample to place the event on.
    pulsotrope::clap::addNoteEventToMidi (empty.header, 0, midi);

    EXPECT_TRUE (midi.finishBlock().isEmpty());
}
