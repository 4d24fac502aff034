/*
 * Defers each click by singleClickDelayMs so that a double click can cancel it and run its own
 * action instead.
 */
#include "ui/controls/ClickDeferringButton.h"

ClickDeferringButton::~ClickDeferringButton()
{
    stopTimer();
}

void ClickDeferringButton::clicked()
{
    startTimer (singleClickDelayMs);
}

void ClickDeferringButton::mouseDoubleClick (const juce::MouseEvent&)
{
    stopTimer();
    doubleClickAction();
}

void ClickDeferringButton::timerCallback()
{
    stopTimer();
    singleClickAction();
}
