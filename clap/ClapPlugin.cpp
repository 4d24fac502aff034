#include "clap/ClapPlugin.h"

#include "clap/ClapEditor.h"
#include "clap/ClapParameterMap.h"
#include "clap/HostAutomation.h"
#include "clap/HostMessageLoop.h"
#include "clap/NoteEventTranslation.h"
#include "processor/PulsotropeProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace pulsotrope::clap
{
namespace
{
constexpr int mainBus = 0;
constexpr int sidechainBus = 1;
constexpr uint32_t stateChunkSize = 4096;

bool hasAudio (const clap_audio_buffer& buffer) noexcept
{
    return buffer.data32 != nullptr && buffer.channel_count >= 1 && buffer.data32[0] != nullptr;
}

const float* channelOf (const clap_audio_buffer& buffer, uint32_t channel) noexcept
{
    if (buffer.data32 == nullptr || buffer.channel_count == 0)
        return nullptr;

    // A one-channel buffer feeds both sides.
    const auto index = juce::jmin (channel, buffer.channel_count - 1);
    return buffer.data32[index];
}

void copyOrClear (float* destination, const float* source, int numSamples) noexcept
{
    if (source == nullptr)
        juce::FloatVectorOperations::clear (destination, numSamples);
    else if (source != destination)
        juce::FloatVectorOperations::copy (destination, source, numSamples);
}

template <typename Event>
const Event* eventAs (const clap_event_header& header) noexcept
{
    return header.size >= sizeof (Event) ? reinterpret_cast<const Event*> (&header) : nullptr;
}

void copyName (const juce::String& name, char* destination, size_t capacity)
{
    destination[0] = 0;
    name.copyToUTF8 (destination, capacity);
}

//==============================================================================
// The tables the host calls through. Each forwards to the instance behind plugin_data.

const clap_plugin_audio_ports audioPortsExtension {
    [] (const clap_plugin* p, bool isInput) { return ClapPlugin::from (p).audioPortCount (isInput); },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    {
        return info != nullptr && ClapPlugin::from (p).audioPortInfo (index, isInput, *info);
    }
};

const clap_plugin_audio_ports_activation audioPortsActivationExtension {
    [] (const clap_plugin*) { return false; },
    [] (const clap_plugin* p, bool isInput, uint32_t index, bool isActive, uint32_t)
    {
        return ClapPlugin::from (p).setAudioPortActive (isInput, index, isActive);
    }
};

const clap_plugin_note_ports notePortsExtension {
    [] (const clap_plugin* p, bool isInput) { return ClapPlugin::from (p).notePortCount (isInput); },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_note_port_info* info)
    {
        return info != nullptr && ClapPlugin::from (p).notePortInfo (index, isInput, *info);
    }
};

const clap_plugin_params paramsExtension {
    [] (const clap_plugin* p) { return ClapPlugin::from (p).getParameterMap().size(); },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info)
    {
        return info != nullptr && ClapPlugin::from (p).getParameterMap().getInfo (index, *info);
    },
    [] (const clap_plugin* p, clap_id id, double* value)
    {
        return value != nullptr && ClapPlugin::from (p).getParameterMap().getValue (id, *value);
    },
    [] (const clap_plugin* p, clap_id id, double value, char* buffer, uint32_t capacity)
    {
        return ClapPlugin::from (p).getParameterMap().valueToText (id, value, buffer, capacity);
    },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value)
    {
        return value != nullptr && ClapPlugin::from (p).getParameterMap().textToValue (id, text, *value);
    },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    {
        ClapPlugin::from (p).flush (in, out);
    }
};

const clap_plugin_state stateExtension {
    [] (const clap_plugin* p, const clap_ostream* stream) { return stream != nullptr && ClapPlugin::from (p).saveState (*stream); },
    [] (const clap_plugin* p, const clap_istream* stream) { return stream != nullptr && ClapPlugin::from (p).loadState (*stream); }
};

const clap_plugin_latency latencyExtension {
    [] (const clap_plugin* p) { return ClapPlugin::from (p).getLatency(); }
};

const clap_plugin_tail tailExtension {
    [] (const clap_plugin* p) { return ClapPlugin::from (p).getTail(); }
};

