/*
 * Declares, as plain C structs of fields and function pointers, the tables, event records, flag
 * bits and identifier strings through which a CLAP host and a plug-in module call each other.
 * Control enters at clap_plugin_entry, whose get_factory yields a clap_plugin_factory; its
 * create_plugin returns a clap_plugin, which the host then drives through its function pointers.
 * Each side asks the other's get_extension for further tables named by the CLAP_EXT_* strings. Per
 * block, audio buffers and event lists travel in clap_process, and events are read through a
 * common clap_event_header and cast by type. Every function receives its own table, the
 * clap_plugin or the clap_host first, and that argument is how it reaches its context pointer.
 */
#pragma once

// Our declarations of the CLAP 1.2 plug-in ABI (C calling convention, x86-64 Linux), as
// far as Pulsotrope's wrapper and our test hosts use it. Shared by the plug-in side
// (clap/) and the host side (tools/hosting/); it needs nothing but the C library.
// The static_asserts at the end pin every size and offset to the published layout, so a
// slip here fails the build instead of corrupting memory in a real host.

#include <cstddef>
#include <cstdint>

// C language linkage applies to any function or variable declared inside. The layout both sides
// share comes from keeping every struct a standard-layout aggregate of plain fields and function
// pointers, with no constructors or virtual members, which is also what offsetof in the checks
// below requires.
extern "C"
{
//==============================================================================
// Versions, identifiers, names

struct clap_version
{
    // Three 4-byte fields with no padding make 12 bytes at 4-byte alignment, so a struct that
    // starts with a clap_version needs 4 bytes of padding before an 8-byte pointer:
    // clap_plugin_entry, clap_plugin_descriptor and clap_host all put their first pointer at
    // offset 16.
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

// The structs below carry a member named clap_version; C++ needs a second name for its type.
using clap_version_t = clap_version;

// The version this module was written against. Hosts accept any module with major >= 1.
constexpr uint32_t CLAP_VERSION_MAJOR = 1;
// A module built with major 1, minor 2 and revision 7 passes clap_version_is_compatible, which
// looks at the major number only.
constexpr uint32_t CLAP_VERSION_MINOR = 2;
constexpr uint32_t CLAP_VERSION_REVISION = 7;

// Only major is tested: {1,0,0} and {2,5,3} both give true, {0,9,9} gives false, and minor and
// revision play no part.
inline constexpr bool clap_version_is_compatible (clap_version_t v) noexcept { return v.major >= 1; }

using clap_id = uint32_t;
// The all-ones clap_id is reserved as the no-id marker, so a real id is at most UINT32_MAX - 1.
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// Fixed buffers for names and paths, NUL included.
constexpr uint32_t CLAP_NAME_SIZE = 256;
// Both counts include the terminator, so a name holds at most 255 characters and a path, such as
// clap_param_info::module, at most 1023.
constexpr uint32_t CLAP_PATH_SIZE = 1024;

using clap_beattime = int64_t;
using clap_sectime = int64_t;
// Positions are fixed-point with 31 fractional bits: one beat is 2^31 = 2147483648, so 1.5 beats
// is stored as 3221225472, and an int64_t spans about 2^32 whole beats either way.
constexpr int64_t CLAP_BEATTIME_FACTOR = 1LL << 31;
// Seconds use the same 2^31 scale, so 0.25 s is stored as 536870912.
constexpr int64_t CLAP_SECTIME_FACTOR = 1LL << 31;

// Forward declarations let clap_plugin_factory and the function-pointer types name clap_plugin and
// clap_host before their full definitions further down.
struct clap_plugin;
struct clap_host;

//==============================================================================
// Module entry and plug-in factory

struct clap_plugin_entry
{
    // The 12-byte version plus 4 bytes of padding puts init at 16; three 8-byte pointers after it
    // give the asserted 40 bytes.
    clap_version_t clap_version;
    bool (*init) (const char* plugin_path);             // counted: may be called again
    void (*deinit)();
    // The result is untyped, so the caller casts it to the struct that belongs to the id it asked
    // for, for example clap_plugin_factory for CLAP_PLUGIN_FACTORY_ID.
    const void* (*get_factory) (const char* factory_id); // thread-safe
};

// A constexpr pointer in a header may have a different address in each translation unit and on
// each side of the module boundary, so ids like this one have to be compared by their characters,
// for example with strcmp, not by pointer.
constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

struct clap_plugin_descriptor
{
    // Version at 0, padding to 16, then nine 8-byte pointers from id at 16 to features at 80,
    // giving 88 bytes.
    clap_version_t clap_version;
    const char* id;          // mandatory, reverse-domain
    const char* name;        // mandatory
    const char* vendor;      // the rest may be "", never null
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // A reader walks the list until the null entry, so a plug-in with no features still supplies
    // an array holding just a null pointer.
    const char* const* features; // null-terminated list
};

struct clap_plugin_factory
{
    // The first two functions enumerate descriptors by index, 0 to count - 1, while create_plugin
    // selects by the descriptor's id string and ties the new plug-in to the given host.
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    // Every later call on the new plug-in passes this same clap_plugin pointer back as its first
    // argument.
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

//==============================================================================
// Events

constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// Event flags
constexpr uint32_t CLAP_EVENT_IS_LIVE = 1u << 0;
// Event flags are independent bits, so an event that is both live and not to be recorded has flags
// == 3.
constexpr uint32_t CLAP_EVENT_DONT_RECORD = 1u << 1;

// Event types of the core space
constexpr uint16_t CLAP_EVENT_NOTE_ON = 0;
// Type numbers are given for the core space only; a reader checks space_id against
// CLAP_CORE_EVENT_SPACE_ID before switching on type.
constexpr uint16_t CLAP_EVENT_NOTE_OFF = 1;
constexpr uint16_t CLAP_EVENT_NOTE_CHOKE = 2;
constexpr uint16_t CLAP_EVENT_NOTE_END = 3;
constexpr uint16_t CLAP_EVENT_NOTE_EXPRESSION = 4;
constexpr uint16_t CLAP_EVENT_PARAM_VALUE = 5;
constexpr uint16_t CLAP_EVENT_PARAM_MOD = 6;
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
constexpr uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
constexpr uint16_t CLAP_EVENT_TRANSPORT = 9;
// Raw MIDI comes in three shapes: three bytes inline in clap_event_midi, a sysex buffer of any
// length held outside clap_event_midi_sysex, and four 32-bit words in clap_event_midi2.
constexpr uint16_t CLAP_EVENT_MIDI = 10;
constexpr uint16_t CLAP_EVENT_MIDI_SYSEX = 11;
constexpr uint16_t CLAP_EVENT_MIDI2 = 12;

// Every event starts with this header; `size` covers the whole event.
struct clap_event_header
{
    // Because size covers the whole event, a reader can step over an event whose type it does not
    // handle, and before casting a header pointer to a known event it can check that size is at
    // least the sizeof that struct.
    uint32_t size;
    uint32_t time;     // sample offset within the block
    // The two 16-bit fields share bytes 8 to 11, giving 16 bytes at 4-byte alignment with no
    // padding; every event struct starts with this header at offset 0, which is what allows the
    // cast from header pointer to full event.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// NOTE_ON/OFF/CHOKE/END. -1 in note_id, port_index, channel or key means "any".
// A NOTE_ON with velocity 0 is a note-on, not a note-off.
struct clap_event_note
{
    // After the 16-byte header, note_id sits at 16 and the three int16_t fields at 20, 22 and 24;
    // six bytes of padding then align velocity to 32, for 40 bytes in all.
    clap_event_header header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;  // 0..15
    int16_t key;      // 0..127
    double velocity;  // 0..1
};

struct clap_event_param_value
{
    // param_id at 16 is followed by 4 bytes of padding so the 8-byte cookie lands at 24; note_id,
    // port_index, channel and key fill 32 to 41, and padding again aligns value to 48, for 56
    // bytes.
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value; // plain value, in the parameter's own range
};

// Field for field the same layout as clap_event_param_value, with amount in place of value, so
// both are 56 bytes and amount also sits at 48.
struct clap_event_param_mod
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double amount;
};

// Only the header and a 4-byte param_id: 20 bytes at 4-byte alignment, since no member needs 8.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// Transport flags
constexpr uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1u << 0;
// HAS_ bits say which groups of clap_event_transport fields carry values, and IS_ bits describe
// the play state; for example flags == 0x11 is HAS_TEMPO (1) plus IS_PLAYING (16).
constexpr uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1u << 1;
constexpr uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1u << 2;
constexpr uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1u << 3;
constexpr uint32_t CLAP_TRANSPORT_IS_PLAYING = 1u << 4;
constexpr uint32_t CLAP_TRANSPORT_IS_RECORDING = 1u << 5;
constexpr uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1u << 6;
constexpr uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1u << 7;

struct clap_event_transport
{
    // flags at 16 is followed by 4 bytes of padding so the nine 8-byte fields run from 24 to 95;
    // bar_number at 96 and the two 16-bit signature fields at 100 and 102 end at 104, a multiple
    // of 8, so no tail padding is needed.
    clap_event_header header;
    uint32_t flags;
    // The beat and second fields use the 2^31 scales above: song_pos_beats == 4 *
    // CLAP_BEATTIME_FACTOR is four beats in.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    // A time signature of 6/8 is tsig_num 6 and tsig_denom 8.
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct clap_event_midi
{
    // port_index at 16 and the three bytes at 18 to 20 are followed by 3 bytes of tail padding,
    // making 24 at 4-byte alignment.
    clap_event_header header;
    uint16_t port_index;
    // The array is three bytes wide for every message; for a shorter MIDI message the status byte
    // in data[0] tells a reader how many of the following bytes count.
    uint8_t data[3];
};

struct clap_event_midi_sysex
{
    // port_index at 16, padding to 24 for buffer, size at 32 and 4 bytes of tail padding make 40
    // bytes.
    clap_event_header header;
    uint16_t port_index;
    // The sysex bytes live outside the event: when an output list copies header->size bytes, it
    // copies only this pointer and size, not the bytes they describe.
    const uint8_t* buffer;
    uint32_t size;
};

struct clap_event_midi2
{
    // port_index at 16, 2 bytes of padding, then four 32-bit words from 20 to 35: 36 bytes at
    // 4-byte alignment.
    clap_event_header header;
    uint16_t port_index;
    uint32_t data[4];
};

// The host's list of events for one block, sorted by time.
struct clap_input_events
{
    // ctx is the host's own state, reached by size and get through the list argument; a reader
    // calls get for each index from 0 to size(list) - 1 and dispatches on the returned header's
    // type.
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

// The host copies `header->size` bytes; false means the event was not taken.
struct clap_output_events
{
    void* ctx;
    // Since the host copies the event during try_push, the event it points to only needs to live
    // for the call, so a plug-in can build it on its stack.
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

//==============================================================================
// Processing

struct clap_audio_buffer
{
    // data32 and data64 both exist; a port fills the one that matches its sample size, and that
    // pointer holds channel_count channel pointers.
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    // A 64-bit mask covers channels 0 to 63 only; a mask of 5 (binary 101) marks channels 0 and 2.
    uint64_t constant_mask; // bit i: channel i holds one value throughout (a hint)
};

using clap_process_status = int32_t;
// ERROR is 0, so a zero-initialised status reads as failure.
constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

struct clap_process
{
    // steady_time at 0 and frames_count at 8 leave 4 bytes of padding before transport at 16; the
    // two 32-bit counts share bytes 40 to 47 between the pointer groups, for 64 bytes in all.
    int64_t steady_time; // -1 when unknown
    // Every event's header.time in in_events is a sample offset below frames_count, and every
    // channel buffer holds frames_count samples.
    uint32_t frames_count;
    const clap_event_transport* transport; // may be null
    // audio_inputs and audio_outputs point to arrays of audio_inputs_count and audio_outputs_count
    // buffers, one per port.
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

//==============================================================================
// The plug-in and the host

struct clap_plugin
{
    // desc and plugin_data are followed by ten function pointers at 8-byte steps from 16 to 88, 96
    // bytes in all; plugin_data is the plug-in's own pointer, which each function recovers from
    // the clap_plugin it receives.
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // min_frames_count and max_frames_count bound frames_count in every later clap_process, so
    // per-block storage sized here for max_frames_count is large enough.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    // Returns the table for the given id, for example a clap_plugin_params for CLAP_EXT_PARAMS, as
    // an untyped pointer that the caller casts; null means the extension is not offered.
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

struct clap_host
{
    // version, 4 bytes of padding, host_data at 16, four strings from 24 to 48 and four function
    // pointers from 56 to 80: 88 bytes.
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // The host-side counterpart of clap_plugin::get_extension, returning tables such as
    // clap_host_params for CLAP_EXT_PARAMS, or null.
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host); // asks for on_main_thread()
};

//==============================================================================
// Extension identifiers

constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
// Two id strings share one table type, clap_plugin_audio_ports_activation, so a plug-in that
// offers it can match either string in get_extension.
constexpr const char* CLAP_EXT_AUDIO_PORTS_ACTIVATION = "clap.audio-ports-activation/2";
constexpr const char* CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT = "clap.audio-ports-activation/draft-2";
constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
constexpr const char* CLAP_EXT_STATE = "clap.state";
constexpr const char* CLAP_EXT_GUI = "clap.gui";
constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
constexpr const char* CLAP_EXT_TAIL = "clap.tail";
constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
constexpr const char* CLAP_EXT_LOG = "clap.log";
constexpr const char* CLAP_EXT_RENDER = "clap.render";

//==============================================================================
// Audio ports

constexpr const char* CLAP_PORT_MONO = "mono";
constexpr const char* CLAP_PORT_STEREO = "stereo";

// Port flags combine with |: a main port that also supports 64-bit samples has flags 1 | 2 = 3.
constexpr uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1u << 0;
constexpr uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1;
constexpr uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2;
constexpr uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3;

// These bits are passed to clap_host_audio_ports::rescan, and is_rescan_flag_supported lets the
// plug-in test a bit before asking for it.
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_NAMES = 1u << 0;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_FLAGS = 1u << 1;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_CHANNEL_COUNT = 1u << 2;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_PORT_TYPE = 1u << 3;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_IN_PLACE_PAIR = 1u << 4;
constexpr uint32_t CLAP_AUDIO_PORTS_RESCAN_LIST = 1u << 5;

struct clap_audio_port_info
{
    // id at 0, the 256-byte name from 4 to 259, flags at 260 and channel_count at 264, then 4
    // bytes of padding so port_type lands at 272; in_place_pair at 280 plus 4 tail bytes make 288.
    clap_id id; // stable; input and output ids may coincide
    // A fixed array inside the host's struct, so the plug-in copies the name in, cut to at most
    // 255 characters so the NUL still fits.
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;  // CLAP_PORT_STEREO, ... or null
    clap_id in_place_pair;  // the port of the other direction sharing its buffer, or CLAP_INVALID_ID
};

struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    // The host owns the info struct and passes it in; get fills it for an index from 0 to
    // count(is_input) - 1 and returns false when it cannot.
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

struct clap_host_audio_ports
{
    bool (*is_rescan_flag_supported) (const clap_host* host, uint32_t flag);
    void (*rescan) (const clap_host* host, uint32_t flags);
};

// Inactive ports still get buffers, filled with zeros and marked constant.
struct clap_plugin_audio_ports_activation
{
    bool (*can_activate_while_processing) (const clap_plugin* plugin);
    // port_index counts ports of the given direction, the same index that
    // clap_plugin_audio_ports::get takes.
    bool (*set_active) (const clap_plugin* plugin, bool is_input, uint32_t port_index, bool is_active, uint32_t sample_size);
};

//==============================================================================
// Note ports

constexpr uint32_t CLAP_NOTE_DIALECT_CLAP = 1u << 0;
// Dialects are bits: CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI is 3 in supported_dialects,
// while preferred_dialect names a single bit such as 1.
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI = 1u << 1;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI_MPE = 1u << 2;
constexpr uint32_t CLAP_NOTE_DIALECT_MIDI2 = 1u << 3;

constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_ALL = 1u << 0;
constexpr uint32_t CLAP_NOTE_PORTS_RESCAN_NAMES = 1u << 1;

struct clap_note_port_info
{
    // Three 32-bit fields and a 256-byte name: 12 + 256 = 268 bytes at 4-byte alignment, with no
    // pointer and so no 8-byte padding.
    clap_id id;
    uint32_t supported_dialects; // a set of CLAP_NOTE_DIALECT_* bits
    uint32_t preferred_dialect;  // one of them
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

struct clap_host_note_ports
{
    // Returns the host's dialect bits, which a plug-in can AND with its own supported_dialects to
    // find what both sides handle.
    uint32_t (*supported_dialects) (const clap_host* host);
    void (*rescan) (const clap_host* host, uint32_t flags);
};

//==============================================================================
// Parameters

constexpr uint32_t CLAP_PARAM_IS_STEPPED = 1u << 0;  // the host truncates values to integers
constexpr uint32_t CLAP_PARAM_IS_PERIODIC = 1u << 1;
constexpr uint32_t CLAP_PARAM_IS_HIDDEN = 1u << 2;
constexpr uint32_t CLAP_PARAM_IS_READONLY = 1u << 3;
constexpr uint32_t CLAP_PARAM_IS_BYPASS = 1u << 4;   // stepped, 0 = off, 1 = on
// Automation flags at bits 5 to 9 and modulation flags at bits 10 to 14 form parallel ladders:
// whole parameter, then per note id, key, channel and port.
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE = 1u << 5;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8;
constexpr uint32_t CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE = 1u << 10;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13;
constexpr uint32_t CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14;
constexpr uint32_t CLAP_PARAM_REQUIRES_PROCESS = 1u << 15;
// With IS_ENUM at bit 16, parameter flags use bits 0 to 16 of the 32-bit field.
constexpr uint32_t CLAP_PARAM_IS_ENUM = 1u << 16;    // stepped, with a text for every value

constexpr uint32_t CLAP_PARAM_RESCAN_VALUES = 1u << 0;
constexpr uint32_t CLAP_PARAM_RESCAN_TEXT = 1u << 1;
constexpr uint32_t CLAP_PARAM_RESCAN_INFO = 1u << 2;
constexpr uint32_t CLAP_PARAM_RESCAN_ALL = 1u << 3;

constexpr uint32_t CLAP_PARAM_CLEAR_ALL = 1u << 0;
constexpr uint32_t CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1;
constexpr uint32_t CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2;

struct clap_param_info
{
    // id and flags at 0 and 4, cookie at 8, the 256-byte name from 16 to 271, the 1024-byte module
    // from 272 to 1295, then three doubles at 1296, 1304 and 1312: 1320 bytes with no padding.
    clap_id id; // stable for ever
    uint32_t flags;
    void* cookie; // handed back in events for this parameter, or null
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE]; // '/'-separated group path, "" for none
    // Values stay in the plain range, not normalised: a parameter from -24 to 24 reports min -24,
    // max 24, and its events carry values in that same span.
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    // count and get_info walk parameters by index, while get_value, value_to_text and
    // text_to_value take the stable clap_id, so a host maps each index to its id through get_info.
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    // The text goes into the caller's buffer of out_buffer_capacity bytes, NUL included; false
    // reports that no text was produced.
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

struct clap_host_params
{
    void (*rescan) (const clap_host* host, uint32_t flags);
    void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags);
    void (*request_flush) (const clap_host* host); // never from the audio thread
};

//==============================================================================
// State

// read/write return the number of bytes moved (possibly fewer than asked), 0 at the end
// of an input stream, -1 on error.
struct clap_istream
{
    void* ctx;
    // One call may move fewer bytes than asked, so a reader loops until it has them all or gets 0
    // or -1: asking for 100 and getting 60 leaves 40 to ask for again.
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // Likewise a writer repeats write with the rest of the buffer until every byte is taken,
    // stopping on -1.
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

struct clap_plugin_state
{
    // Both return false to tell the host the state was not saved or loaded.
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

//==============================================================================
// GUI

constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";
constexpr const char* CLAP_WINDOW_API_COCOA = "cocoa";
constexpr const char* CLAP_WINDOW_API_X11 = "x11";
constexpr const char* CLAP_WINDOW_API_WAYLAND = "wayland";

using clap_xwnd = unsigned long;

struct clap_window
{
    // api tells which union member is meant: x11 holds an integer window id, the others pointers.
    // The union is 8 bytes, so after the 8-byte api pointer it sits at offset 8 and the struct is
    // 16 bytes.
    const char* api;
    union
    {
        void* cocoa;
        clap_xwnd x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    // Three bools at 0, 1 and 2, one padding byte, then the two 32-bit ratio fields at 4 and 8: 12
    // bytes at 4-byte alignment.
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    // A 16:9 window is aspect_ratio_width 16 and aspect_ratio_height 9, used together with
    // preserve_aspect_ratio.
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// Sizes are physical pixels on X11.
struct clap_plugin_gui
{
    // Fifteen function pointers at 8-byte steps, 120 bytes in all.
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    // api and is_floating are out-parameters: the plug-in stores a pointer to one of the
    // CLAP_WINDOW_API_* strings and its floating choice.
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // width and height are in-out: the proposed size is changed in place to one the plug-in
    // accepts.
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

//==============================================================================
// Latency, tail, timers, file descriptors, threads, log, render mode

struct clap_plugin_latency { uint32_t (*get) (const clap_plugin* plugin); };
// Each one-function table is a single 8-byte pointer; the plug-in side reports a value through
// get, and the host side's changed is how a plug-in says that value must be read again.
struct clap_host_latency { void (*changed) (const clap_host* host); };

// A tail of INT32_MAX samples or more means "for ever".
struct clap_plugin_tail { uint32_t (*get) (const clap_plugin* plugin); };
struct clap_host_tail { void (*changed) (const clap_host* host); };

// on_timer receives the id that register_timer wrote through its out-parameter, so one plug-in can
// tell several timers apart.
struct clap_plugin_timer_support { void (*on_timer) (const clap_plugin* plugin, clap_id timer_id); };

struct clap_host_timer_support
{
    // period_ms is the interval in milliseconds; on success the host writes the new id through
    // timer_id, and unregister_timer takes that id back.
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

// Condition bits combine with |: READ | WRITE is 3.
constexpr uint32_t CLAP_POSIX_FD_READ = 1u << 0;
constexpr uint32_t CLAP_POSIX_FD_WRITE = 1u << 1;
constexpr uint32_t CLAP_POSIX_FD_ERROR = 1u << 2;

// Level-triggered: called on the main thread for as long as the condition holds.
struct clap_plugin_posix_fd_support { void (*on_fd) (const clap_plugin* plugin, int fd, uint32_t flags); };

struct clap_host_posix_fd_support
{
    // All three take the same fd; modify_fd replaces the flag set given at registration.
    bool (*register_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, uint32_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

struct clap_host_thread_check
{
    bool (*is_main_thread) (const clap_host* host);
    bool (*is_audio_thread) (const clap_host* host);
};

using clap_log_severity = int32_t;
constexpr clap_log_severity CLAP_LOG_DEBUG = 0;
constexpr clap_log_severity CLAP_LOG_INFO = 1;
constexpr clap_log_severity CLAP_LOG_WARNING = 2;
constexpr clap_log_severity CLAP_LOG_ERROR = 3;
constexpr clap_log_severity CLAP_LOG_FATAL = 4;
// The two MISBEHAVING values sit numerically above FATAL, so a filter such as severity >=
// CLAP_LOG_WARNING also lets them through.
constexpr clap_log_severity CLAP_LOG_HOST_MISBEHAVING = 5;
constexpr clap_log_severity CLAP_LOG_PLUGIN_MISBEHAVING = 6;

struct clap_host_log { void (*log) (const clap_host* host, clap_log_severity severity, const char* msg); };

using clap_plugin_render_mode = int32_t;
constexpr clap_plugin_render_mode CLAP_RENDER_REALTIME = 0;
constexpr clap_plugin_render_mode CLAP_RENDER_OFFLINE = 1;

struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};
} // extern "C"

//==============================================================================
// The published x86-64 layout.

static_assert (sizeof (bool) == 1);
// clap_window holds an X11 window as clap_xwnd, so this pins unsigned long to 8 bytes, its size on
// x86-64 Linux, and a target where it is 4 stops the build.
static_assert (sizeof (clap_xwnd) == 8);

// The alignment check matters as well as the size: at 4-byte alignment a clap_version adds no
// 8-byte alignment of its own to the structs that start with it.
static_assert (sizeof (clap_version) == 12 && alignof (clap_version) == 4);
static_assert (offsetof (clap_version, minor) == 4 && offsetof (clap_version, revision) == 8);

// 40 is 12 bytes of version, 4 of padding and three 8-byte pointers.
static_assert (sizeof (clap_plugin_entry) == 40);
static_assert (offsetof (clap_plugin_entry, init) == 16);
static_assert (offsetof (clap_plugin_entry, deinit) == 24);
static_assert (offsetof (clap_plugin_entry, get_factory) == 32);

static_assert (sizeof (clap_plugin_factory) == 24);
static_assert (offsetof (clap_plugin_factory, get_plugin_descriptor) == 8);
static_assert (offsetof (clap_plugin_factory, create_plugin) == 16);

static_assert (sizeof (clap_plugin_descriptor) == 88);
static_assert (offsetof (clap_plugin_descriptor, id) == 16);
static_assert (offsetof (clap_plugin_descriptor, name) == 24);
static_assert (offsetof (clap_plugin_descriptor, vendor) == 32);
static_assert (offsetof (clap_plugin_descriptor, url) == 40);
static_assert (offsetof (clap_plugin_descriptor, manual_url) == 48);
static_assert (offsetof (clap_plugin_descriptor, support_url) == 56);
static_assert (offsetof (clap_plugin_descriptor, version) == 64);
static_assert (offsetof (clap_plugin_descriptor, description) == 72);
static_assert (offsetof (clap_plugin_descriptor, features) == 80);

// Each clap_plugin slot is checked by offset, so a reordered member fails here instead of sending
// a host's call through the wrong pointer.
static_assert (sizeof (clap_plugin) == 96);
static_assert (offsetof (clap_plugin, plugin_data) == 8);
static_assert (offsetof (clap_plugin, init) == 16);
static_assert (offsetof (clap_plugin, destroy) == 24);
static_assert (offsetof (clap_plugin, activate) == 32);
static_assert (offsetof (clap_plugin, deactivate) == 40);
static_assert (offsetof (clap_plugin, start_processing) == 48);
static_assert (offsetof (clap_plugin, stop_processing) == 56);
static_assert (offsetof (clap_plugin, reset) == 64);
static_assert (offsetof (clap_plugin, process) == 72);
static_assert (offsetof (clap_plugin, get_extension) == 80);
static_assert (offsetof (clap_plugin, on_main_thread) == 88);

static_assert (sizeof (clap_host) == 88);
static_assert (offsetof (clap_host, host_data) == 16);
static_assert (offsetof (clap_host, name) == 24);
static_assert (offsetof (clap_host, vendor) == 32);
static_assert (offsetof (clap_host, url) == 40);
static_assert (offsetof (clap_host, version) == 48);
static_assert (offsetof (clap_host, get_extension) == 56);
static_assert (offsetof (clap_host, request_restart) == 64);
static_assert (offsetof (clap_host, request_process) == 72);
static_assert (offsetof (clap_host, request_callback) == 80);

// 64 is 8 + 4 + 4 bytes of padding + 3 pointers + 2 counts + 2 pointers.
static_assert (sizeof (clap_process) == 64);
static_assert (offsetof (clap_process, frames_count) == 8);
static_assert (offsetof (clap_process, transport) == 16);
static_assert (offsetof (clap_process, audio_inputs) == 24);
static_assert (offsetof (clap_process, audio_outputs) == 32);
static_assert (offsetof (clap_process, audio_inputs_count) == 40);
static_assert (offsetof (clap_process, audio_outputs_count) == 44);
static_assert (offsetof (clap_process, in_events) == 48);
static_assert (offsetof (clap_process, out_events) == 56);

static_assert (sizeof (clap_audio_buffer) == 32);
static_assert (offsetof (clap_audio_buffer, data64) == 8);
static_assert (offsetof (clap_audio_buffer, channel_count) == 16);
static_assert (offsetof (clap_audio_buffer, latency) == 20);
static_assert (offsetof (clap_audio_buffer, constant_mask) == 24);

// The header's alignment of 4 is checked because an 8-byte member in it would change the size of
// 4-byte-aligned events such as clap_event_midi.
static_assert (sizeof (clap_event_header) == 16 && alignof (clap_event_header) == 4);
static_assert (offsetof (clap_event_header, time) == 4);
static_assert (offsetof (clap_event_header, space_id) == 8);
static_assert (offsetof (clap_event_header, type) == 10);
static_assert (offsetof (clap_event_header, flags) == 12);

static_assert (sizeof (clap_event_note) == 40);
static_assert (offsetof (clap_event_note, note_id) == 16);
static_assert (offsetof (clap_event_note, port_index) == 20);
static_assert (offsetof (clap_event_note, channel) == 22);
static_assert (offsetof (clap_event_note, key) == 24);
static_assert (offsetof (clap_event_note, velocity) == 32);

static_assert (sizeof (clap_event_param_value) == 56);
static_assert (offsetof (clap_event_param_value, param_id) == 16);
static_assert (offsetof (clap_event_param_value, cookie) == 24);
static_assert (offsetof (clap_event_param_value, note_id) == 32);
static_assert (offsetof (clap_event_param_value, port_index) == 36);
static_assert (offsetof (clap_event_param_value, channel) == 38);
static_assert (offsetof (clap_event_param_value, key) == 40);
static_assert (offsetof (clap_event_param_value, value) == 48);

static_assert (sizeof (clap_event_param_mod) == 56);
static_assert (offsetof (clap_event_param_mod, amount) == 48);

// 20 bytes, not 24, because only 4-byte members are present.
static_assert (sizeof (clap_event_param_gesture) == 20 && alignof (clap_event_param_gesture) == 4);
static_assert (offsetof (clap_event_param_gesture, param_id) == 16);

static_assert (sizeof (clap_event_midi) == 24 && alignof (clap_event_midi) == 4);
static_assert (offsetof (clap_event_midi, port_index) == 16);
static_assert (offsetof (clap_event_midi, data) == 18);

static_assert (sizeof (clap_event_midi_sysex) == 40);
static_assert (offsetof (clap_event_midi_sysex, port_index) == 16);
static_assert (offsetof (clap_event_midi_sysex, buffer) == 24);
static_assert (offsetof (clap_event_midi_sysex, size) == 32);

// 36 is the 20 bytes up to data plus four 4-byte words.
static_assert (sizeof (clap_event_midi2) == 36);
static_assert (offsetof (clap_event_midi2, port_index) == 16);
static_assert (offsetof (clap_event_midi2, data) == 20);

// 104 is a multiple of 8, so the transport event carries no tail padding.
static_assert (sizeof (clap_event_transport) == 104);
static_assert (offsetof (clap_event_transport, flags) == 16);
static_assert (offsetof (clap_event_transport, song_pos_beats) == 24);
static_assert (offsetof (clap_event_transport, song_pos_seconds) == 32);
static_assert (offsetof (clap_event_transport, tempo) == 40);
static_assert (offsetof (clap_event_transport, tempo_inc) == 48);
static_assert (offsetof (clap_event_transport, loop_start_beats) == 56);
static_assert (offsetof (clap_event_transport, loop_end_beats) == 64);
static_assert (offsetof (clap_event_transport, loop_start_seconds) == 72);
static_assert (offsetof (clap_event_transport, loop_end_seconds) == 80);
static_assert (offsetof (clap_event_transport, bar_start) == 88);
static_assert (offsetof (clap_event_transport, bar_number) == 96);
static_assert (offsetof (clap_event_transport, tsig_num) == 100);
static_assert (offsetof (clap_event_transport, tsig_denom) == 102);

static_assert (sizeof (clap_input_events) == 24);
static_assert (offsetof (clap_input_events, size) == 8 && offsetof (clap_input_events, get) == 16);
static_assert (sizeof (clap_output_events) == 16);
static_assert (offsetof (clap_output_events, try_push) == 8);

static_assert (sizeof (clap_audio_port_info) == 288);
static_assert (offsetof (clap_audio_port_info, name) == 4);
static_assert (offsetof (clap_audio_port_info, flags) == 260);
static_assert (offsetof (clap_audio_port_info, channel_count) == 264);
static_assert (offsetof (clap_audio_port_info, port_type) == 272);
static_assert (offsetof (clap_audio_port_info, in_place_pair) == 280);
static_assert (sizeof (clap_plugin_audio_ports) == 16 && offsetof (clap_plugin_audio_ports, get) == 8);
static_assert (sizeof (clap_host_audio_ports) == 16 && offsetof (clap_host_audio_ports, rescan) == 8);
static_assert (sizeof (clap_plugin_audio_ports_activation) == 16);
static_assert (offsetof (clap_plugin_audio_ports_activation, set_active) == 8);

// 268 is a multiple of 4 but not of 8, which is possible only because no member needs 8-byte
// alignment.
static_assert (sizeof (clap_note_port_info) == 268 && alignof (clap_note_port_info) == 4);
static_assert (offsetof (clap_note_port_info, supported_dialects) == 4);
static_assert (offsetof (clap_note_port_info, preferred_dialect) == 8);
static_assert (offsetof (clap_note_port_info, name) == 12);
static_assert (sizeof (clap_plugin_note_ports) == 16 && offsetof (clap_plugin_note_ports, get) == 8);
static_assert (sizeof (clap_host_note_ports) == 16 && offsetof (clap_host_note_ports, rescan) == 8);

// 1320 is 16 + 256 + 1024 + 3 * 8 bytes, with no padding anywhere.
static_assert (sizeof (clap_param_info) == 1320);
static_assert (offsetof (clap_param_info, flags) == 4);
static_assert (offsetof (clap_param_info, cookie) == 8);
static_assert (offsetof (clap_param_info, name) == 16);
static_assert (offsetof (clap_param_info, module) == 272);
static_assert (offsetof (clap_param_info, min_value) == 1296);
static_assert (offsetof (clap_param_info, max_value) == 1304);
static_assert (offsetof (clap_param_info, default_value) == 1312);

static_assert (sizeof (clap_plugin_params) == 48);
static_assert (offsetof (clap_plugin_params, get_info) == 8);
static_assert (offsetof (clap_plugin_params, get_value) == 16);
static_assert (offsetof (clap_plugin_params, value_to_text) == 24);
static_assert (offsetof (clap_plugin_params, text_to_value) == 32);
static_assert (offsetof (clap_plugin_params, flush) == 40);
static_assert (sizeof (clap_host_params) == 24);
static_assert (offsetof (clap_host_params, clear) == 8 && offsetof (clap_host_params, request_flush) == 16);

static_assert (sizeof (clap_plugin_state) == 16 && offsetof (clap_plugin_state, load) == 8);
static_assert (sizeof (clap_host_state) == 8);
static_assert (sizeof (clap_istream) == 16 && offsetof (clap_istream, read) == 8);
static_assert (sizeof (clap_ostream) == 16 && offsetof (clap_ostream, write) == 8);

static_assert (sizeof (clap_window) == 16 && offsetof (clap_window, x11) == 8);
// Checked together with the bool size above, since a wider bool would move every later field.
static_assert (sizeof (clap_gui_resize_hints) == 12 && alignof (clap_gui_resize_hints) == 4);
static_assert (offsetof (clap_gui_resize_hints, can_resize_vertically) == 1);
static_assert (offsetof (clap_gui_resize_hints, preserve_aspect_ratio) == 2);
static_assert (offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert (offsetof (clap_gui_resize_hints, aspect_ratio_height) == 8);

// 120 is the fifteen 8-byte function pointers with no other members.
static_assert (sizeof (clap_plugin_gui) == 120);
static_assert (offsetof (clap_plugin_gui, get_preferred_api) == 8);
static_assert (offsetof (clap_plugin_gui, create) == 16);
static_assert (offsetof (clap_plugin_gui, destroy) == 24);
static_assert (offsetof (clap_plugin_gui, set_scale) == 32);
static_assert (offsetof (clap_plugin_gui, get_size) == 40);
static_assert (offsetof (clap_plugin_gui, can_resize) == 48);
static_assert (offsetof (clap_plugin_gui, get_resize_hints) == 56);
static_assert (offsetof (clap_plugin_gui, adjust_size) == 64);
static_assert (offsetof (clap_plugin_gui, set_size) == 72);
static_assert (offsetof (clap_plugin_gui, set_parent) == 80);
static_assert (offsetof (clap_plugin_gui, set_transient) == 88);
static_assert (offsetof (clap_plugin_gui, suggest_title) == 96);
static_assert (offsetof (clap_plugin_gui, show) == 104);
static_assert (offsetof (clap_plugin_gui, hide) == 112);
static_assert (sizeof (clap_host_gui) == 40);
static_assert (offsetof (clap_host_gui, request_resize) == 8);
static_assert (offsetof (clap_host_gui, request_show) == 16);
static_assert (offsetof (clap_host_gui, request_hide) == 24);
static_assert (offsetof (clap_host_gui, closed) == 32);

// The one-function tables are one 8-byte pointer each.
static_assert (sizeof (clap_plugin_latency) == 8 && sizeof (clap_host_latency) == 8);
static_assert (sizeof (clap_plugin_tail) == 8 && sizeof (clap_host_tail) == 8);
static_assert (sizeof (clap_plugin_timer_support) == 8);
static_assert (sizeof (clap_host_timer_support) == 16 && offsetof (clap_host_timer_support, unregister_timer) == 8);
static_assert (sizeof (clap_plugin_posix_fd_support) == 8);
static_assert (sizeof (clap_host_posix_fd_support) == 24);
static_assert (offsetof (clap_host_posix_fd_support, modify_fd) == 8);
static_assert (offsetof (clap_host_posix_fd_support, unregister_fd) == 16);
static_assert (sizeof (clap_host_thread_check) == 16 && offsetof (clap_host_thread_check, is_audio_thread) == 8);
static_assert (sizeof (clap_host_log) == 8);
static_assert (sizeof (clap_plugin_render) == 16 && offsetof (clap_plugin_render, set) == 8);
