#pragma once

#include "clap/BlockMidiBuffer.h"
#include "clap/ClapAbi.h"

namespace pulsotrope::clap
{
/** Adds the MIDI the processor should see for one CLAP input event to `midi`, at the
    event's sample position (clamped into the block of `numFrames` > 0 samples).

    Note-ons become MIDI note-ons; a CLAP note-on of velocity 0 is dropped, since in MIDI
    it would read as a note-off, and any audible velocity stays at least 1 after rounding
    to 7 bits. Note-offs become note-offs, raw MIDI channel messages pass as they are;
    everything else, and any event with an out-of-range channel or key, is ignored.
    Allocation-free and of constant time. */
void addNoteEventToMidi (const clap_event_header& event, uint32_t numFrames, BlockMidiBuffer& midi);
} // namespace pulsotrope::clap