const clap_plugin_gui guiExtension {
    [] (const clap_plugin* p, const char* api, bool isFloating) { return ClapPlugin::from (p).isGuiApiSupported (api, isFloating); },
    [] (const clap_plugin*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin* p, const char* api, bool isFloating) { return ClapPlugin::from (p).createGui (api, isFloating); },
    [] (const clap_plugin* p) { ClapPlugin::from (p).destroyGui(); },
    [] (const clap_plugin* p, double scale) { return ClapPlugin::from (p).setGuiScale (scale); },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && width != nullptr && height != nullptr && e->getSize (*width, *height);
    },
    [] (const clap_plugin* p)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && e->canResize();
    },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && hints != nullptr && e->getResizeHints (*hints);
    },
    [] (const clap_plugin* p, uint32_t* width, uint32_t* height)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && width != nullptr && height != nullptr && e->adjustSize (*width, *height);
    },
    [] (const clap_plugin* p, uint32_t width, uint32_t height)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && e->setSize (width, height);
    },
    [] (const clap_plugin* p, const clap_window* window)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && window != nullptr && window->api != nullptr
            && std::strcmp (window->api, CLAP_WINDOW_API_X11) == 0 && e->setParent (window->x11);
    },
    [] (const clap_plugin*, const clap_window*) { return false; }, // floating windows are not offered
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && e->show();
    },
    [] (const clap_plugin* p)
    {
        auto* e = ClapPlugin::from (p).getEditor();
        return e != nullptr && e->hide();
    }
};

const clap_plugin_timer_support timerSupportExtension {
    [] (const clap_plugin* p, clap_id timerId) { ClapPlugin::from (p).onTimer (timerId); }
};

const clap_plugin_posix_fd_support fdSupportExtension {
    [] (const clap_plugin* p, int fd, uint32_t flags) { ClapPlugin::from (p).onFd (fd, flags); }
};

/** A host extension, or null when the host lacks it or leaves any of its functions out. */
template <typename Extension>
const Extension* hostExtension (const clap_host& host, const char* id)
{
    if (host.get_extension == nullptr)
        return nullptr;

    auto* extension = static_cast<const Extension*> (host.get_extension (&host, id));

    if (extension == nullptr)
        return nullptr;

    // Every member of these tables is a function pointer.
    using Function = void (*)();
    static_assert (sizeof (Extension) % sizeof (Function) == 0);
    Function functions[sizeof (Extension) / sizeof (Function)];
    std::memcpy (functions, extension, sizeof (Extension));

    for (auto* function : functions)
        if (function == nullptr)
            return nullptr;

    return extension;
}
} // namespace

//==============================================================================
namespace
{
std::mutex juceUsersLock;
} // namespace

ClapPlugin::JuceUser::JuceUser()
{
    const std::lock_guard<std::mutex> guard (juceUsersLock);
    initialiser.emplace();
}

ClapPlugin::JuceUser::~JuceUser()
{
    const std::lock_guard<std::mutex> guard (juceUsersLock);
    initialiser.reset();
}

//==============================================================================
ClapPlugin::ClapPlugin (const clap_host& hostIn, const clap_plugin_descriptor& descriptor)
    : host (hostIn)
{
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin* p) { return from (p).init(); };
    plugin.destroy = [] (const clap_plugin* p) { from (p).destroy(); };
    plugin.activate = [] (const clap_plugin* p, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
    {
        return from (p).activate (sampleRate, minFrames, maxFrames);
    };
    plugin.deactivate = [] (const clap_plugin* p) { from (p).deactivate(); };
    plugin.start_processing = [] (const clap_plugin* p) { return from (p).startProcessing(); };
    plugin.stop_processing = [] (const clap_plugin* p) { from (p).stopProcessing(); };
    plugin.reset = [] (const clap_plugin* p) { from (p).reset(); };
    plugin.process = [] (const clap_plugin* p, const clap_process* data)
    {
        return data != nullptr ? from (p).process (*data) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin* p, const char* id) { return from (p).getExtension (id); };
    plugin.on_main_thread = [] (const clap_plugin* p) { from (p).onMainThread(); };
}

