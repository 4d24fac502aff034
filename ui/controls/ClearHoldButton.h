#pragma once

#include "ui/controls/ClickDeferringButton.h"
#include "ui/controls/ParameterWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The "Clear"/"Hold" button. Hold off: a click clears the echoes (onClear), a double
    click switches hold on. Hold on: a click or a double click releases it. The button
    mirrors the hold parameter (toggle state and text), following it on the message
    thread wherever it changes, and changes it only through host-notifying writes.
*/
class ClearHoldButton : public ClickDeferringButton
{
public:
    ClearHoldButton (juce::AudioProcessorValueTreeState&, const juce::String& holdParameterId);
    ~ClearHoldButton() override;

    std::function<void()> onClear;

protected:
    void singleClickAction() override;
    void doubleClickAction() override;

private:
    void refreshFromParameter();

    juce::AudioProcessorValueTreeState& treeState;
    const juce::String paramId;
    ParameterWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearHoldButton)
};
