#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The sidechain-monitor overlay: while the monitor is on, a grey haze over the whole
    editor that swallows every click except those on its holes, the controls that stay
    usable (the onset-side panel's "SC Mon" button and sidechain rows). A hole counts
    only while it is shown; the editor's resize corner is always kept clear.

    The holes belong to the editor's panels and live as long as the overlay.
*/
class ScMonHaze : public juce::Component
{
public:
    ScMonHaze();
    ~ScMonHaze() override;

    static constexpr juce::uint32 fillColour = 0x59808080;

    /** Components that stay reachable while the overlay is shown. */
    std::vector<juce::Component*> holes;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

private:
    /** The areas kept clear, in the overlay's coordinates: the holes shown within the
        editor, and the editor's resize corner. */
    juce::RectangleList<int> clearAreas() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScMonHaze)
};
