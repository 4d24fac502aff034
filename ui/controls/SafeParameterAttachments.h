#pragma once

#include "ui/controls/MessageThreadCheck.h"
#include "ui/controls/PollClock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class PulsotropeProcessor;

/** Binds a control to one parameter, like juce::ParameterAttachment, but safe for
    changes that arrive on the audio thread.

    JUCE's attachment posts a message (a lock, sometimes an allocation) when the
    parameter changes on another thread, which host automation does on the audio
    thread. Here a change on the message thread is applied at once, as JUCE does; a
    change on any other thread only stores the value and raises a flag, and the message
    thread's PollClock applies it. The attachment also ends a gesture it began if it is
    destroyed in the middle of one, so the host never sees a gesture left open.

    Made from the parameter tree, it also tells its callback whether the value came
    with a replacement of the processor's whole state (slot load, reset, undo, redo,
    host restore), which is no edit: a control must not copy or force values for it.
*/
class SafeParameterAttachment : private juce::AudioProcessorParameter::Listener,
                                private PollClock::Client
{
public:
    using Callback = std::function<void (float)>;

    /** `parameterChangedCallback` gets the plain value, on the message thread. */
    SafeParameterAttachment (juce::RangedAudioParameter&, Callback parameterChangedCallback);

    /** Binds the tree's parameter `parameterId` (which must exist) and watches the tree's
        processor for replacements of its whole state. */
    SafeParameterAttachment (juce::AudioProcessorValueTreeState&, const juce::String& parameterId,
                             Callback parameterChangedCallback);
    ~SafeParameterAttachment() override;

    /** True while the callback runs for a value that came with a replacement of the whole
        state rather than an edit. */
    bool isDeliveringStateReplacement() const noexcept { return deliveringReplacement; }

    /** Calls the callback with the current value. */
    void sendInitialUpdate();

    /** Begin, set and end a gesture, only when the plain value differs; true when it did. */
    bool setValueAsCompleteGesture (float newPlainValue);
    void beginGesture();
    /** A host-notifying write, only when the plain value differs. */
    void setValueAsPartOfGesture (float newPlainValue);
    void endGesture();

    bool isGestureOpen() const noexcept { return gestureOpen; }
    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void poll() override;
    void deliver (float normalisedValue, bool duringReplacement);
    bool isReplacingState() const noexcept;

    juce::RangedAudioParameter& parameter;
    const PulsotropeProcessor* const processor = nullptr;
    const Callback setValue;
    std::atomic<float> valueFromOtherThread { 0.0f };
    std::atomic<bool> pendingFromOtherThread { false }, pendingIsReplacement { false };
    MessageThreadCheck messageThread;
    bool gestureOpen = false, deliveringReplacement = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeParameterAttachment)
};

/** juce::SliderParameterAttachment on a SafeParameterAttachment: the slider takes the
    parameter's range, text conversion and default (as its double-click value), a drag
    is one gesture, and the slider follows the parameter. */
class SafeSliderAttachment : private juce::Slider::Listener
{
public:
    SafeSliderAttachment (juce::RangedAudioParameter&, juce::Slider&);
    /** Binds the tree's parameter `parameterId` and knows about replacements of the whole state. */
    SafeSliderAttachment (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, juce::Slider&);
    ~SafeSliderAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }
    SafeParameterAttachment& getAttachment() noexcept { return attachment; }

private:
    void bindSlider();
    void setValue (float newPlainValue);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    SafeParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeSliderAttachment)
};

/** juce::ButtonParameterAttachment on a SafeParameterAttachment: the button's toggle
    state follows the parameter (on from 0.5), and a click writes it as one gesture. */
class SafeButtonAttachment : private juce::Button::Listener
{
public:
    SafeButtonAttachment (juce::RangedAudioParameter&, juce::Button&);
    /** Binds the tree's parameter `parameterId` and knows about replacements of the whole state. */
    SafeButtonAttachment (juce::AudioProcessorValueTreeState&, const juce::String& parameterId, juce::Button&);
    ~SafeButtonAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }
    SafeParameterAttachment& getAttachment() noexcept { return attachment; }

private:
    void setValue (float newPlainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    SafeParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeButtonAttachment)
};
