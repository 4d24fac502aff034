#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace pulsotrope::clap
{
/** The MIDI of one block for the processor, collected in constant time per message.

    The processor gets it as a juce::MidiBuffer in the order MidiBuffer::addEvent keeps:
    by sample position, and in the order of arrival at the same position. addEvent
    itself searches the buffer from its start for every message, so a block's cost grew
    with the square of its messages; here messages are appended as they come and, only
    when a host sends them out of time order, put in order with one counting pass.

    Nothing allocates after prepare(). A block holds up to `roomForMessages` messages;
    beyond them only the first note-on of each sample position is kept, since a note-on
    is an onset and two at one position count once, and the rest are dropped. */
class BlockMidiBuffer
{
public:
    static constexpr int roomForMessages = 4096;

    /** Main thread, before processing: room for blocks of up to `maxFrames` samples.
        Allocates. */
    void prepare (uint32_t maxFrames);

    /** Audio thread: empties the buffer for a block of `numFrames` (at most the prepared
        number). */
    void startBlock (uint32_t numFrames) noexcept;

    /** Audio thread: one short MIDI message (its length is read from its status byte, at
        most `maxBytes`) at a sample position of the block; a position past the block's
        end lands on its last sample. */
    void add (uint32_t position, const juce::uint8* bytes, int maxBytes) noexcept;

    /** Audio thread: the block's MIDI, in order; valid until the next startBlock(). */
    juce::MidiBuffer& finishBlock() noexcept;

    int getNumMessages() const noexcept { return numMessages; }

private:
    struct Message
    {
        uint32_t position;
        juce::uint8 bytes[3];
        juce::uint8 numBytes;
    };

    void appendToMidi (const Message&) noexcept;

    std::vector<Message> messages;
    std::vector<uint32_t> sortedOrder;       // indices into messages, by position
    std::vector<uint32_t> positionStarts;    // per position + 1, for the counting pass
    std::vector<juce::uint8> hasNoteOn;      // per position
    int numMessages = 0;
    uint32_t numFrames = 0, lastPosition = 0;
    bool inOrder = true;
    juce::MidiBuffer midi;
};
} // namespace pulsotrope::clap
