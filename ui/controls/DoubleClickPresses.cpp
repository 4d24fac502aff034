#include "ui/controls/DoubleClickPresses.h"

#include <utility>

DoubleClickPresses::DoubleClickPresses (MakePress makePressIn) : makePress (std::move (makePressIn)) {}

bool OwnPressRepeats::operator() (const juce::MouseEvent& e) noexcept
{
    const auto clicks = e.getNumberOfClicks();
    const auto timeout = juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout());
    const auto repeats = clicks > 1 && clicks == clicksOfLastPress + 1 && e.eventTime - timeOfLastPress < timeout;
    clicksOfLastPress = clicks;
    timeOfLastPress = e.eventTime;
    return repeats;
}

void DoubleClickPresses::makePressNow (const juce::MouseEvent& e)
{
    stepRecorded = false;
    makePress (e);
}

void DoubleClickPresses::mouseDown (const juce::MouseEvent& e)
{
    releasedBeforeDoubleClick = false;
    held = repeatsOwnPress (e);

    if (! held)
        makePressNow (e);
}

bool DoubleClickPresses::mouseDrag (const juce::MouseEvent& e)
{
    if (! held)
        return true;

    if (! e.mouseWasDraggedSinceMouseDown())
        return false;

    held = false;
    makePressNow (e.withNewPosition (e.mouseDownPosition));
    return true;
}

bool DoubleClickPresses::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the double click straight after the release of a press that it counts as
    // a second (or later) click, and only then.
    releasedBeforeDoubleClick = e.getNumberOfClicks() > 1;

    if (! std::exchange (held, false))
        return true;

    // A release that is neither part of a double click nor a long press comes from an
    // owner ending the press in progress: the held press is dropped.
    if (releasedBeforeDoubleClick || ! e.mouseWasDraggedSinceMouseDown())
        return false;

    makePressNow (e.withNewPosition (e.mouseDownPosition));
    return true;
}

DoubleClickPresses::ScopedReset::ScopedReset (DoubleClickPresses& pressesIn) noexcept : presses (pressesIn)
{
    presses.joining = std::exchange (presses.releasedBeforeDoubleClick, false) && presses.stepRecorded;
}

DoubleClickPresses::ScopedReset::~ScopedReset()
{
    presses.joining = false;
}
