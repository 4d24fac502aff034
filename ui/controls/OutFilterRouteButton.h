#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The filter row's route toggle: a drawable button in the image-on-background layout
    whose background is not drawn at all, so only its icon shows.

    JUCE 7 paints that layout's background with the text-button colours through the
    look-and-feel (which also brightens it under the mouse and outlines it), so making the
    drawable button's own background colours transparent would leave a visible box.
*/
class OutFilterRouteButton : public juce::DrawableButton
{
public:
    explicit OutFilterRouteButton (const juce::String& name);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutFilterRouteButton)
};
