#include "ui/controls/ClearHoldButton.h"

#include "ui/controls/SwitchParameters.h"

ClearHoldButton::ClearHoldButton (juce::AudioProcessorValueTreeState& tree, const juce::String& holdParameterId)
    : ClickDeferringButton ("Clear"),
      treeState (tree),
      paramId (holdParameterId)
{
    setClickingTogglesState (false);
    setTooltip (juce::String ("Click: clear the delay and start over.") + "\n"
                + juce::String::fromUTF8 ("Double-click: hold \xe2\x80\x94 clear at each onset (click to release)."));

    treeState.addParameterListener (paramId, this);
    refreshFromParameter();
}

ClearHoldButton::~ClearHoldButton()
{
    treeState.removeParameterListener (paramId, this);
    cancelPendingUpdate();
}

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

// May come on any thread (host automation included): only schedule a refresh on the
// message thread, which is cancelled if the button goes first.
void ClearHoldButton::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void ClearHoldButton::handleAsyncUpdate()
{
    refreshFromParameter();
}

void ClearHoldButton::refreshFromParameter()
{
    const auto on = SwitchParameters::isOn (treeState, paramId);
    setToggleState (on, juce::dontSendNotification);
    setButtonText (on ? "Hold" : "Clear");
}
