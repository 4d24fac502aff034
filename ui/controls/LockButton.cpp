/*
 * Maps two boolean lock parameters onto one three-state button: clicks write both switches through
 * writeLocks, and the watcher callback re-reads them through refreshFromParameters, which sets the
 * shown mode. When the watcher reports an edit that leaves the audio lock on without the delay
 * lock, both are cleared; other changes that bring that state keep it.
 */
#include "ui/controls/LockButton.h"

#include "ui/controls/SwitchParameters.h"

LockButton::LockButton (juce::AudioProcessorValueTreeState& tree, const juce::String& delayParameterId,
                        const juce::String& audioParameterId)
    : ClickDeferringButton ("Lock"),
      treeState (tree),
      delayId (delayParameterId),
      audioId (audioParameterId),
      watcher (tree, { delayParameterId, audioParameterId }, [this] (ParameterWatcher::Changes c) { parametersChanged (c); })
{
    setClickingTogglesState (false);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a2628));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff285868));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff90a8a0));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff5e806c));
    setTooltip ("Off: single = Lock Time, double = Freeze\nActive: single swaps mode, double releases");

    // Reads the stored state once; an audio-only lock found here is shown as Off and left in
    // place, since nothing is written.
    refreshFromParameters();
}

LockButton::~LockButton() = default;

void LockButton::writeLocks (bool delayLocked, bool audioLocked)
{
    SwitchParameters::write (treeState, delayId, delayLocked);
    SwitchParameters::write (treeState, audioId, audioLocked);
}

void LockButton::singleClickAction()
{
    // Off and Freeze lock the time only; Lock Time freezes.
    writeLocks (true, mode == LockMode::LockTime);
}

void LockButton::doubleClickAction()
{
    if (mode == LockMode::Off)
        writeLocks (true, true);
    else
        writeLocks (false, false);
}

void LockButton::parametersChanged (ParameterWatcher::Changes changes)
{
    // If the watcher reports these writes as well, the next refresh finds both locks off and
    // returns false, so no further writes follow.
    if (refreshFromParameters() && changes.edited)
        writeLocks (false, false);
}

bool LockButton::refreshFromParameters()
{
    const auto delayLocked = SwitchParameters::isOn (treeState, delayId);
    const auto audioLocked = SwitchParameters::isOn (treeState, audioId);

    if (delayLocked)
    {
        showMode (audioLocked ? LockMode::Freeze : LockMode::LockTime);
        return false;
    }

    // An audio-only lock shows as Off; the call is skipped only when both are off and Off is
    // already shown.
    if (audioLocked || mode != LockMode::Off)
        showMode (LockMode::Off);

    return audioLocked;
}

void LockButton::showMode (LockMode newMode)
{
    static const char* const texts[] = { "Lock", "Lock Time", "Freeze" };

    mode = newMode;
    // The texts follow the enum values 0, 1, 2, so the cast indexes them directly.
    setButtonText (texts[(int) newMode]);
    setToggleState (newMode != LockMode::Off, juce::dontSendNotification);
}