ClapPlugin::~ClapPlugin()
{
    stopTimer();
    destroyGui();
    messageLoop.reset();

    if (processor != nullptr)
    {
        if (active)
            processor->releaseResources();

        processor->removeListener (this);
    }

    hostAutomation.reset();
    parameters.reset();
    processor.reset();
}

//==============================================================================
bool ClapPlugin::init()
{
    if (processor != nullptr)
        return false;

    // From here on every main-thread call from the host runs on JUCE's message thread.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    fetchHostExtensions();

    // The shared code's creation function (plugin/PluginEntry.cpp).
    processor.reset (::createPluginFilter());

    if (processor == nullptr)
        return false;

    parameters = std::make_unique<ClapParameterMap> (*processor);

    auto* ours = dynamic_cast<PulsotropeProcessor*> (processor.get());
    hostAutomation = std::make_unique<HostAutomation> (*processor, ours != nullptr ? &ours->apvts : nullptr);

    processor->addListener (this);
    messageLoop = std::make_unique<HostMessageLoop> (host, hostTimers, hostFds);
    startTimer ((int) HostMessageLoop::timerPeriodMs);
    return true;
}

void ClapPlugin::fetchHostExtensions()
{
    hostParams = hostExtension<clap_host_params> (host, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state> (host, CLAP_EXT_STATE);
    hostLatency = hostExtension<clap_host_latency> (host, CLAP_EXT_LATENCY);
    hostGui = hostExtension<clap_host_gui> (host, CLAP_EXT_GUI);
    hostThreadCheck = hostExtension<clap_host_thread_check> (host, CLAP_EXT_THREAD_CHECK);
    hostTimers = hostExtension<clap_host_timer_support> (host, CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support> (host, CLAP_EXT_POSIX_FD_SUPPORT);
}

void ClapPlugin::destroy()
{
    delete this;
}

bool ClapPlugin::activate (double sampleRate, uint32_t, uint32_t maxFrames)
{
    if (processor == nullptr || active || ! (sampleRate > 0.0) || maxFrames == 0
        || maxFrames > (uint32_t) std::numeric_limits<int>::max())
        return false;

    auto layout = processor->getBusesLayout();

    if (layout.inputBuses.size() > sidechainBus)
        layout.inputBuses.getReference (sidechainBus) = sidechainPortActive
            ? processor->getBus (true, sidechainBus)->getDefaultLayout()
            : juce::AudioChannelSet::disabled();

    if (! processor->setBusesLayout (layout))
        return false;

    sidechainChannels = processor->getChannelCountOfBus (true, sidechainBus);
    maxFramesPerBlock = maxFrames;
    activeSampleRate = sampleRate;

    sidechainCopy.setSize (juce::jmax (1, sidechainChannels), (int) maxFrames);
    midi.prepare (maxFrames);

    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    processor->prepareToPlay (sampleRate, (int) maxFrames);
    active = true;

    const auto latency = processor->getLatencySamples();

    if (latency != reportedLatency)
    {
        reportedLatency = latency;

        if (hostLatency != nullptr)
            hostLatency->changed (&host);
    }

    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;

    processor->releaseResources();
    active = false;
    deliverHostAutomation();
}

bool ClapPlugin::startProcessing() { return active; }

// As JUCE's VST3 client does when processing stops (setProcessing (false)), so that both
// modules sound the same when it starts again.
void ClapPlugin::stopProcessing()
{
    reset();
}

// On the audio thread: the processor's reset is constant-time and allocates nothing.
void ClapPlugin::reset()
{
    if (processor != nullptr)
        processor->reset();
}

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process& data)
{
    if (! active || data.frames_count > maxFramesPerBlock)
        return CLAP_PROCESS_ERROR;

    const ThreadMark::Scope audioCallback (insideAudioCallback);
    const auto numFrames = (int) data.frames_count;

    midi.startBlock (data.frames_count);
    handleInputEvents (data.in_events, data.frames_count, true);

    if (numFrames > 0)
    {
        if (data.audio_outputs == nullptr || data.audio_outputs_count == 0
            || data.audio_outputs[0].data32 == nullptr || data.audio_outputs[0].channel_count < 2
            || data.audio_outputs[0].data32[0] == nullptr || data.audio_outputs[0].data32[1] == nullptr)
            return CLAP_PROCESS_ERROR;

        auto& output = data.audio_outputs[0];
        output.constant_mask = 0;

        const clap_audio_buffer* mainInput = data.audio_inputs_count > 0 && data.audio_inputs != nullptr
                                                 && hasAudio (data.audio_inputs[0])
                                                 ? &data.audio_inputs[0] : nullptr;
        const clap_audio_buffer* sidechainInput = data.audio_inputs_count > 1 && data.audio_inputs != nullptr
                                                      && hasAudio (data.audio_inputs[1])
                                                      ? &data.audio_inputs[1] : nullptr;

        float* channels[4] = { output.data32[0], output.data32[1], nullptr, nullptr };

        // The sidechain goes first: with in-place buffers the main input is about to be
        // overwritten. A host that passes no sidechain gets the main input there, which
        // is what the processor listens to when its sidechain is disabled.
        if (sidechainChannels > 0)
        {
            const auto* source = sidechainInput != nullptr ? sidechainInput : mainInput;

            for (int ch = 0; ch < sidechainChannels; ++ch)
            {
                channels[2 + ch] = sidechainCopy.getWritePointer (ch);
                copyOrClear (channels[2 + ch], source != nullptr ? channelOf (*source, (uint32_t) ch) : nullptr, numFrames);
            }
        }

        for (int ch = 0; ch < 2; ++ch)
            copyOrClear (channels[ch], mainInput != nullptr ? channelOf (*mainInput, (uint32_t) ch) : nullptr, numFrames);

        processBuffer.setDataToReferTo (channels, 2 + sidechainChannels, numFrames);

        // No callback lock: CLAP never runs process() during activate() or deactivate(),
        // and our processor never suspends itself.
        processor->processBlock (processBuffer, midi.finishBlock());
    }

    sendQueuedEventsToHost (data.out_events);

    // Never TAIL or SLEEP: echoes keep sounding after the input falls silent.
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::handleInputEvents (const clap_input_events* events, uint32_t numFrames, bool collectMidi)
{
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return;

    const auto count = events->size (events);

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* header = events->get (events, i);

        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            if (const auto* event = eventAs<clap_event_param_value> (*header))
                applyHostValue (*event);
        }
        else if (collectMidi && numFrames > 0)
        {
            addNoteEventToMidi (*header, numFrames, midi);
        }
    }
}

