#pragma once

#include "ui/controls/ClickDeferringButton.h"
#include "ui/controls/ParameterWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Drives "lockDelay" and "lockAudio" as one three-state control: "Lock" (both off),
    "Lock Time" (delay locked) and "Freeze" (delay and audio locked).

    Off: a click locks the time, a double click freezes. Active: a click swaps between
    Lock Time and Freeze, a double click releases both. The button follows the two
    parameters on the message thread, wherever they change. An edit that leaves an
    audio lock without a time lock is undone; a stored state that has one (found when
    the button is built, or brought by a preset load, reset, undo, redo or host
    restore) is kept as it is, since the engine freezes the audio on that lock alone
    and the preset must sound as stored.
*/
class LockButton : public ClickDeferringButton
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
    void parametersChanged (ParameterWatcher::Changes);

    /** Follows the two parameters. Returns true for an audio lock without a time lock. */
    bool refreshFromParameters();
    void showMode (LockMode);
    void writeLocks (bool delayLocked, bool audioLocked);

    juce::AudioProcessorValueTreeState& treeState;
    const juce::String delayId, audioId;
    LockMode mode = LockMode::Off;
    ParameterWatcher watcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
