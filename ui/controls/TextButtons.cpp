/*
 * Implements the double-click text button and the two Unifont-labelled buttons. The double-click
 * button copies the kept tree's state on each press that begins a new click, before TextButton's
 * own press handling can run a click that writes. It forwards double clicks to onDoubleClick and
 * lets passThroughTest hand points to whatever lies beneath. Both Unifont buttons share one
 * painter and differ only in the font's share of the shorter side. A free function gives link
 * toggles their four colours.
 */
#include "ui/controls/TextButtons.h"

#include "ui/controls/PulsotLookAndFeel.h"

namespace
{
// Draws the look-and-feel background in the on or off colour chosen by toggle state, then the
// centred text in the matching text colour. The font height is a fraction of the shorter side, so
// 0.7 on a 40 x 24 button gives 16.8.
void paintUnifontLabel (juce::TextButton& button, juce::Graphics& g, bool highlighted, bool down,
                        float heightPerShorterSide)
{
    const auto on = button.getToggleState();

    button.getLookAndFeel().drawButtonBackground (
        g, button,
        button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId),
        highlighted, down);

    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (getUnifontFont (heightPerShorterSide * (float) juce::jmin (button.getWidth(), button.getHeight())));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}
} // namespace

//==============================================================================
void DoubleClickTextButton::keepStateAtFirstPress (juce::AudioProcessorValueTreeState& tree)
{
    // Only a pointer is kept, so the tree has to outlive the button, and until this is called no
    // state is ever copied.
    keptTree = &tree;
}

void DoubleClickTextButton::mouseDown (const juce::MouseEvent& e)
{
    // Before the press does anything, and so before the click it makes writes.
    if (! repeatsOwnPress (e) && keptTree != nullptr)
        stateAtFirstPress = keptTree->copyState();

    juce::TextButton::mouseDown (e);
}

void DoubleClickTextButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

bool DoubleClickTextButton::hitTest (int x, int y)
{
    // Returning false for a claimed point lets JUCE pass the mouse to the component beneath.
    if (passThroughTest && passThroughTest ({ x, y }))
        return false;

    return juce::TextButton::hitTest (x, y);
}

//==============================================================================
void UnifontDoubleClickTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                bool shouldDrawButtonAsDown)
{
    paintUnifontLabel (*this, g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, 0.7f);
}

void UnifontTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                     bool shouldDrawButtonAsDown)
{
    paintUnifontLabel (*this, g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown, 0.75f);
}

//==============================================================================
void applyLinkButtonStyle (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a2628));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff5e806c));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff90a8a0));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff121b20));
}
