#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's tooltip window: while a mouse button is held it shows the live text of
    the DragTooltipProvider being dragged under the mouse; otherwise JUCE's usual
    tooltip rule applies.

    Tooltips are switched off by setting the delay to the largest int value.
*/
class DragAwareTooltipWindow : public juce::TooltipWindow
{
public:
    DragAwareTooltipWindow (juce::Component* parent, int delayBeforeTipMs);

    /** Sets the delay as juce::TooltipWindow does, and remembers it: JUCE's setter is not
        virtual and JUCE 7 has no getter. Call it on this class, not on the base. */
    void setMillisecondsBeforeTipAppears (int newTimeMs) noexcept;

    juce::String getTipFor (juce::Component&) override;

private:
    int delayMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragAwareTooltipWindow)
};
