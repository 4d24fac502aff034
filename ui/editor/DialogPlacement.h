#pragma once

// Where the top bar's dialogs and message boxes open: over the editor window, wholly on
// the screen that holds it, whatever part of the editor the user is working in and
// wherever on the screen its window lies.

#include <juce_gui_basics/juce_gui_basics.h>

namespace DialogPlacement
{
/** The bounds of a dialog of `size` (its frame included): centred over `editorWindow`,
    then moved just far enough to lie within `screenArea`. A dialog larger than the area
    starts at the area's top left, so that its title and its top stay in sight. */
juce::Rectangle<int> over (juce::Rectangle<int> editorWindow, juce::Point<int> size, juce::Rectangle<int> screenArea);

/** Moves `dialog`, a window on the desktop, over the window that holds `anchor` and
    within the usable area of the screen that holds most of that window. */
void placeOver (juce::Component& dialog, const juce::Component& anchor);
} // namespace DialogPlacement
