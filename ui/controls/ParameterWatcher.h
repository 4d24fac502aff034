#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Follows some parameters of the tree for a component, safely from any thread.

    Parameter listeners run on whichever thread changed the value, the audio thread
    included (JUCE's VST3 client and the CLAP wrapper apply host automation there). The
    listener here only raises atomic flags. A change made on the message thread (the
    user's own edits, a preset load) is delivered promptly through an AsyncUpdater that
    only the message thread triggers; a change from any other thread is picked up by a
    message-thread timer. Either way the callback runs on the message thread, after the
    change, and never once the watcher is gone.

    Each delivery says whether a change came while the processor replaced its whole
    state (slot load, reset, undo, redo, host restore): such a change is no edit, and a
    component must not copy, force or remember a value because of it.
*/
class ParameterWatcher : private juce::AudioProcessorValueTreeState::Listener,
                         private juce::AsyncUpdater,
                         private juce::Timer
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
                      Callback onChanges, int pollIntervalMs = 33);
    ~ParameterWatcher() override;

    /** Delivers whatever is pending now (for owners that must be current at once). */
    void deliverPending();

private:
    void parameterChanged (const juce::String&, float) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    bool isReplacingState() const noexcept;

    juce::AudioProcessorValueTreeState& tree;
    const juce::StringArray ids;
    const Callback callback;
    std::atomic<bool> editPending { false }, replacementPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterWatcher)
};
