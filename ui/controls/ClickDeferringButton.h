#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button with different single-click and double-click actions.

    JUCE delivers a double click as two clicks and then the double-click event, so each
    click (re)starts a 500 ms timer, the single-click action runs only when it fires,
    and the double-click event stops it and runs the double-click action at once.
*/
class ClickDeferringButton : public juce::TextButton,
                             public juce::Timer
{
public:
    static constexpr int singleClickDelayMs = 500;

    using juce::TextButton::TextButton;
    ~ClickDeferringButton() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void timerCallback() override;

protected:
    using juce::TextButton::clicked;
    void clicked() override;

    virtual void singleClickAction() = 0;
    virtual void doubleClickAction() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickDeferringButton)
};
