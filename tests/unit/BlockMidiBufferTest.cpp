// The block's MIDI as the CLAP wrapper hands it to the processor: in the order and the
// records juce::MidiBuffer::addEvent would make, within room that a flood of events
// cannot outgrow, and without losing any position's first note-on.

#include "clap/BlockMidiBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using pulsotrope::clap::BlockMidiBuffer;

constexpr uint32_t blockLength = 256;

struct Message
{
    uint32_t position;
    juce::uint8 bytes[3];
};

Message noteOn (uint32_t position, int key, int velocity = 100) { return { position, { 0x90, (juce::uint8) key, (juce::uint8) velocity } }; }
Message noteOff (uint32_t position, int key)                     { return { position, { 0x80, (juce::uint8) key, 0 } }; }
Message controller (uint32_t position, int value)                { return { position, { 0xb3, 7, (juce::uint8) value } }; }
Message programChange (uint32_t position, int program)          { return { position, { 0xc1, (juce::uint8) program, 0 } }; }

// Runs the messages through the block the way the wrapper does: startBlock, then add, then
// finishBlock. It always passes three bytes, even for a program change, so the block has to take
// each message's real length from its status byte.
juce::MidiBuffer throughBlock (BlockMidiBuffer& block, const std::vector<Message>& messages)
{
    block.startBlock (blockLength);

    for (const auto& m : messages)
        block.add (m.position, m.bytes, 3);

    return block.finishBlock();
}

// This is the reference path. JUCE's addEvent sorts by sample position, and events at the same
// position keep the order they were added in. Every case compares the block against the buffer
// this builds.
juce::MidiBuffer throughAddEvent (const std::vector<Message>& messages)
{
    juce::MidiBuffer midi;

    for (const auto& m : messages)
        midi.addEvent (m.bytes, 3, (int) m.position);

    return midi;
}

std::vector<Message> randomMessages (size_t count, bool inOrder)
{
    // The seed is fixed, so each call with the same count yields the same messages, and a failure
    // can be reproduced.
    std::mt19937 random (2024);
    std::vector<Message> messages;

    for (size_t i = 0; i < count; ++i)
    {
        const auto position = (uint32_t) (random() % blockLength);
        const auto key = (int) (random() % 128);

        switch (random() % 4)
        {
            case 0:  messages.push_back (noteOn (position, key)); break;
            case 1:  messages.push_back (noteOff (position, key)); break;
            case 2:  messages.push_back (controller (position, key)); break;
            default: messages.push_back (programChange (position, key)); break;
        }
    }

    // stable_sort keeps the arrival order among messages at the same position. The in-order case
    // therefore still has ties, whose order the block must keep.
    if (inOrder)
        std::stable_sort (messages.begin(), messages.end(), [] (const Message& a, const Message& b) { return a.position < b.position; });

    return messages;
}
} // namespace

TEST (BlockMidiBufferTest, KeepsTheOrderAndRecordsOfMidiBufferAddEvent)
{
    struct Case { const char* what; std::vector<Message> messages; };

    const Case cases[] = {
        { "in time order", { noteOn (0, 60), noteOff (10, 60), controller (200, 3), noteOn (255, 61) } },
        { "out of time order", { noteOn (90, 60), noteOff (10, 60), controller (200, 3), noteOn (0, 61), noteOn (10, 62) } },
        { "several at one position keep the order they came in", { noteOn (5, 1), noteOff (5, 2), noteOn (4, 3), noteOn (5, 4), controller (5, 5) } },
        { "two-byte messages stay two bytes", { programChange (3, 9), noteOn (3, 60), programChange (1, 2) } },
        { "many, in order", randomMessages (3000, true) },
        { "many, out of order", randomMessages (3000, false) },
    };

    // One block serves all six cases, so each startBlock must also drop the previous case's
    // events.
    BlockMidiBuffer block;
    block.prepare (blockLength);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto expected = throughAddEvent (c.messages);
        const auto actual = throughBlock (block, c.messages);

        ASSERT_EQ (actual.getNumEvents(), expected.getNumEvents());
        // Comparing the raw data checks the encoded records themselves, not only the events read
        // back.
        EXPECT_TRUE (actual.data == expected.data) << "the records differ from addEvent's";

        auto a = actual.begin();

        for (const auto e : expected)
        {
            const auto m = *a++;
            EXPECT_EQ (m.samplePosition, e.samplePosition);
            EXPECT_EQ (m.getMessage().getDescription(), e.getMessage().getDescription());
        }
    }
}

