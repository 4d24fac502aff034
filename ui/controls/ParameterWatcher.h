#pragma once

#include "ui/controls/MessageThreadCheck.h"
#include "ui/controls/PollClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Follows some parameters of the tree for a component, safely from any thread.

    Parameter listeners run on whichever thread changed the value, the audio thread
    included (JUCE's VST3 client applies host automation there; the CLAP wrapper applies
    it there without telling anyone and calls the listeners on the main thread later).
    The watcher listens to the parameters themselves, not to the tree: the tree's own
    listeners miss a value that reached its raw value before its listeners ran, as the
    CLAP wrapper's do. A change is a new plain value (a host moving a stepped parameter
    within one step changes nothing). The listener here only raises atomic flags. A
    change made on the message thread (the user's own edits, a preset load) is delivered
    promptly through an AsyncUpdater that only the message thread triggers; a change from
    any other thread is picked up by the message thread's PollClock. Either way the
    callback runs on the message thread, after the change, and never once the watcher is
    gone.

    Each delivery says whether a change came while the processor replaced its whole
    state (slot load, reset, undo, redo, host restore): such a change is no edit, and a
    component must not copy, force or remember a value because of it.
*/
class ParameterWatcher : private juce::AudioProcessorParameter::Listener,
                         private juce::AsyncUpdater,
                         private PollClock::Client
{
public:
    struct Changes
    {
        bool edited = false;        // a change outside a replacement of the whole state
        bool stateReplaced = false; // a change that came with a replacement of the whole state
    };

    using Callback = std::function<void (Changes)>;

    /** Starts listening at once; `onChanges` is called for changes from now on. */
    ParameterWatcher (juce::AudioProcessorValueTreeState&, const juce::StringArray& parameterIds,
                      Callback onChanges);
    ~ParameterWatcher() override;

    /** Delivers whatever is pending now (for owners that must be current at once). */
    void deliverPending();

    /** Whether a change made on the message thread waits for its posted delivery. */
    bool hasPostedDelivery() const noexcept { return isUpdatePending(); }

private:
    void parameterValueChanged (int parameterIndex, float) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void poll() override;

    bool isReplacingState() const noexcept;

    struct Watched
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float> lastPlainValue { 0.0f };
    };

    juce::AudioProcessorValueTreeState& tree;
    std::unique_ptr<Watched[]> watched;
    int numWatched = 0;
    std::vector<int> watchedByParameterIndex; // -1 for the parameters not watched
    const Callback callback;
    std::atomic<bool> editPending { false }, replacementPending { false };
    MessageThreadCheck messageThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterWatcher)
};
