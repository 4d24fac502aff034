/*
 * Tests the text buttons and the mode button by rendering each to an image with paintToImage and
 * measuring the pixels whose colour matches a predicate. The double-click button is driven through
 * JUCE's click path, and its pass-through hook is checked through the parent's hit test. Unifont
 * label sizes are checked against a bare rendering of the full-block glyph at the font height the
 * button should pick. The ModeButton checks compare where the lead text and word masks fall at
 * fades 0, 0.5 and 1.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/ModeButton.h"
#include "ui/controls/TextButtons.h"

#include <gtest/gtest.h>

using namespace pulsotrope::testing;

namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

/** A double click as JUCE delivers it: two clicks, then the double-click event. */
void doubleClick (juce::Button& button)
{
    // JUCE's triggerClick posts its click asynchronously, so the message loop must run before
    // mouseDoubleClick. Without it, the double-click would arrive before the two clicks it
    // follows.
    button.triggerClick();
    button.triggerClick();
    runMessageLoop();
    button.mouseDoubleClick (mouseEventAt (button, { 2.0f, 2.0f }, leftButton, 2));
}

const juce::Colour labelColour (0xff00ff00);
// The alpha floor keeps faint antialiased edge pixels from stretching the measured bounds.
const auto isInk = [] (juce::Colour c) { return closeTo (c, labelColour, 100) && c.getAlpha() > 100; };

int inkHeight (const juce::Image& image)
{
    return boundsOfPixels (image, isInk).getHeight();
}

// The block fills the em box, so its ink height tracks the rendered font height and not the shape
// of a letter.
const juce::String fullBlock = juce::String::fromUTF8 ("\xe2\x96\x88"); // U+2588, fills Unifont's em box

// Reference measurement: the glyph is drawn centred on a transparent 200x200 image, with no button
// around it, at exactly the given font height.
int fullBlockInkHeight (float fontHeight)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    g.setColour (labelColour);
    g.setFont (getUnifontFont (fontHeight));
    g.drawText (fullBlock, image.getBounds(), juce::Justification::centred, false);
    return inkHeight (image);
}

template <typename ButtonType>
int labelInkHeight (int width, int height)
{
    // The black face cannot pass isInk, so only the label's ink is measured, and its height
    // reveals the font size the button picked.
    ButtonType button (fullBlock);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOffId, labelColour);
    button.setBounds (0, 0, width, height);
    return inkHeight (paintToImage (button));
}
} // namespace

TEST (DoubleClickTextButton, DoubleClickRunsTheClickTwiceThenTheDoubleClickOnce)
{
    DoubleClickTextButton button ("L");
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 20, 20);
    int clicks = 0, doubleClicks = 0;
    button.onClick = [&] { ++clicks; };
    button.onDoubleClick = [&] { ++doubleClicks; };

    doubleClick (button);

    EXPECT_EQ (clicks, 2);
    EXPECT_EQ (doubleClicks, 1);
    EXPECT_FALSE (button.getToggleState()); // toggled twice

    // With the double-click callback cleared, the two clicks still fire, so clicks reaches 4 while
    // doubleClicks stays at 1.
    button.onDoubleClick = nullptr;
    doubleClick (button);
    EXPECT_EQ (clicks, 4);
    EXPECT_EQ (doubleClicks, 1);
}

TEST (DoubleClickTextButton, PassThroughPointsReachTheComponentBeneath)
{
    juce::Component beneath;
    beneath.setBounds (0, 0, 100, 40);
    beneath.setVisible (true);
    DoubleClickTextButton button ("Route");
    button.setBounds (0, 0, 100, 40);
    beneath.addAndMakeVisible (button);

    EXPECT_EQ (beneath.getComponentAt (70, 20), &button);

    // Where the hook returns true the button declines the hit, so getComponentAt falls through to
    // the parent. Here that is the right half, x > 50.
    button.passThroughTest = [] (juce::Point<int> p) { return p.x > 50; };
    EXPECT_EQ (beneath.getComponentAt (70, 20), &beneath);
    EXPECT_EQ (beneath.getComponentAt (30, 20), &button);
}

TEST (UnifontButtons, LabelHeightFollowsTheShorterSide)
{
    ScopedPulsotLookAndFeel installed;

    struct Case
    {
        int width, height;
        float scale;
        bool doubleClickVariant;
    };

    const Case cases[] = {
        { 120, 20, 0.75f, false }, // wide and low: scales with the height
        { 120, 40, 0.75f, false },
        { 40, 160, 0.75f, false }, // tall and narrow: with the width
        { 120, 40, 0.7f, true },
        { 40, 160, 0.7f, true },
    };

    for (const auto& c : cases)
    {
        // For example, 120x20 at scale 0.75 gives a 15 px font, while 40x160 gives 0.75 * 40 = 30
        // px. The double-click variant uses 0.7 instead.
        const auto expected = fullBlockInkHeight (c.scale * (float) juce::jmin (c.width, c.height));
        const auto measured = c.doubleClickVariant ? labelInkHeight<UnifontDoubleClickTextButton> (c.width, c.height)
                                                   : labelInkHeight<UnifontTextButton> (c.width, c.height);
        EXPECT_GT (expected, 0);
        EXPECT_EQ (measured, expected) << c.width << "x" << c.height;
    }

    // The two factors really differ at this size.
    EXPECT_NE (fullBlockInkHeight (30.0f), fullBlockInkHeight (28.0f));
}

