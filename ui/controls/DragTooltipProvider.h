#pragma once

#include <juce_core/juce_core.h>

/** Implemented by controls that show a live tooltip (their value) while dragged.

    JUCE's tooltip window shows nothing while a mouse button is held;
    DragAwareTooltipWindow asks the control under the mouse through this interface
    instead.
*/
class DragTooltipProvider
{
public:
    virtual ~DragTooltipProvider() = default;

    /** True while the control is being dragged. */
    virtual bool isDraggingForTooltip() const = 0;

    /** The text to show during the drag. */
    virtual juce::String getDragTooltip() const = 0;
};
