/*
 * Stores CLAP events for a host in two lists that plug-ins see through the clap_input_events and
 * clap_output_events function tables, and builds note, parameter-value and MIDI events to feed
 * them. Each event is copied into a vector of 64-bit words, so every copy starts 8-byte aligned,
 * and a second vector keeps the word offset of each copy. The input list inserts offsets in time
 * order, while the output list appends them as they are pushed. Each table's ctx points back at
 * its owning object, and the table's callbacks forward to that object.
 */
#include "tools/hosting/ClapEventLists.h"

#include <algorithm>
#include <cstring>

namespace pulsotrope::hosting
{
namespace
{
// Rounds a byte count up to whole 64-bit words: 40 bytes give 5 words and 41 give 6.
size_t wordsFor (uint32_t bytes) { return (bytes + sizeof (uint64_t) - 1) / sizeof (uint64_t); }

// Appends a copy of `event.size` bytes and returns its start as a word offset. resize zero-fills,
// so any padding in the last word is zero. Offsets stay valid when the vector reallocates, but
// pointers returned earlier by at() do not.
size_t appendCopy (std::vector<uint64_t>& storage, const clap_event_header& event)
{
    const auto offset = storage.size();
    storage.resize (offset + wordsFor (event.size));
    std::memcpy (storage.data() + offset, &event, event.size);
    return offset;
}

clap_event_header makeHeader (uint32_t size, uint32_t time, uint16_t type)
{
    return { size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}
} // namespace

ClapInputEvents::ClapInputEvents()
{
    // The C callbacks receive only the list pointer, so ctx carries this object. It is set only
    // here, so the list inside a copied object still points at the original.
    list.ctx = this;
    list.size = [] (const clap_input_events* l) { return static_cast<const ClapInputEvents*> (l->ctx)->size(); };
    list.get = [] (const clap_input_events* l, uint32_t index) { return static_cast<const ClapInputEvents*> (l->ctx)->at (index); };
}

void ClapInputEvents::reserve (size_t numEvents)
{
    // Sized for parameter-value events; larger events can still make storage grow.
    storage.reserve (numEvents * wordsFor (sizeof (clap_event_param_value)));
    offsets.reserve (numEvents);
}

void ClapInputEvents::clear() noexcept
{
    storage.clear();
    offsets.clear();
}

void ClapInputEvents::add (const clap_event_header& event)
{
    const auto offset = appendCopy (storage, event);

    // upper_bound finds the first stored event later than the new one, so the new event goes after
    // all events of equal time. For example, adding times 5, 2, 5 gives the order 2, first 5,
    // second 5.
    const auto later = std::upper_bound (offsets.begin(), offsets.end(), event.time,
                                         [this] (uint32_t time, size_t existing)
                                         {
                                             return time < reinterpret_cast<const clap_event_header*> (storage.data() + existing)->time;
                                         });
    offsets.insert (later, offset);
}

const clap_event_header* ClapInputEvents::at (uint32_t index) const noexcept
{
    // An index past the end gives null instead of reading outside the list.
    return index < offsets.size() ? reinterpret_cast<const clap_event_header*> (storage.data() + offsets[index]) : nullptr;
}

//==============================================================================
ClapOutputEvents::ClapOutputEvents()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* event)
    {
        auto& self = *static_cast<ClapOutputEvents*> (l->ctx);

        // Refuses a null event, one whose size is smaller than a header, and any event once
        // `capacity` events are held. A refused push returns false and stores nothing.
        if (event == nullptr || event->size < sizeof (clap_event_header) || self.offsets.size() >= self.capacity)
            return false;

        self.offsets.push_back (appendCopy (self.storage, *event));
        return true;
    };
}

void ClapOutputEvents::reserve (size_t numEvents)
{
    storage.reserve (numEvents * wordsFor (sizeof (clap_event_param_value)));
    offsets.reserve (numEvents);
}

void ClapOutputEvents::clear() noexcept
{
    storage.clear();
    offsets.clear();
}

const clap_event_header& ClapOutputEvents::at (size_t index) const noexcept
{
    // Precondition: index < size(). The reference lasts until the next push or clear.
    return *reinterpret_cast<const clap_event_header*> (storage.data() + offsets[index]);
}

//==============================================================================
clap_event_note makeNoteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity)
{
    clap_event_note event {};
    event.header = makeHeader (sizeof (event), time, type);
    // A note_id of -1 leaves the note unidentified, so the plug-in matches it by port, channel and
    // key.
    event.note_id = -1;
    event.port_index = 0;
    event.channel = channel;
    event.key = key;
    event.velocity = velocity;
    return event;
}

clap_event_param_value makeParamValueEvent (uint32_t time, clap_id id, double value, void* cookie)
{
    clap_event_param_value event {};
    event.header = makeHeader (sizeof (event), time, CLAP_EVENT_PARAM_VALUE);
    event.param_id = id;
    event.cookie = cookie;
    event.note_id = -1;
    // The -1 values are CLAP wildcards, so the value applies to the parameter as a whole, not to
    // one note, port, channel or key.
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

clap_event_midi makeMidiEvent (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap_event_midi event {};
    event.header = makeHeader (sizeof (event), time, CLAP_EVENT_MIDI);
    event.port_index = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    return event;
}
} // namespace pulsotrope::hosting
