/*
 * Turns the button's deferred clicks into either onClear or writes of the hold parameter, and
 * mirrors that parameter in toggle state and text through the watcher, which calls
 * refreshFromParameter on each change; a click never sets the toggle itself.
 */
#include "ui/controls/ClearHoldButton.h"

#include "ui/controls/SwitchParameters.h"

ClearHoldButton::ClearHoldButton (juce::AudioProcessorValueTreeState& tree, const juce::String& holdParameterId)
    : ClickDeferringButton ("Clear"),
      treeState (tree),
      paramId (holdParameterId),
      watcher (tree, { holdParameterId }, [this] (ParameterWatcher::Changes) { refreshFromParameter(); })
{
    // The toggle state must come only from the parameter, so a click must not flip it on its own.
    setClickingTogglesState (false);
    setTooltip (juce::String ("Click: clear the delay and start over.") + "\n"
                + juce::String::fromUTF8 ("Double-click: hold \xe2\x80\x94 clear at each onset (click to release)."));

    // Takes the parameter's current value before any change has been reported.
    refreshFromParameter();
}

ClearHoldButton::~ClearHoldButton() = default;

void ClearHoldButton::singleClickAction()
{
    if (getToggleState())
        SwitchParameters::write (treeState, paramId, false);
    else if (onClear)
        onClear();
}

void ClearHoldButton::doubleClickAction()
{
    SwitchParameters::write (treeState, paramId, ! getToggleState());
}

void ClearHoldButton::refreshFromParameter()
{
    const auto on = SwitchParameters::isOn (treeState, paramId);
    setToggleState (on, juce::dontSendNotification);
    setButtonText (on ? "Hold" : "Clear");
}
