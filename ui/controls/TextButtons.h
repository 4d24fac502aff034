#pragma once

#include "ui/controls/DoubleClickPresses.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A text button with a double-click action, used for every link button and "Link All".

    JUCE delivers a double click as two clicks followed by the double-click event, so a
    double click runs the click handling twice and then onDoubleClick once.
    passThroughTest lets points that belong to what lies beneath the button fall
    through to it.

    Where the double click resets values that its two clicks may already have changed
    (a link that copies one channel over the other, a state that cycles), the button
    keeps the parameter state from before the first click, for the reset's undo step.
*/
class DoubleClickTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void()> onDoubleClick;

    /** Returns true for a point (in button coordinates) that is not the button's. */
    std::function<bool (juce::Point<int>)> passThroughTest;

    /** From now on, every press that begins a click on this button (not the second
        press of its double click) keeps a copy of the tree's parameter state. */
    void keepStateAtFirstPress (juce::AudioProcessorValueTreeState&);

    /** The state kept at the first press of the latest click or double click; invalid
        unless kept. */
    const juce::ValueTree& getStateAtFirstPress() const noexcept { return stateAtFirstPress; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

private:
    juce::AudioProcessorValueTreeState* keptTree = nullptr;
    juce::ValueTree stateAtFirstPress;
    OwnPressRepeats repeatsOwnPress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DoubleClickTextButton)
};

/** A DoubleClickTextButton whose label is drawn in the Unifont face at 0.7 of its
    shorter side, for symbol labels that Averia lacks. */
class UnifontDoubleClickTextButton : public DoubleClickTextButton
{
public:
    using DoubleClickTextButton::DoubleClickTextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnifontDoubleClickTextButton)
};

/** A text button whose label is drawn in the Unifont face at 0.75 of its shorter side. */
class UnifontTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnifontTextButton)
};

/** Gives a link toggle its four colours. */
void applyLinkButtonStyle (juce::TextButton&);
