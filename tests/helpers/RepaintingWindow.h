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

    /** One paint of the window; returns how many pixels it painted. */
    int paintWhatWasRepainted (juce::Image& image)
    {
        const auto region = std::move (repainted);
        repainted.clear();

        for (const auto& area : region)
            image.clear (area);

        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, region);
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