void ClapPlugin::applyHostValue (const clap_event_param_value& event)
{
    const auto* entry = parameters->find (event.param_id, event.cookie);

    if (entry == nullptr || ! std::isfinite (event.value))
        return;

    const auto normalised = entry->toNormalised (event.value);

    if (entry->parameter->getValue() == normalised)
        return;

    // On the audio thread without a lock; the listeners hear of it on the main thread.
    if (insideAudioCallback.isCurrentThread())
    {
        hostAutomation->apply (entry->index, normalised);
        return;
    }

    // Through the notifying setter: the tree's raw values, which processBlock reads,
    // follow only their listeners.
    const ThreadMark::Scope fromHost (applyingHostChange);
    entry->parameter->setValueNotifyingHost (normalised);
}

void ClapPlugin::deliverHostAutomation()
{
    if (hostAutomation == nullptr || ! hostAutomation->hasPending())
        return;

    const ThreadMark::Scope fromHost (applyingHostChange);
    hostAutomation->deliverPending();
}

void ClapPlugin::deliverHostAutomationUnlessPolled()
{
    // Told between the editor's rounds, at every timer and fd callback, its controls
    // would be drawn again in frames of their own: three times the frames under automation.
    if (editor == nullptr)
        deliverHostAutomation();
}

void ClapPlugin::flush (const clap_input_events* in, const clap_output_events* out)
{
    if (processor == nullptr)
        return;

    const ThreadMark::Scope audioCallback (insideAudioCallback, active);

    if (! active)
        deliverHostAutomation();

    handleInputEvents (in, 0, false);
    sendQueuedEventsToHost (out);
}

