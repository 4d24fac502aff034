#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace pulsotrope::testing
{
/** A window of a component's size holding it, as a host holds an editor: like JUCE's
    window it keeps what was asked to be repainted since it last painted, and paints only
    that, cleared first and clipped to it. */
class RepaintingWindow : public juce::Component
{
public:
    explicit RepaintingWindow (juce::Component& content)
    {
        setOpaque (true);
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        setCachedComponentImage (new RepaintRecorder (*this));
        setVisible (true);
        repainted = getLocalBounds(); // a new window paints everything first
    }

    ~RepaintingWindow() override { removeAllChildren(); }

    /** An image for the window's frames on a display of `scale` pixels per window pixel. */
    juce::Image makeFrame (float scale = 1.0f) const
    {
        const auto size = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        return { juce::Image::ARGB, size.getWidth(), size.getHeight(), true };
    }

    /** One paint of the window into `frame` (made by makeFrame with the same scale);
        returns how many pixels it painted. */
    int paintWhatWasRepainted (juce::Image& frame, float scale = 1.0f)
    {
        juce::RectangleList<int> region;

        for (const auto& area : repainted)
            region.add ((area.toFloat() * scale).getSmallestIntegerContainer());

        repainted.clear();
        region.clipTo (frame.getBounds());

        for (const auto& area : region)
            frame.clear (area);

        juce::LowLevelGraphicsSoftwareRenderer context (frame, {}, region);
        context.addTransform (juce::AffineTransform::scale (scale));
        juce::Graphics g (context);
        paintEntireComponent (g, true);

        int pixels = 0;

        for (const auto& area : region)
            pixels += area.getWidth() * area.getHeight();

        return pixels;
    }

private:
    struct RepaintRecorder : juce::CachedComponentImage
    {
        explicit RepaintRecorder (RepaintingWindow& w) : window (w) {}

        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            window.repainted = window.getLocalBounds();
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            window.repainted.add (area.getIntersection (window.getLocalBounds()));
            return true;
        }
        void releaseResources() override {}

        RepaintingWindow& window;
    };

    juce::RectangleList<int> repainted;
};
} // namespace pulsotrope::testing
