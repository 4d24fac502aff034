#pragma once

#include "clap/BlockMidiBuffer.h"
#include "clap/ClapAbi.h"
#include "clap/ParameterEventQueue.h"
#include "clap/ThreadMark.h"
#include "ui/controls/PollClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

namespace pulsotrope::clap
{
class ClapParameterMap;
class ClapEditor;
class HostAutomation;
class HostMessageLoop;

/** One CLAP plug-in instance: the format-independent processor behind the clap_plugin
    interface and its extensions (audio and note ports, params, state, latency, tail,
    gui, timer and fd support, audio-port activation).

    Threads follow CLAP: everything marked main-thread runs on the host's main thread,
    which init() makes JUCE's message thread; process(), start/stop and reset run on the
    audio thread; flush() on the audio thread while active, else on the main thread.
    Changes made inside the plug-in reach the host through a lock-free queue drained by
    process() and flush(). Values from the host on the audio thread are applied there
    without a lock or an allocation and reach the listeners on the main thread (see
    HostAutomation): while the editor is open, in its poll round, where its controls
    pick up whatever else changed too and ask to be drawn in the same frame; otherwise
    at the host's next timer or fd callback. */
class ClapPlugin : private juce::AudioProcessorListener,
                   private juce::Timer,
                   private PollClock::Client
{
public:
    ClapPlugin (const clap_host&, const clap_plugin_descriptor&);
    ~ClapPlugin() override;

    static ClapPlugin& from (const clap_plugin* plugin) noexcept { return *static_cast<ClapPlugin*> (plugin->plugin_data); }

    const clap_plugin* getClapPlugin() const noexcept { return &plugin; }

    /** The processor, for in-process tests; null before init(). */
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    //==============================================================================
    // clap_plugin
    bool init();
    void destroy();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process&);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // audio ports and their activation
    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info&) const;
    bool setAudioPortActive (bool isInput, uint32_t index, bool isActive);

    // note ports
    uint32_t notePortCount (bool isInput) const;
    bool notePortInfo (uint32_t index, bool isInput, clap_note_port_info&) const;

    // params
    const ClapParameterMap& getParameterMap() const noexcept { return *parameters; }
    void flush (const clap_input_events*, const clap_output_events*);

    // state
    bool saveState (const clap_ostream&);
    bool loadState (const clap_istream&);

    // latency and tail
    uint32_t getLatency() const;
    uint32_t getTail() const;

    // gui
    bool isGuiApiSupported (const char* api, bool isFloating) const;
    bool createGui (const char* api, bool isFloating);
    void destroyGui();
    ClapEditor* getEditor() const noexcept { return editor.get(); }
    bool setGuiScale (double scale);

    // timer and fd support
    void onTimer (clap_id timerId);
    void onFd (int fd, uint32_t flags);

private:
    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;

    // Delivers the host's values also when JUCE's loop runs on another instance's calls,
    // and tells the host what changed also when it never answers request_callback.
    void timerCallback() override;
    void poll() override { deliverHostAutomation(); }

    void fetchHostExtensions();
    void handleInputEvents (const clap_input_events*, uint32_t numFrames, bool collectMidi);
    void applyHostValue (const clap_event_param_value&);
    void deliverHostAutomation();
    /** Without an editor; with one, its poll round delivers (poll()). */
    void deliverHostAutomationUnlessPolled();
    void queueForHost (const ParameterEvent&);
    void sendQueuedEventsToHost (const clap_output_events*);
    /** The rescans, dirty mark and restart that changes made off the main thread asked for. */
    void tellHostWhatChanged();
    void markDirtyWhileTheHostLeavesEditsUntaken();
    bool isOnAudioThread() const;

    //==============================================================================
    /** Keeps JUCE initialised for as long as any instance lives. JUCE counts its users in
        a plain int, and hosts may create instances on any thread, so every count change
        is made under one lock. */
    class JuceUser
    {
    public:
        JuceUser();
        ~JuceUser();

    private:
        std::optional<juce::ScopedJuceInitialiser_GUI> initialiser;
    };

    JuceUser juceUser; // first member, last to go

    const clap_host& host;
    clap_plugin plugin;

    const clap_host_params* hostParams = nullptr;
    const clap_host_state* hostState = nullptr;
    const clap_host_latency* hostLatency = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_thread_check* hostThreadCheck = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_posix_fd_support* hostFds = nullptr;

    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParameterMap> parameters;
    std::unique_ptr<HostAutomation> hostAutomation;
    std::unique_ptr<HostMessageLoop> messageLoop;
    std::unique_ptr<ClapEditor> editor;
    double guiScale = 1.0;

    // Activation (main thread) and processing (audio thread)
    bool active = false;
    double activeSampleRate = 0.0;
    uint32_t maxFramesPerBlock = 0;
    bool sidechainPortActive = true;
    int sidechainChannels = 0;
    int reportedLatency = 0;
    juce::AudioBuffer<float> sidechainCopy;
    juce::AudioBuffer<float> processBuffer;
    BlockMidiBuffer midi;

    // The thread inside process() or an active flush(), and the thread applying a value
    // or a state from the host (whose changes the listener must not echo back to it).
    ThreadMark insideAudioCallback, applyingHostChange;

    // Plug-in to host
    ParameterEventQueue eventsForHost;
    std::atomic<bool> flushRequested { false };
    std::atomic<juce::uint32> flushRequestedAtMs { 0 };
    // Values the plug-in's own edits queued, and how many of them the last dirty mark covered.
    std::atomic<juce::uint32> editsForHost { 0 };
    juce::uint32 editsMarkedDirty = 0;
    std::atomic<bool> hostMissedEvents { false };
    std::atomic<uint32_t> pendingRescanFlags { 0 };
    std::atomic<bool> pendingMarkDirty { false };
    std::atomic<bool> pendingLatencyCheck { false };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace pulsotrope::clap