//==============================================================================
// Plug-in to host

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (applyingHostChange.isCurrentThread())
        return;

    if (const auto* entry = parameters->atIndex ((uint32_t) parameterIndex))
    {
        editsForHost.fetch_add (1);
        queueForHost ({ ParameterEvent::Kind::value, (uint32_t) parameterIndex, entry->toHostValue (newValue) });
    }
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! applyingHostChange.isCurrentThread() && parameters->atIndex ((uint32_t) parameterIndex) != nullptr)
        queueForHost ({ ParameterEvent::Kind::gestureBegin, (uint32_t) parameterIndex, 0.0 });
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (! applyingHostChange.isCurrentThread() && parameters->atIndex ((uint32_t) parameterIndex) != nullptr)
        queueForHost ({ ParameterEvent::Kind::gestureEnd, (uint32_t) parameterIndex, 0.0 });
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // May come from any thread: note what changed and tell the host on its main thread.
    if (details.latencyChanged)
        pendingLatencyCheck = true;

    if (details.parameterInfoChanged)
        pendingRescanFlags.fetch_or (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);

    // A state the host itself just loaded is neither news nor unsaved.
    if (details.programChanged && ! applyingHostChange.isCurrentThread())
        pendingRescanFlags.fetch_or (CLAP_PARAM_RESCAN_VALUES);

    if (details.nonParameterStateChanged && ! applyingHostChange.isCurrentThread())
        pendingMarkDirty = true;

    if (details.latencyChanged || details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged)
        host.request_callback (&host);
}

void ClapPlugin::queueForHost (const ParameterEvent& event)
{
    if (! eventsForHost.push (event))
    {
        hostMissedEvents = true;
        host.request_callback (&host);
        return;
    }

    // The host answers with a flush() on the main thread, or simply drains the queue in
    // its next process() call; the audio thread must never ask.
    if (hostParams != nullptr && ! isOnAudioThread() && ! flushRequested.exchange (true))
    {
        flushRequestedAtMs = juce::Time::getMillisecondCounter();
        hostParams->request_flush (&host);
    }
}

void ClapPlugin::sendQueuedEventsToHost (const clap_output_events* out)
{
    flushRequested = false;

    ParameterEvent event;
    bool missed = false;

    while (eventsForHost.pop (event))
    {
        const auto* entry = parameters->atIndex (event.parameterIndex);

        if (out == nullptr || out->try_push == nullptr || entry == nullptr)
        {
            missed = true;
            continue;
        }

        bool pushed = false;

        if (event.kind == ParameterEvent::Kind::value)
        {
            clap_event_param_value value {};
            value.header = { (uint32_t) sizeof (value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            value.param_id = entry->id;
            value.cookie = const_cast<ClapParameter*> (entry);
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = event.hostValue;
            pushed = out->try_push (out, &value.header);
        }
        else
        {
            clap_event_param_gesture gesture {};
            gesture.header = { (uint32_t) sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID,
                               event.kind == ParameterEvent::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                               : CLAP_EVENT_PARAM_GESTURE_END,
                               0 };
            gesture.param_id = entry->id;
            pushed = out->try_push (out, &gesture.header);
        }

        missed = missed || ! pushed;
    }

    if (missed)
    {
        hostMissedEvents = true;
        host.request_callback (&host);
    }
}

void ClapPlugin::markDirtyWhileTheHostLeavesEditsUntaken()
{
    // A host may neither flush nor process an active plug-in while its transport stands
    // still (Qtractor does so): it takes the edits only once it plays again, and until
    // then counts the project as unchanged and will not even save it. A host that takes
    // them does so within a block or two and hears nothing more.
    constexpr juce::uint32 takenWithinMs = 200;

    const auto edits = editsForHost.load();

    if (hostState == nullptr || ! flushRequested.load() || edits == editsMarkedDirty
        || juce::Time::getMillisecondCounter() - flushRequestedAtMs.load() < takenWithinMs)
        return;

    editsMarkedDirty = edits;
    hostState->mark_dirty (&host);
}

bool ClapPlugin::isOnAudioThread() const
{
    return insideAudioCallback.isCurrentThread() || (hostThreadCheck != nullptr && hostThreadCheck->is_audio_thread (&host));
}

void ClapPlugin::onMainThread()
{
    if (processor == nullptr)
        return;

    deliverHostAutomation();
    tellHostWhatChanged();
}

void ClapPlugin::tellHostWhatChanged()
{
    auto rescanFlags = pendingRescanFlags.exchange (0);

    // Values the host did not get as events: let it read them all again.
    if (hostMissedEvents.exchange (false))
        rescanFlags |= CLAP_PARAM_RESCAN_VALUES;

    if (rescanFlags != 0 && hostParams != nullptr)
        hostParams->rescan (&host, rescanFlags);

    if (pendingMarkDirty.exchange (false) && hostState != nullptr)
        hostState->mark_dirty (&host);

    // A new latency needs a restart; the next activate() reports it.
    if (pendingLatencyCheck.exchange (false) && active && processor->getLatencySamples() != reportedLatency)
        host.request_restart (&host);
}

//==============================================================================
const void* ClapPlugin::getExtension (const char* id) const
{
    // Nothing to offer before init() made the processor.
    if (id == nullptr || processor == nullptr)
        return nullptr;

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS))                  return &audioPortsExtension;
    if (is (CLAP_EXT_AUDIO_PORTS_ACTIVATION)
        || is (CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT)) return &audioPortsActivationExtension;
    if (is (CLAP_EXT_NOTE_PORTS))                   return &notePortsExtension;
    if (is (CLAP_EXT_PARAMS))                       return &paramsExtension;
    if (is (CLAP_EXT_STATE))                        return &stateExtension;
    if (is (CLAP_EXT_LATENCY))                      return &latencyExtension;
    if (is (CLAP_EXT_TAIL))                         return &tailExtension;
    if (is (CLAP_EXT_GUI))                          return &guiExtension;
    if (is (CLAP_EXT_TIMER_SUPPORT))                return &timerSupportExtension;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))             return &fdSupportExtension;

    return nullptr;
}

