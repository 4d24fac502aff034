#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Paints a component and its children once for each rectangle that was repainted since
    the last paint, each time clipped to that rectangle alone, and then once more for
    whatever else the clip holds.

    JUCE's software renderer cuts every shape and every image it draws down to each
    rectangle of the clip, and builds the coverage of a shape over the clip's bounds first:
    under a clip of many small rectangles, such as the lanes of the cascade display, each
    panel image and each background costs as much as the many rectangles' bounds together,
    several times over. Clipped to one rectangle at a time, each draws only what lies in it.
    The pixels are the same, because an opaque owner covers every pixel of each pass (but
    for JUCE's rounding in a clip's last column, a level or two where a shape runs past it).

    Installed on an opaque component with `setCachedComponentImage`; it caches no pixels,
    only the repainted rectangles. Message thread only. */
class PiecewisePainter : public juce::CachedComponentImage
{
public:
    explicit PiecewisePainter (juce::Component& owner);

    /** Beyond this many rectangles one pass is painted through the whole clip. */
    static constexpr int maxPasses = 48;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

private:
    juce::Component& owner;
    juce::RectangleList<int> repainted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PiecewisePainter)
};
