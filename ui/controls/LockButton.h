#pragma once

#include "ui/controls/ClickDeferringButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Drives "lockDelay" and "lockAudio" as one three-state control: "Lock" (both off),
    "Lock Time" (delay locked) and "Freeze" (delay and audio locked).

    Off: a click locks the time, a double click freezes. Active: a click swaps between
    Lock Time and Freeze, a double click releases both. The button follows the two
    parameters; an audio lock without a time lock is switched off.
*/
class LockButton : public ClickDeferringButton,
                   private juce::AudioProcessorValueTreeState::Listener,
                   private juce::AsyncUpdater
{
public:
    enum class LockMode
    {
        Off = 0,
        LockTime = 1,
        Freeze = 2
    };

    LockButton (juce::AudioProcessorValueTreeState&, const juce::String& delayParameterId,
                const juce::String& audioParameterId);
    ~LockButton() override;

    LockMode getMode() const noexcept { return mode; }

protected:
    void singleClickAction() override;
    void doubleClickAction() override;

private:
    void parameterChanged (const juce::String&, float) override;
    void handleAsyncUpdate() override;

    /** Follows the two parameters. Returns true for an audio lock without a time lock,
        which the caller must switch off. */
    bool refreshFromParameters();
    void showMode (LockMode);
    void writeLocks (bool delayLocked, bool audioLocked);

    juce::AudioProcessorValueTreeState& treeState;
    const juce::String delayId, audioId;
    LockMode mode = LockMode::Off;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
