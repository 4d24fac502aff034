/*
 * Binds a control to a parameter without the posting JUCE's attachment does. A change on the
 * message thread reaches the callback at once, while a change on any other thread is stored in
 * atomics and handed over by poll() on the next PollClock tick. SafeParameterAttachment keeps the
 * listener, the gesture state and the replacement flag. SafeSliderAttachment and
 * SafeButtonAttachment each own one and give it a callback that moves the control while
 * ignoreCallbacks is set, so that moving the control does not write the parameter back. They also
 * turn the control's events into gestures.
 */
#include "ui/controls/SafeParameterAttachments.h"

#include "processor/PulsotropeProcessor.h"

namespace
{
// The id must name a parameter of the tree; only debug builds check it.
juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}
} // namespace

SafeParameterAttachment::SafeParameterAttachment (juce::RangedAudioParameter& param, Callback parameterChangedCallback)
    : parameter (param), setValue (std::move (parameterChangedCallback))
{
    parameter.addListener (this);
    PollClock::add (*this);
}

// processor stays null when the tree's processor is not a PulsotropeProcessor, and
// isReplacingState() is then always false.
SafeParameterAttachment::SafeParameterAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                                  Callback parameterChangedCallback)
    : parameter (parameterOf (tree, parameterId)),
      processor (dynamic_cast<const PulsotropeProcessor*> (&tree.processor)),
      setValue (std::move (parameterChangedCallback))
{
    parameter.addListener (this);
    PollClock::add (*this);
}

SafeParameterAttachment::~SafeParameterAttachment()
{
    // Unregistering first stops further listener calls and polls into this object; an open gesture
    // is then closed so the host gets its end.
    parameter.removeListener (this);
    PollClock::remove (*this);

    if (gestureOpen)
        endGesture();
}

void SafeParameterAttachment::sendInitialUpdate()
{
    deliver (parameter.getValue(), false);
}

bool SafeParameterAttachment::isReplacingState() const noexcept
{
    return processor != nullptr && processor->isReplacingState();
}

bool SafeParameterAttachment::setValueAsCompleteGesture (float newPlainValue)
{
    // Comparing normalised values means a plain value that maps to the current normalised one
    // writes nothing and returns false.
    const auto normalised = parameter.convertTo0to1 (newPlainValue);

    if (parameter.getValue() == normalised)
        return false;

    // If a gesture is already open, as during a slider drag, the write joins it instead of opening
    // and closing one of its own.
    const bool wasOpen = gestureOpen;
    if (! wasOpen)
        beginGesture();

    parameter.setValueNotifyingHost (normalised);

    if (! wasOpen)
        endGesture();

    return true;
}

void SafeParameterAttachment::beginGesture()
{
    // The gestureOpen guard here and in endGesture makes repeated begins or ends send nothing, so
    // the host only ever sees matched pairs.
    if (gestureOpen)
        return;

    gestureOpen = true;
    parameter.beginChangeGesture();
}

void SafeParameterAttachment::setValueAsPartOfGesture (float newPlainValue)
{
    const auto normalised = parameter.convertTo0to1 (newPlainValue);

    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void SafeParameterAttachment::endGesture()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;
    parameter.endChangeGesture();
}

// Any thread. Off the message thread nothing is posted, locked or allocated.
void SafeParameterAttachment::parameterValueChanged (int, float newValue)
{
    // Clearing the pending flag drops any older value stored from another thread, which this newer
    // one supersedes.
    if (messageThread.isMessageThread())
    {
        pendingFromOtherThread.store (false);
        deliver (newValue, isReplacingState());
        return;
    }

    // The value is stored before the flag is raised, so poll(), which takes the flag first, reads
    // this value or a newer one. Several changes between ticks deliver only the last.
    valueFromOtherThread.store (newValue);
    pendingIsReplacement.store (isReplacingState());
    pendingFromOtherThread.store (true);
}

