#pragma once

#include "ui/controls/ClickDeferringButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The "Clear"/"Hold" button. Hold off: a click clears the echoes (onClear), a double
    click switches hold on. Hold on: a click or a double click releases it. The button
    mirrors the hold parameter (toggle state and text) and changes it only through
    host-notifying writes.
*/
class ClearHoldButton : public ClickDeferringButton,
                        private juce::AudioProcessorValueTreeState::Listener,
                        private juce::AsyncUpdater
{
public:
    ClearHoldButton (juce::AudioProcessorValueTreeState&, const juce::String& holdParameterId);
    ~ClearHoldButton() override;

    std::function<void()> onClear;

protected:
    void singleClickAction() override;
    void doubleClickAction() override;

private:
    void parameterChanged (const juce::String&, float) override;
    void handleAsyncUpdate() override;
    void refreshFromParameter();

    juce::AudioProcessorValueTreeState& treeState;
    const juce::String paramId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClearHoldButton)
};
