#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Binds a control to one parameter, like juce::ParameterAttachment, but safe for
    changes that arrive on the audio thread.

    JUCE's attachment posts a message (a lock, sometimes an allocation) when the
    parameter changes on another thread, which host automation does on the audio
    thread. Here a change on the message thread is applied at once, as JUCE does; a
    change on any other thread only stores the value and raises a flag, and a
    message-thread timer applies it. The attachment also ends a gesture it began if it
    is destroyed in the middle of one, so the host never sees a gesture left open.
*/
class SafeParameterAttachment : private juce::AudioProcessorParameter::Listener,
                                private juce::Timer
{
public:
    /** `parameterChangedCallback` gets the plain value, on the message thread. */
    SafeParameterAttachment (juce::RangedAudioParameter&, std::function<void (float)> parameterChangedCallback,
                             int pollIntervalMs = 33);
    ~SafeParameterAttachment() override;

    /** Calls the callback with the current value. */
    void sendInitialUpdate();

    /** Begin, set and end a gesture, only when the plain value differs. */
    void setValueAsCompleteGesture (float newPlainValue);
    void beginGesture();
    /** A host-notifying write, only when the plain value differs. */
    void setValueAsPartOfGesture (float newPlainValue);
    void endGesture();

    bool isGestureOpen() const noexcept { return gestureOpen; }
    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;
    void deliver (float normalisedValue);

    juce::RangedAudioParameter& parameter;
    const std::function<void (float)> setValue;
    std::atomic<float> valueFromOtherThread { 0.0f };
    std::atomic<bool> pendingFromOtherThread { false };
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeParameterAttachment)
};

/** juce::SliderParameterAttachment on a SafeParameterAttachment: the slider takes the
    parameter's range, text conversion and default (as its double-click value), a drag
    is one gesture, and the slider follows the parameter. */
class SafeSliderAttachment : private juce::Slider::Listener
{
public:
    SafeSliderAttachment (juce::RangedAudioParameter&, juce::Slider&);
    ~SafeSliderAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }
    SafeParameterAttachment& getAttachment() noexcept { return attachment; }

private:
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
    ~SafeButtonAttachment() override;

    void sendInitialUpdate() { attachment.sendInitialUpdate(); }

private:
    void setValue (float newPlainValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    SafeParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeButtonAttachment)
};