//==============================================================================
// Ports

uint32_t ClapPlugin::audioPortCount (bool isInput) const
{
    return (uint32_t) processor->getBusCount (isInput);
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    const auto* bus = processor->getBus (isInput, (int) index);

    if (bus == nullptr)
        return false;

    const auto channels = bus->getDefaultLayout().size();

    info = {};
    info.id = index;
    copyName (bus->getName(), info.name, sizeof (info.name));
    info.flags = index == mainBus ? CLAP_AUDIO_PORT_IS_MAIN : 0;
    info.channel_count = (uint32_t) channels;
    info.port_type = channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);

    // The main input and the output may share one buffer.
    const bool hasBothMainBuses = processor->getBusCount (! isInput) > 0;
    info.in_place_pair = index == mainBus && hasBothMainBuses ? (clap_id) mainBus : CLAP_INVALID_ID;
    return true;
}

bool ClapPlugin::setAudioPortActive (bool isInput, uint32_t index, bool isActive)
{
    if (active || processor->getBus (isInput, (int) index) == nullptr)
        return false;

    // Only the sidechain changes what the processor sees; an inactive main port just
    // gets silence from the host.
    if (isInput && index == sidechainBus)
        sidechainPortActive = isActive;

    return true;
}

uint32_t ClapPlugin::notePortCount (bool isInput) const
{
    return isInput ? (processor->acceptsMidi() ? 1u : 0u)
                   : (processor->producesMidi() ? 1u : 0u);
}

bool ClapPlugin::notePortInfo (uint32_t index, bool isInput, clap_note_port_info& info) const
{
    if (index >= notePortCount (isInput))
        return false;

    info = {};
    info.id = index;
    info.supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info.preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyName (isInput ? "MIDI In" : "MIDI Out", info.name, sizeof (info.name));
    return true;
}

//==============================================================================
// State: the processor's own block, passed through unchanged.

bool ClapPlugin::saveState (const clap_ostream& stream)
{
    if (processor == nullptr || stream.write == nullptr)
        return false;

    // The tree, which the state is made from, learns of the host's latest values first.
    deliverHostAutomation();

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    const auto* bytes = static_cast<const char*> (block.getData());
    uint64_t written = 0;

    while (written < block.getSize())
    {
        const auto result = stream.write (&stream, bytes + written, block.getSize() - written);

        if (result <= 0)
            return false;

        written += (uint64_t) result;
    }

    return true;
}

