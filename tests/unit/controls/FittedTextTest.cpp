// The one helper for text that must fit a box at every editor size: it keeps the font
// where the text fits, shrinks it just enough where it does not, stops at the legible
// floor and never cuts the text.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/FittedText.h"

#include <gtest/gtest.h>

using namespace pulsotrope::testing;

namespace
{
juce::Image drawn (const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, 200, 40, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    paint (g);
    return image;
}
} // namespace

TEST (FittedText, KeepsTheFontWhereTheTextFitsAndShrinksItJustEnoughWhereItDoesNot)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    const auto font = getAveriaFont (25.5f);
    const auto width = font.getStringWidthFloat ("Sensitivity");

    struct Case
    {
        float maxWidth, maxHeight, expected;
        const char* why;
    };

    const Case cases[] = {
        { width + 1.0f, 100.0f, 25.5f, "wider box: the font itself" },
        { width, 25.5f, 25.5f, "exactly as wide and high as the text" },
        { width * 0.75f, 100.0f, 25.5f * 0.75f, "a quarter too narrow: a quarter smaller" },
        { width, 20.0f, 20.0f, "lower than the font: the height limit" },
        { width * 0.5f, 20.0f, 25.5f * 0.5f, "the tighter of the two limits" },
        { 5.0f, 100.0f, FittedText::legibleFloor, "no smaller than the floor" },
        { width, 4.0f, FittedText::legibleFloor, "not even for the height limit" },
    };

    for (const auto& c : cases)
    {
        const auto fitted = FittedText::fit (font, "Sensitivity", c.maxWidth, c.maxHeight);
        EXPECT_NEAR (fitted.getHeight(), c.expected, 0.001f) << c.why;
        EXPECT_EQ (fitted.getTypefacePtr(), font.getTypefacePtr()) << c.why;

        if (c.expected > FittedText::legibleFloor)
        {
            EXPECT_LE (fitted.getStringWidthFloat ("Sensitivity"), c.maxWidth) << c.why;
            EXPECT_LE (fitted.getHeight(), c.maxHeight) << c.why;
        }
    }

    // A font below the floor to begin with keeps its own height.
    EXPECT_EQ (FittedText::fit (getAveriaFont (9.57f), "10k", 1.0f).getHeight(), 9.57f);
}

TEST (FittedText, DrawsAsDrawTextDoesWhereTheTextFitsAndNeverCutsItWhereItDoesNot)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    const auto font = getAveriaFont (25.5f);
    const juce::Rectangle<int> box (4, 0, 150, 30);

    for (const auto justification : { juce::Justification::centredRight, juce::Justification::centredLeft,
                                       juce::Justification::centred })
    {
        const auto line = FittedText::inBox ("Feedback", box, font, justification);
        EXPECT_EQ (line.font.getHeight(), 25.5f);

        const auto expected = drawn ([&] (juce::Graphics& g) { g.setFont (font); g.drawText ("Feedback", box, justification, true); });
        EXPECT_TRUE (samePixels (drawn ([&] (juce::Graphics& g) { line.draw (g); }), expected));

        // The ink lies where the pixels are (JUCE places glyphs on whole pixels, and the
        // pixels are antialiased).
        const auto ink = line.inkBounds();
        const auto pixels = boundsOfPixels (expected, [] (juce::Colour c) { return c.getAlpha() > 0; });
        EXPECT_NEAR (ink.getX(), (float) pixels.getX(), 1.5f);
        EXPECT_NEAR (ink.getRight(), (float) pixels.getRight(), 1.5f);
        EXPECT_NEAR (ink.getY(), (float) pixels.getY(), 1.5f);
        EXPECT_NEAR (ink.getBottom(), (float) pixels.getBottom(), 1.5f);
    }

    // Too wide even at the floor: every glyph is drawn (no ellipsis, nothing dropped),
    // overflowing the box on the side its justification leaves open.
    const juce::Rectangle<int> narrow (150, 0, 20, 30);
    const auto line = FittedText::inBox ("Sensitivity", narrow, font, juce::Justification::centredRight);
    EXPECT_EQ (line.font.getHeight(), FittedText::legibleFloor);

    const auto image = drawn ([&] (juce::Graphics& g) { line.draw (g); });
    const auto pixels = boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    EXPECT_NEAR ((float) pixels.getWidth(), line.inkBounds().getWidth(), 1.5f);
    EXPECT_GT (pixels.getWidth(), narrow.getWidth() * 2);
    EXPECT_LE (pixels.getRight(), narrow.getRight() + 1) << "right-justified: it overflows to the left";
}
