#include "ui/controls/DragAwareTooltipWindow.h"

#include "ui/controls/DragTooltipProvider.h"

#include <limits>

DragAwareTooltipWindow::DragAwareTooltipWindow (juce::Component* parent, int delayBeforeTipMs)
    : juce::TooltipWindow (parent, delayBeforeTipMs),
      delayMs (delayBeforeTipMs)
{
}

void DragAwareTooltipWindow::setMillisecondsBeforeTipAppears (int newTimeMs) noexcept
{
    delayMs = newTimeMs;
    juce::TooltipWindow::setMillisecondsBeforeTipAppears (newTimeMs);
}

juce::String DragAwareTooltipWindow::getTipFor (juce::Component& component)
{
    // Tooltips are off. JUCE adds the delay to a 32-bit millisecond counter, which
    // overflows once the machine has been up for about 25 days and would then show tips
    // at once; with no tip to show the window stays hidden whatever the uptime.
    if (delayMs == std::numeric_limits<int>::max())
        return {};

    // JUCE 7 knows only the left, right and middle buttons: a held back or forward button
    // sets no modifier, so it counts as no button held here.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        if (const auto* provider = dynamic_cast<const DragTooltipProvider*> (&component))
            if (provider->isDraggingForTooltip())
                return provider->getDragTooltip();

        return {};
    }

    return juce::TooltipWindow::getTipFor (component);
}