TEST (BlockMidiBufferTest, AFloodKeepsItsRoomAndTheFirstNoteOnOfEachPosition)
{
    BlockMidiBuffer block;
    block.prepare (blockLength);
    // An empty block just after prepare exposes where the room lives. The flood later has to leave
    // that address unchanged.
    const auto* storage = block.finishBlock().data.begin();

    // The room filled with note-offs over the whole block, then at every position three
    // note-ons (the first is kept), a silent note-on and a controller (both dropped).
    std::vector<Message> flood;

    // The note-offs fill exactly roomForMessages slots. Integer division spreads them over the
    // block, and positions stay below blockLength because i is always below roomForMessages.
    for (int i = 0; i < BlockMidiBuffer::roomForMessages; ++i)
        flood.push_back (noteOff ((uint32_t) i * blockLength / BlockMidiBuffer::roomForMessages, i % 128));

    for (uint32_t position = 0; position < blockLength; ++position)
    {
        // Each position's first note-on has key 10 + position % 100, so position 123 expects key
        // 33. This is the one note-on the test expects to survive at that position.
        flood.push_back (noteOn (position, 10 + (int) position % 100));
        flood.push_back (noteOn (position, 1));
        // A velocity of 0 makes this note-on silent, and the test expects it to be dropped like
        // the controller.
        flood.push_back (noteOn (position, 2, 0));
        flood.push_back (controller (position, 1));
        flood.push_back (noteOn (position, 3));
    }

    const auto midi = throughBlock (block, flood);
    // The expected count is the full room plus one note-on for each of the 256 positions. The
    // first note-on of a position must find space even after the room has filled.
    EXPECT_EQ (block.getNumMessages(), BlockMidiBuffer::roomForMessages + (int) blockLength);
    EXPECT_EQ (block.finishBlock().data.begin(), storage) << "the room moved";

    // A value of -1 marks a position where no note-on has been seen yet.
    std::vector<int> noteOnKeys (blockLength, -1);
    int previousPosition = 0;

    for (const auto metadata : midi)
    {
        // Events must come out in non-decreasing position order, even though the note-ons arrived
        // after the note-offs that span the whole block.
        EXPECT_GE (metadata.samplePosition, previousPosition);
        previousPosition = metadata.samplePosition;
        const auto message = metadata.getMessage();

        if (message.isNoteOn())
        {
            EXPECT_EQ (noteOnKeys[(size_t) metadata.samplePosition], -1) << "a second note-on at " << metadata.samplePosition;
            noteOnKeys[(size_t) metadata.samplePosition] = message.getNoteNumber();
        }
    }

    for (uint32_t position = 0; position < blockLength; ++position)
        EXPECT_EQ (noteOnKeys[position], 10 + (int) position % 100) << "position " << position;
}

TEST (BlockMidiBufferTest, EachBlockStartsEmptyWithItsOwnRoom)
{
    BlockMidiBuffer block;
    block.prepare (blockLength);

    std::vector<Message> full;

    // Ten controllers more than the room holds, all at position 0, so the count must stop at
    // roomForMessages.
    for (int i = 0; i < BlockMidiBuffer::roomForMessages + 10; ++i)
        full.push_back (controller (0, i % 128));

    throughBlock (block, full);
    EXPECT_EQ (block.getNumMessages(), BlockMidiBuffer::roomForMessages);

    // A shorter block: a note-on again at a position that had one, and one past its end,
    // which lands on its last sample.
    block.startBlock (64);
    block.add (0, noteOn (0, 60).bytes, 3);
    // Position 500 lies past the 64-sample block, and the test expects it to be clamped to sample
    // 63.
    block.add (500, noteOn (500, 61).bytes, 3);
    const auto& midi = block.finishBlock();

    ASSERT_EQ (midi.getNumEvents(), 2);
    EXPECT_EQ ((*midi.begin()).samplePosition, 0);
    EXPECT_EQ ((*std::next (midi.begin())).samplePosition, 63);
}

TEST (BlockMidiBufferTest, UnpreparedOrEmptyBlocksHoldNothing)
{
    // Without prepare the block has no room, so even a valid note-on is expected to leave it
    // empty.
    BlockMidiBuffer unprepared;
    unprepared.startBlock (blockLength);
    unprepared.add (0, noteOn (0, 60).bytes, 3);
    EXPECT_TRUE (unprepared.finishBlock().isEmpty());

    BlockMidiBuffer prepared;
    prepared.prepare (blockLength);
    // A block of length zero has no sample to place the note-on at.
    prepared.startBlock (0);
    prepared.add (0, noteOn (0, 60).bytes, 3);
    EXPECT_TRUE (prepared.finishBlock().isEmpty());

    // A data byte where a status byte belongs is no message.
    prepared.startBlock (blockLength);
    // 0x40 has its top bit clear, so it is a data byte. The block is expected to reject it rather
    // than reuse an earlier status.
    const juce::uint8 runningStatus[] = { 0x40, 0x40, 0 };
    prepared.add (0, runningStatus, 3);
    EXPECT_TRUE (prepared.finishBlock().isEmpty());
}
