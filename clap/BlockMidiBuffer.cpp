#include "clap/BlockMidiBuffer.h"

#include <algorithm>

namespace pulsotrope::clap
{
namespace
{
// What MidiBuffer keeps of each message: its position, its length and its bytes.
constexpr int recordHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
constexpr int largestRecordBytes = recordHeaderBytes + 3;

bool isNoteOn (const juce::uint8* bytes, int numBytes) noexcept
{
    return numBytes == 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;
}
} // namespace

void BlockMidiBuffer::prepare (uint32_t maxFrames)
{
    const auto room = (size_t) roomForMessages + maxFrames;

    messages.assign (room, {});
    sortedOrder.assign (room, 0);
    positionStarts.assign ((size_t) maxFrames + 1, 0);
    hasNoteOn.assign (maxFrames, 0);
    midi.ensureSize (room * (size_t) largestRecordBytes);
    startBlock (0);
}

void BlockMidiBuffer::startBlock (uint32_t numFramesIn) noexcept
{
    numFrames = std::min (numFramesIn, (uint32_t) hasNoteOn.size());
    numMessages = 0;
    lastPosition = 0;
    inOrder = true;
    std::fill (hasNoteOn.begin(), hasNoteOn.begin() + numFrames, (juce::uint8) 0);
    midi.clear();
}

void BlockMidiBuffer::add (uint32_t position, const juce::uint8* bytes, int maxBytes) noexcept
{
    // Short messages only: a status byte, and none that starts a system exclusive or a meta event.
    if (numFrames == 0 || bytes == nullptr || maxBytes <= 0 || bytes[0] < 0x80
        || bytes[0] == 0xf0 || bytes[0] == 0xf7 || bytes[0] == 0xff)
        return;

    const auto numBytes = std::min (maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]));

    position = std::min (position, numFrames - 1);
    const bool noteOn = isNoteOn (bytes, numBytes);
    const bool firstNoteOnHere = noteOn && hasNoteOn[position] == 0;

    // The room beyond roomForMessages holds one note-on per position, so it never runs out.
    if ((numMessages >= roomForMessages && ! firstNoteOnHere) || (size_t) numMessages >= messages.size())
        return;

    if (noteOn)
        hasNoteOn[position] = 1;

    auto& message = messages[(size_t) numMessages++];
    message.position = position;
    message.numBytes = (juce::uint8) numBytes;
    std::copy (bytes, bytes + numBytes, message.bytes);

    inOrder = inOrder && position >= lastPosition;
    lastPosition = position;
}

juce::MidiBuffer& BlockMidiBuffer::finishBlock() noexcept
{
    midi.clear();

    if (inOrder)
    {
        for (int i = 0; i < numMessages; ++i)
            appendToMidi (messages[(size_t) i]);

        return midi;
    }

    // A stable counting sort by position: where each position's messages start, then
    // every message into its place in the order it came.
    std::fill (positionStarts.begin(), positionStarts.begin() + numFrames + 1, 0u);

    for (int i = 0; i < numMessages; ++i)
        ++positionStarts[messages[(size_t) i].position + 1];

    for (uint32_t p = 1; p <= numFrames; ++p)
        positionStarts[p] += positionStarts[p - 1];

    for (int i = 0; i < numMessages; ++i)
        sortedOrder[positionStarts[messages[(size_t) i].position]++] = (uint32_t) i;

    for (int i = 0; i < numMessages; ++i)
        appendToMidi (messages[sortedOrder[(size_t) i]]);

    return midi;
}

// The record MidiBuffer::addEvent writes and MidiBuffer's iterator reads, appended at the
// end of its data, whose room prepare() reserved. The unit test holds it against addEvent.
void BlockMidiBuffer::appendToMidi (const Message& message) noexcept
{
    const auto offset = midi.data.size();
    midi.data.insertMultiple (offset, 0, recordHeaderBytes + message.numBytes);

    auto* record = midi.data.begin() + offset;
    juce::writeUnaligned<juce::int32> (record, (juce::int32) message.position);
    juce::writeUnaligned<juce::uint16> (record + sizeof (juce::int32), (juce::uint16) message.numBytes);
    std::copy (message.bytes, message.bytes + message.numBytes, record + recordHeaderBytes);
}
} // namespace pulsotrope::clap
