#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps what a component drew in an image, as `setBufferedToImage` does, and differs in
    what each paint costs:

    - It copies only the part of the image under the clip's bounds. JUCE's renderer cuts
      a whole image down to the clip line by line, however little of it is to be shown,
      so a small repaint over a large panel would cost as much as the panel.
    - It draws what was repainted inside the component again one rectangle at a time,
      each clipped to that rectangle alone (see PiecewisePainter).

    The pixels are those JUCE's own cache shows. Installed with `setCachedComponentImage`.
    Message thread only. */
/** Draws the part of `picture` that lies under the clip, the picture covering `area` (at
    whatever resolution it was drawn: its pixels over the area's size). JUCE's renderer
    would cut the whole picture down to the clip line by line, however little of it shows. */
void drawPictureUnderClip (juce::Graphics&, const juce::Image& picture, juce::Rectangle<int> area);

class ComponentImageCache : public juce::CachedComponentImage
{
public:
    explicit ComponentImageCache (juce::Component& owner);

    /** Beyond this many rectangles the repainted area is drawn again in one pass. */
    static constexpr int maxPasses = 48;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    /** Draws `invalid` again, the rest of the picture (`valid`) being current. */
    void redrawInvalidArea (const juce::RectangleList<int>& invalid, const juce::RectangleList<int>& valid,
                            juce::Rectangle<int> componentBounds, float scale);

    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentImageCache)
};

/** An image component that keeps its scaled picture in a ComponentImageCache. Fading it
    (setAlpha) repaints its place in the parent, which draws the kept picture at the new
    opacity, instead of scaling the picture again. */
class CachedImageComponent : public juce::ImageComponent
{
public:
    CachedImageComponent();

private:
    void alphaChanged() override;
};
