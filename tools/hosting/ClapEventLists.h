#pragma once

#include "clap/ClapAbi.h"

#include <cstdint>
#include <vector>

namespace pulsotrope::hosting
{
/** A host's list of events for one block (clap_input_events), kept sorted by time.
    Events are copied in; reserve() ahead of the audio thread to keep it allocation-free. */
class ClapInputEvents
{
public:
    ClapInputEvents();

    void reserve (size_t numEvents);
    void clear() noexcept;

    /** Copies `event` (any CLAP event struct; its header says how large it is). Events of
        the same time keep the order they were added in. */
    void add (const clap_event_header& event);

    uint32_t size() const noexcept { return (uint32_t) offsets.size(); }
    const clap_event_header* at (uint32_t index) const noexcept;
    const clap_input_events* get() const noexcept { return &list; }

private:
    clap_input_events list;
    std::vector<uint64_t> storage; // 8-byte aligned event copies
    std::vector<size_t> offsets;   // into storage, in time order
};

/** Collects the events a plug-in pushes (clap_output_events). A capacity makes try_push
    refuse events beyond it, as a host with a full queue would. */
class ClapOutputEvents
{
public:
    ClapOutputEvents();

    void clear() noexcept;
    /** Room for `numEvents` parameter events, so that pushing that many allocates nothing. */
    void reserve (size_t numEvents);
    void setCapacity (size_t maxEvents) noexcept { capacity = maxEvents; }

    size_t size() const noexcept { return offsets.size(); }
    const clap_event_header& at (size_t index) const noexcept;

    template <typename Event>
    const Event& as (size_t index) const noexcept { return *reinterpret_cast<const Event*> (&at (index)); }

    const clap_output_events* get() const noexcept { return &list; }

private:
    clap_output_events list;
    std::vector<uint64_t> storage;
    std::vector<size_t> offsets;
    size_t capacity = SIZE_MAX;
};

clap_event_note makeNoteEvent (uint16_t type, uint32_t time, int16_t channel, int16_t key, double velocity);
clap_event_param_value makeParamValueEvent (uint32_t time, clap_id id, double value, void* cookie = nullptr);
clap_event_midi makeMidiEvent (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
} // namespace pulsotrope::hosting
