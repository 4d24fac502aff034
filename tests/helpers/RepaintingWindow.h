#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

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

    /** How many pixels of `frame` (painted by paintWhatWasRepainted only) differ from the
        window painted whole now by more than `tolerance` in any channel: those a change
        left as they were although it asked for no repaint of them. */
    int countPixelsLeftBehind (const juce::Image& frame, int tolerance = 0)
    {
        juce::Image whole (frame.getFormat(), frame.getWidth(), frame.getHeight(), true);
        {
            juce::Graphics g (whole);
            g.addTransform (juce::AffineTransform::scale ((float) frame.getWidth() / (float) juce::jmax (1, getWidth())));
            paintEntireComponent (g, true);
        }

        int pixels = 0;

        for (int y = 0; y < frame.getHeight(); ++y)
        {
            for (int x = 0; x < frame.getWidth(); ++x)
            {
                const auto a = frame.getPixelAt (x, y), b = whole.getPixelAt (x, y);
                const auto far = [tolerance] (juce::uint8 p, juce::uint8 q) { return std::abs ((int) p - (int) q) > tolerance; };

                if (far (a.getRed(), b.getRed()) || far (a.getGreen(), b.getGreen()) || far (a.getBlue(), b.getBlue())
                    || far (a.getAlpha(), b.getAlpha()))
                    ++pixels;
            }
        }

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