TEST (UnifontButtons, ToggleStatePicksTheOnColours)
{
    ScopedPulsotLookAndFeel installed;
    UnifontTextButton power (fullBlock);
    power.setBounds (0, 0, 40, 40);
    power.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff00ff00));
    power.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffff0000));

    // The 100-pixel floor requires a solid area of the off colour, not a few stray pixels.
    EXPECT_GT (countPixels (paintToImage (power), isColour (juce::Colour (0xff00ff00))), 100);
    power.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (countPixels (paintToImage (power), isColour (juce::Colour (0xffff0000))), 100);
}

TEST (LinkButtonStyle, SetsTheFourColours)
{
    juce::TextButton button;
    applyLinkButtonStyle (button);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff1a2628u);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff5e806cu);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xff90a8a0u);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xff121b20u);
}

//==============================================================================
namespace
{
const juce::Colour leadColour (0xff90a8a0), wordColour (0xffffe88a), faceColour (0xff1a2628);

// Text drawn on the button's face (its antialiased corners excluded).
const auto isText = [] (juce::Colour c) { return c.getAlpha() == 255 && ! closeTo (c, faceColour, 10); };

// Sets isFafo and hintFade directly, with no interaction. Fade 0 paints only the mode text and
// fade 1 only the hint.
juce::Image paintMode (bool fafo, float fade, int width = 200, int height = 30)
{
    ModeButton button;
    button.setBounds (0, 0, width, height);
    button.isFafo = fafo;
    button.hintFade = fade;
    return paintToImage (button);
}

// Reduces an image to the set of pixels passing the test, so samePixels compares the shapes of the
// text and ignores its colour and alpha.
juce::Image maskOf (const juce::Image& image, const PixelTest& test)
{
    juce::Image mask (juce::Image::SingleChannel, image.getWidth(), image.getHeight(), true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
                mask.setPixelAt (x, y, juce::Colours::white);
    return mask;
}
} // namespace

TEST (ModeButton, FadeCrossesFromTheModeTextToTheHint)
{
    ScopedPulsotLookAndFeel installed;
    const auto fullLead = isColour (leadColour, 4);
    const auto fullWord = isColour (wordColour, 4);

    const auto mode = paintMode (false, 0.0f);  // "This is SANE"
    const auto hint = paintMode (false, 1.0f);  // "Click for FAFO"
    const auto half = paintMode (false, 0.5f);

    // The pixel near the left edge at mid-height is plain face colour, so no text reaches the
    // edge.
    EXPECT_EQ (mode.getPixelAt (1, 15).getARGB(), faceColour.getARGB());

    const auto modeLead = boundsOfPixels (mode, fullLead);
    const auto hintLead = boundsOfPixels (hint, fullLead);
    ASSERT_FALSE (modeLead.isEmpty());
    ASSERT_FALSE (hintLead.isEmpty());

    // Both leads end at the split; the longer "Click for " starts 4 px from the left.
    EXPECT_NEAR (hintLead.getX(), 4, 2);
    // Both leads end at the split, so the shorter mode lead starts further right than the hint's
    // longer one.
    EXPECT_GT (modeLead.getX(), hintLead.getX() + 10);
    EXPECT_NEAR (modeLead.getRight(), hintLead.getRight(), 8);

    // The hint word is the other mode: SANE as the hint of FAFO looks like SANE as the mode.
    EXPECT_TRUE (samePixels (maskOf (mode, fullWord), maskOf (paintMode (true, 1.0f), fullWord)));
    // The SANE and FAFO words differ in shape, so this guards against the masks matching
    // trivially.
    EXPECT_FALSE (samePixels (maskOf (mode, fullWord), maskOf (hint, fullWord)));
    EXPECT_TRUE (samePixels (maskOf (hint, fullWord), maskOf (paintMode (true, 0.0f), fullWord)));

    // Half way both pairs show at half alpha: no pixel reaches a full colour, and ink
    // stands where only "Click for " reaches.
    EXPECT_EQ (countPixels (half, fullLead), 0);
    EXPECT_EQ (countPixels (half, fullWord), 0);
    const auto halfInk = boundsOfPixels (half, isText);
    // The leftmost ink at half fade sits where only the hint's lead reaches, so the hint is still
    // present.
    EXPECT_NEAR (halfInk.getX(), hintLead.getX(), 2);
}

TEST (ModeButton, TextsShrinkToFitANarrowButton)
{
    ScopedPulsotLookAndFeel installed;
    const auto image = paintMode (false, 1.0f, 70, 30);
    const auto ink = boundsOfPixels (image, isText);

    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getX(), 3);
    EXPECT_LE (ink.getRight(), 70 - 3);
    // At 70 px wide the texts are shrunk to fit within the 3 px margins, so the ink is shorter
    // than the unshrunk font's height.
    EXPECT_LT (ink.getHeight(), 30 - 8); // smaller than the unshrunk font
}
