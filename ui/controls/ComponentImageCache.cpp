#include "ui/controls/ComponentImageCache.h"

#include <utility>

void drawPictureUnderClip (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    if (picture.isNull() || area.isEmpty())
        return;

    const auto toAreaX = (float) area.getWidth() / (float) picture.getWidth();
    const auto toAreaY = (float) area.getHeight() / (float) picture.getHeight();
    const auto shown = g.getClipBounds().getIntersection (area).toFloat() - area.getPosition().toFloat();
    const auto source = juce::Rectangle<float> (shown.getX() / toAreaX, shown.getY() / toAreaY,
                                                shown.getWidth() / toAreaX, shown.getHeight() / toAreaY)
                            .getSmallestIntegerContainer()
                            .expanded (1)
                            .getIntersection (picture.getBounds());

    if (source.isEmpty())
        return;

    // The picture's pixels are the display's (or as near as its size allows): a copy, not a
    // resampling. At a fractional scale the part's offset misses whole pixels by a rounding
    // error, which JUCE would otherwise take for a shift to interpolate.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (picture.getClippedImage (source),
                            juce::AffineTransform::translation ((float) source.getX(), (float) source.getY())
                                .scaled (toAreaX, toAreaY)
                                .translated ((float) area.getX(), (float) area.getY()),
                            false);
}

//==============================================================================
ComponentImageCache::ComponentImageCache (juce::Component& ownerIn) : owner (ownerIn) {}

bool ComponentImageCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool ComponentImageCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);

    // Many small repaints without a paint between them (a hidden window) would cut what
    // is valid into ever more pieces: then all of it is drawn again.
    if (validArea.getNumRectangles() > 4 * maxPasses)
        validArea.clear();

    return true;
}

void ComponentImageCache::releaseResources()
{
    image = {};
}

void ComponentImageCache::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto componentBounds = owner.getLocalBounds();
    const auto imageBounds = componentBounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (componentBounds))
    {
        juce::RectangleList<int> invalid (componentBounds);
        invalid.subtract (validArea);
        invalid.consolidate();

        // Valid from here on, except for what is repainted while it is drawn: that is drawn
        // again next time.
        const auto previouslyValid = std::exchange (validArea, juce::RectangleList<int> (componentBounds));
        redrawInvalidArea (invalid, previouslyValid, componentBounds, scale);
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    drawPictureUnderClip (g, image, componentBounds);
}

void ComponentImageCache::redrawInvalidArea (const juce::RectangleList<int>& invalid,
                                             const juce::RectangleList<int>& valid,
                                             juce::Rectangle<int> componentBounds, float scale)
{
    juce::Graphics imageGraphics (image);
    auto& context = imageGraphics.getInternalContext();
    context.addTransform (juce::AffineTransform::scale (scale));

    const auto redraw = [this, &context, &imageGraphics] (juce::Rectangle<int> area)
    {
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (area, true);
            context.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);
    };

    if (invalid.getNumRectangles() > maxPasses)
    {
        for (const auto& area : valid)
            context.excludeClipRectangle (area);

        redraw (componentBounds);
        return;
    }

    for (const auto& area : invalid)
    {
        const juce::Graphics::ScopedSaveState state (imageGraphics);

        if (imageGraphics.reduceClipRegion (area))
            redraw (area);
    }
}

//==============================================================================
CachedImageComponent::CachedImageComponent()
{
    setCachedComponentImage (new ComponentImageCache (*this));
}

void CachedImageComponent::alphaChanged()
{
    // JUCE's own alphaChanged repaints the component itself, which throws its picture away.
    if (auto* parent = getParentComponent())
        parent->repaint (getBoundsInParent());
    else
        repaint();
}