bool ClapPlugin::loadState (const clap_istream& stream)
{
    if (processor == nullptr || stream.read == nullptr)
        return false;

    // Our processor refuses blocks above its limit unread, so a huge or endless stream is
    // refused as soon as it passes that, not after the host has handed over all of it.
    auto* ours = dynamic_cast<PulsotropeProcessor*> (processor.get());
    const auto largestBlock = ours != nullptr ? PulsotropeProcessor::MAX_STATE_BLOCK_BYTES
                                              : (size_t) std::numeric_limits<int>::max();

    // Grown to twice its size whenever it is full: grown a chunk at a time, a state near
    // the limit would be copied thousands of times under an allocator whose realloc moves
    // the block.
    std::vector<char> block;
    char chunk[stateChunkSize];

    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));

        if (result == 0)
            break;

        if (result < 0 || result > (int64_t) sizeof (chunk) || block.size() + (size_t) result > largestBlock)
            return false;

        if (block.capacity() - block.size() < (size_t) result)
            block.reserve (std::min (largestBlock, std::max (2 * block.capacity(), (size_t) 16 * stateChunkSize)));

        block.insert (block.end(), chunk, chunk + result);
    }

    // No bytes are no state; the processor would ignore them and the host think it loaded.
    if (block.empty())
        return false;

    bool restored = true;
    deliverHostAutomation();

    {
        const ThreadMark::Scope fromHost (applyingHostChange);

        // Our processor tells a refused block from a restored one; the host should hear which.
        if (ours != nullptr)
            restored = ours->restoreStateInformation (block.data(), (int) block.size());
        else
            processor->setStateInformation (block.data(), (int) block.size());
    }

    // No rescan, no value events, no dirty mark: the host loaded this state itself and
    // reads the values it wants with get_value. Telling it that the values changed tells
    // it the project did: Qtractor, told so, reads every value again and marks each
    // session it reopens as modified.
    return restored;
}

//==============================================================================
uint32_t ClapPlugin::getLatency() const
{
    return processor != nullptr ? (uint32_t) juce::jmax (0, processor->getLatencySamples()) : 0;
}

uint32_t ClapPlugin::getTail() const
{
    if (processor == nullptr)
        return 0;

    const auto seconds = processor->getTailLengthSeconds();
    const auto sampleRate = active ? activeSampleRate : processor->getSampleRate();

    if (! std::isfinite (seconds))
        return std::numeric_limits<uint32_t>::max();

    if (seconds <= 0.0 || sampleRate <= 0.0)
        return 0;

    const auto samples = std::round (seconds * sampleRate);
    return samples >= (double) std::numeric_limits<int32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                   : (uint32_t) samples;
}

//==============================================================================
// GUI

bool ClapPlugin::isGuiApiSupported (const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating
        && processor != nullptr && processor->hasEditor();
}

bool ClapPlugin::createGui (const char* api, bool isFloating)
{
    // Without the host's timers or fds nothing would ever draw the editor.
    if (! isGuiApiSupported (api, isFloating) || editor != nullptr || ! messageLoop->canDriveMessages())
        return false;

    editor = std::make_unique<ClapEditor> (*processor, host, hostGui);

    if (! editor->hasEditor())
    {
        editor.reset();
        return false;
    }

    if (guiScale != 1.0)
        editor->setScale (guiScale);

    PollClock::add (*this);
    return true;
}

void ClapPlugin::destroyGui()
{
    if (editor == nullptr)
        return;

    PollClock::remove (*this);
    editor.reset();
}

bool ClapPlugin::setGuiScale (double scale)
{
    if (! ClapEditor::isDrawableScale (scale))
        return false;

    guiScale = scale;
    return editor == nullptr || editor->setScale (scale);
}

void ClapPlugin::timerCallback()
{
    deliverHostAutomationUnlessPolled();

    // Also for hosts that never answer request_callback (Qtractor does not).
    tellHostWhatChanged();
    markDirtyWhileTheHostLeavesEditsUntaken();
}

// JUCE's message loop, and with it the editor, runs inside these two.
void ClapPlugin::onTimer (clap_id timerId)
{
    deliverHostAutomationUnlessPolled();

    if (messageLoop != nullptr)
        messageLoop->onTimer (timerId);
}

void ClapPlugin::onFd (int fd, uint32_t flags)
{
    deliverHostAutomationUnlessPolled();

    if (messageLoop != nullptr)
        messageLoop->onFd (fd, flags);
}
} // namespace pulsotrope::clap
