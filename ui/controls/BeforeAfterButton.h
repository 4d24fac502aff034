#pragma once

#include "ui/controls/ClickDeferringButton.h"

#include <functional>

/** A "Before" or "After" cell of the slew/throw grid: the click timing only; the owner
    sets the text, the colours and both actions. */
class BeforeAfterButton : public ClickDeferringButton
{
public:
    BeforeAfterButton();

    std::function<void()> onSingleClick;
    std::function<void()> onDoubleClick;

protected:
    void singleClickAction() override;
    void doubleClickAction() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeforeAfterButton)
};
