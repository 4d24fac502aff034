/*
 * Passes the base button's single- and double-click actions on to the owner's callbacks, and a
 * click whose callback is unset does nothing.
 */
#include "ui/controls/BeforeAfterButton.h"

// The button starts with empty text, which the owner sets later.
BeforeAfterButton::BeforeAfterButton() : ClickDeferringButton (juce::String())
{
}

void BeforeAfterButton::singleClickAction()
{
    if (onSingleClick)
        onSingleClick();
}

void BeforeAfterButton::doubleClickAction()
{
    if (onDoubleClick)
        onDoubleClick();
}
