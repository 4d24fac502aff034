#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

/** One line of text placed in a box that shrinks with the editor: the design's fixed text
    sizes do not fit the boxes of the smaller window sizes, so the font keeps its height
    where the text fits and is made just small enough where it does not, down to a
    legible floor. The text is never cut or shortened with an ellipsis: at the floor a
    text that is still too wide overflows its box as its justification places it.

    The components that draw such text build it here, in paint() and in the layout
    queries that tests read, so both see the same line.
*/
struct FittedText
{
    /** No fitted text is made smaller than this (a font smaller than it to begin with
        keeps its own height). */
    static constexpr float legibleFloor = 11.0f;

    /** The font made smaller (never larger) until the text is at most `maxWidth` wide and
        the font at most `maxHeight` high; the font itself when it fits both. */
    static juce::Font fit (const juce::Font&, const juce::String& text, float maxWidth,
                           float maxHeight = std::numeric_limits<float>::max());

    /** The text in the box with the font fitted to the box's width (and to `maxHeight`). */
    static FittedText inBox (const juce::String& text, juce::Rectangle<int> box, const juce::Font&,
                             juce::Justification, float maxHeight = std::numeric_limits<float>::max());

    juce::String text;
    juce::Rectangle<int> box;
    juce::Font font;
    juce::Justification justification { juce::Justification::centredLeft };

    /** The text's advance width in its font. */
    float width() const;

    /** Draws the line in the current colour: exactly as juce::Graphics::drawText draws it
        when the text fits the box. */
    void draw (juce::Graphics&) const;

    /** Where the line lies when drawn: its advance width by the font's height. */
    juce::Rectangle<float> textBounds() const;

    /** Where the glyphs' outlines lie when drawn: empty for blank text. */
    juce::Rectangle<float> inkBounds() const;

private:
    juce::GlyphArrangement arrange() const;
};
