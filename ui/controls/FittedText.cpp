/*
 * Shrinks a font so one line of text fits a width and height, and then lays out or draws that
 * line. fit scales the height by the ratio of the allowed width to the measured width, never below
 * legibleFloor, then nudges the height down a little at a time. drawingArea widens the box when
 * the text still overflows, and both draw and arrange use it, so the measured bounds match what is
 * drawn.
 */
#include "ui/controls/FittedText.h"

#include <cmath>

juce::Font FittedText::fit (const juce::Font& font, const juce::String& text, float maxWidth, float maxHeight)
{
    const auto height = font.getHeight();
    const auto width = font.getStringWidthFloat (text);
    auto fitted = juce::jmin (height, maxHeight);

    // A font's widths scale with its height.
    if (width > 0.0f && width * (fitted / height) > maxWidth)
        fitted = height * (juce::jmax (0.0f, maxWidth) / width);

    // A font already under 11 px keeps its own height, because the floor never exceeds it.
    const auto floor = juce::jmin (height, legibleFloor);
    fitted = juce::jmax (fitted, floor);

    if (fitted >= height)
        return font;

    auto result = font.withHeight (fitted);

    // The scaled widths can come out a rounding step too wide.
    for (int step = 0; step < 8 && result.getHeight() > floor && result.getStringWidthFloat (text) > maxWidth; ++step)
        result = font.withHeight (juce::jmax (floor, result.getHeight() * 0.99999f));

    return result;
}

FittedText FittedText::inBox (const juce::String& text, juce::Rectangle<int> box, const juce::Font& font,
                              juce::Justification justification, float maxHeight)
{
    return { text, box, fit (font, text, (float) box.getWidth(), maxHeight), justification };
}

float FittedText::width() const
{
    return font.getStringWidthFloat (text);
}

namespace
{
/** The box itself when the text fits it; otherwise the box widened to the text's width
    where its justification places the overflow. */
juce::Rectangle<int> drawingArea (const FittedText& line)
{
    // For example, text 130.2 wide in a 120-wide box gives an excess of 11. Centred, the box moves
    // 5 px left and becomes 131 wide.
    const auto excess = (int) std::ceil (line.width()) - line.box.getWidth();

    if (excess <= 0)
        return line.box;

    const auto flags = line.justification.getOnlyHorizontalFlags();
    const auto left = flags == juce::Justification::left ? 0 : (flags == juce::Justification::right ? excess : excess / 2);
    return line.box.withLeft (line.box.getX() - left).withWidth (line.box.getWidth() + excess);
}
} // namespace

juce::GlyphArrangement FittedText::arrange() const
{
    // As juce::Graphics::drawText lays a line out.
    const auto area = drawingArea (*this).toFloat();
    juce::GlyphArrangement arrangement;
    // The line is laid out at the origin, and justifyGlyphs then moves it into the area by the
    // justification.
    arrangement.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), false);
    arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                               area.getHeight(), justification);
    return arrangement;
}

void FittedText::draw (juce::Graphics& g) const
{
    g.setFont (font);
    g.drawText (text, drawingArea (*this), justification, false);
}

juce::Rectangle<float> FittedText::textBounds() const
{
    // The count of −1 takes all glyphs, and true includes whitespace, so this is the advance box
    // rather than the ink.
    return arrange().getBoundingBox (0, -1, true);
}

juce::Rectangle<float> FittedText::inkBounds() const
{
    juce::Path outlines;
    arrange().createPath (outlines);
    return outlines.getBounds();
}
