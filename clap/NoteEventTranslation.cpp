/*
 * Checks one CLAP core event against its declared size and value ranges before reading its fields,
 * then appends the matching raw MIDI bytes to the block buffer at a clamped frame.
 */
#include "clap/NoteEventTranslation.h"

#include <cmath>

namespace pulsotrope::clap
{
namespace
{
// Clamps the velocity to 0..1, scales it by 127 and rounds, then lifts the result to `lowest`. For
// example, 0.003 rounds to 0 and is raised to 1 for a note-on.
juce::uint8 toMidiVelocity (double velocity, int lowest)
{
    return (juce::uint8) juce::jlimit (lowest, 127, juce::roundToInt (juce::jlimit (0.0, 1.0, velocity) * 127.0));
}

void add (const juce::MidiMessage& message, uint32_t position, BlockMidiBuffer& midi) noexcept
{
    midi.add (position, message.getRawData(), message.getRawDataSize());
}
} // namespace

void addNoteEventToMidi (const clap_event_header& event, uint32_t numFrames, BlockMidiBuffer& midi)
{
    if (numFrames == 0 || event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    // An event stamped at or past the block's end lands on its last frame; numFrames is nonzero
    // here, so numFrames - 1 cannot wrap.
    const auto position = juce::jmin (event.time, numFrames - 1);

    if (event.type == CLAP_EVENT_NOTE_ON || event.type == CLAP_EVENT_NOTE_OFF)
    {
        if (event.size < sizeof (clap_event_note))
            return;

        const auto& note = reinterpret_cast<const clap_event_note&> (event);

        // These bounds keep channel + 1 within JUCE's 1..16 and the key within seven bits.
        if (note.channel < 0 || note.channel > 15 || note.key < 0 || note.key > 127 || ! std::isfinite (note.velocity))
            return;

        if (event.type == CLAP_EVENT_NOTE_OFF)
            add (juce::MidiMessage::noteOff (note.channel + 1, note.key, toMidiVelocity (note.velocity, 0)), position, midi);
        else if (note.velocity > 0.0)
            add (juce::MidiMessage::noteOn (note.channel + 1, note.key, toMidiVelocity (note.velocity, 1)), position, midi);
    }
    else if (event.type == CLAP_EVENT_MIDI)
    {
        if (event.size < sizeof (clap_event_midi))
            return;

        const auto& message = reinterpret_cast<const clap_event_midi&> (event);

        // Channel messages only; system and real-time bytes mean nothing to an effect.
        if (message.data[0] >= 0x80 && message.data[0] < 0xf0)
            midi.add (position, message.data, 3);
    }
}
} // namespace pulsotrope::clap
