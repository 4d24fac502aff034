/*
 * Draws a books icon in place of the button's text. The icon is a path built in a 16 x 16 box,
 * scaled to 0.62 of the shorter side and centred, filled in the text colour, then crossed by bands
 * in the background colour.
 */
#include "ui/editor/BooksIconButton.h"

juce::Path BooksIconButton::createIcon()
{
    juce::Path icon;

    // Three books upright, of different heights and widths, and one leaning on them.
    icon.addRoundedRectangle (1.0f, 4.0f, 3.0f, 11.0f, 0.5f);
    icon.addRoundedRectangle (4.8f, 2.0f, 3.4f, 13.0f, 0.5f);
    icon.addRoundedRectangle (9.0f, 5.0f, 2.4f, 10.0f, 0.5f);

    juce::Path leaning;
    leaning.addRoundedRectangle (12.0f, 4.5f, 2.6f, 10.5f, 0.5f);
    // Rotates 0.36 radians about the book's bottom-left corner (12, 15), so its foot stays on the
    // line y = 15 that the upright books stand on.
    leaning.applyTransform (juce::AffineTransform::rotation (0.36f, 12.0f, 15.0f));
    icon.addPath (leaning);
    return icon;
}

void BooksIconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    const auto background = findColour (on ? buttonOnColourId : buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto side = 0.62f * (float) juce::jmin (getWidth(), getHeight());
    const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (side, side);
    // Maps the 16-unit box onto the centred square: on a 30 x 20 button side is 12.4, so each unit
    // becomes 0.775 px.
    const auto toArea = juce::AffineTransform::scale (side / 16.0f).translated (area.getX(), area.getY());

    auto icon = createIcon();
    icon.applyTransform (toArea);

    // A disabled button draws its icon at half alpha.
    g.setColour (findColour (on ? textColourOnId : textColourOffId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.fillPath (icon);

    // A band across each spine, in the button's colour, so the books read as books.
    g.setColour (background);

    // The bands use the icon's own 16-unit coordinates and transform, so they stay on the spines
    // at every size; the leaning book gets none.
    for (const auto& band : { juce::Rectangle<float> (1.0f, 6.0f, 3.0f, 0.9f), juce::Rectangle<float> (4.8f, 4.0f, 3.4f, 0.9f),
                              juce::Rectangle<float> (4.8f, 12.0f, 3.4f, 0.9f), juce::Rectangle<float> (9.0f, 7.0f, 2.4f, 0.9f) })
        g.fillRect (band.transformedBy (toArea));
}