void SafeParameterAttachment::poll()
{
    messageThread.refresh();

    // exchange clears the flag as it reads it, so each stored value is delivered at most once; the
    // replacement flag is cleared along with it.
    if (pendingFromOtherThread.exchange (false))
        deliver (valueFromOtherThread.load(), pendingIsReplacement.exchange (false));
}

void SafeParameterAttachment::deliver (float normalisedValue, bool duringReplacement)
{
    if (setValue == nullptr)
        return;

    // deliveringReplacement holds the flag only while the callback runs and gets its previous
    // value back afterwards.
    const juce::ScopedValueSetter<bool> marking (deliveringReplacement, duringReplacement);
    setValue (parameter.convertFrom0to1 (normalisedValue));
}

//==============================================================================
SafeSliderAttachment::SafeSliderAttachment (juce::RangedAudioParameter& param, juce::Slider& s)
    : slider (s), attachment (param, [this] (float f) { setValue (f); })
{
    bindSlider();
}

SafeSliderAttachment::SafeSliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            juce::Slider& s)
    : slider (s), attachment (tree, parameterId, [this] (float f) { setValue (f); })
{
    bindSlider();
}

void SafeSliderAttachment::bindSlider()
{
    auto& param = attachment.getParameter();

    // Both text functions hold a reference to the parameter, which must outlive the slider's use
    // of them.
    slider.valueFromTextFunction = [&param] (const juce::String& text)
    {
        return (double) param.convertFrom0to1 (param.getValueForText (text));
    };
    slider.textFromValueFunction = [&param] (double value)
    {
        return param.getText (param.convertTo0to1 ((float) value), 0);
    };
    // The double-click value is the parameter's default, converted to plain units.
    slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));

    // The slider works in the parameter's own range, skew and steps.
    auto range = param.getNormalisableRange();

    // Each lambda works on its own copy of the parameter's range but takes the ends the slider
    // passes in, so the parameter's mapping and snapping still apply if the slider's ends differ
    // from the parameter's.
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [range] (double start, double end, double normalised) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertFrom0to1 ((float) normalised);
        },
        [range] (double start, double end, double plain) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.convertTo0to1 ((float) plain);
        },
        [range] (double start, double end, double plain) mutable
        {
            range.start = (float) start;
            range.end = (float) end;
            return (double) range.snapToLegalValue ((float) plain);
        } };
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The initial value goes in through setValue, so it is not written back. Calling
    // valueChanged() keeps the slider's own reaction from depending on whether that value differed
    // from the slider's old one, and the listener is only added after this.
    sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SafeSliderAttachment::~SafeSliderAttachment()
{
    slider.removeListener (this);
}

void SafeSliderAttachment::setValue (float newPlainValue)
{
    // The notification is synchronous, so sliderValueChanged runs while the flag is still set and
    // skips the write.
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    slider.setValue (newPlainValue, juce::sendNotificationSync);
}

void SafeSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // This only writes the value; the gesture around a drag comes from sliderDragStarted and
    // sliderDragEnded.
    if (! ignoreCallbacks)
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
SafeButtonAttachment::SafeButtonAttachment (juce::RangedAudioParameter& param, juce::Button& b)
    : button (b), attachment (param, [this] (float f) { setValue (f); })
{
    sendInitialUpdate();
    button.addListener (this);
}

SafeButtonAttachment::SafeButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            juce::Button& b)
    : button (b), attachment (tree, parameterId, [this] (float f) { setValue (f); })
{
    sendInitialUpdate();
    button.addListener (this);
}

SafeButtonAttachment::~SafeButtonAttachment()
{
    button.removeListener (this);
}

void SafeButtonAttachment::setValue (float newPlainValue)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // The toggle is on from 0.5, so 0.5 turns it on and 0.49 turns it off.
    button.setToggleState (newPlainValue >= 0.5f, juce::sendNotificationSync);
}

void SafeButtonAttachment::buttonClicked (juce::Button*)
{
    // The click is written as 1 or 0, as one gesture of its own.
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
