/*
 * A drawable button with transparent background colours whose paintButton draws nothing, so only
 * its child icon drawable appears.
 */
#include "ui/controls/OutFilterRouteButton.h"

OutFilterRouteButton::OutFilterRouteButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageOnButtonBackground)
{
    setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

void OutFilterRouteButton::paintButton (juce::Graphics&, bool, bool)
{
    // The icon is a child drawable and paints itself.
}
