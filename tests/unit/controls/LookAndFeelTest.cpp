/*
 * Checks PulsotLookAndFeel's font handling and its drawing of tooltips and sliders. The font tests
 * cover loading the three embedded faces from resource bytes, resolving family names to those
 * faces, rejecting malformed font bytes, sending symbols Averia lacks to Unifont, choosing button
 * fonts, and making the free font functions follow whichever look-and-feel is the desktop default.
 * A character counts as present in a face only when its outline differs from the outline drawn for
 * code point 0x10fffd, which no face here has, so the missing-glyph box counts as absent. The
 * later tests paint sliders and tooltips into images with the test helpers and measure the bounds
 * of coloured pixels to check the geometry of the tick, thumb, track and tooltip.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/PulsotSlider.h"

#include <PulsotropeResources.h>

#include <gtest/gtest.h>

using namespace pulsotrope::testing;

namespace
{
// Maps the character to glyphs using the face's own layout and fetches an outline only when
// exactly one glyph comes back; any other count leaves the path empty, which faceHasGlyph treats
// as absent.
juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    juce::Path outline;
    if (glyphs.size() == 1)
        face.getOutlineForGlyph (glyphs[0], outline);
    return outline;
}

/** True when the face has its own glyph for the character. JUCE 7 has no font
    fallback: a character missing from the face is drawn as the face's "missing glyph"
    box, the same outline as for a code point no font here has. */
bool faceHasGlyph (juce::Typeface& face, juce::juce_wchar character)
{
    const auto outline = outlineOf (face, character);
    // Both conditions are needed: an empty outline covers characters that produce no glyph, and
    // comparing the serialised path text against the outline for the unassigned code point catches
    // the missing-glyph box, whose outline is not empty.
    return ! outline.isEmpty() && outline.toString() != outlineOf (face, 0x10fffd).toString();
}
} // namespace

TEST (LookAndFeel, LoadsTheThreeEmbeddedFacesUnderTheirFamilyNames)
{
    PulsotLookAndFeel lookAndFeel;

    // ASSERT rather than EXPECT, because the name checks below dereference these pointers.
    ASSERT_NE (lookAndFeel.averiaTypeface, nullptr);
    ASSERT_NE (lookAndFeel.barlowTypeface, nullptr);
    ASSERT_NE (lookAndFeel.unifontTypeface, nullptr);
    EXPECT_EQ (lookAndFeel.averiaTypeface->getName(), "Averia Gruesa Libre");
    EXPECT_EQ (lookAndFeel.barlowTypeface->getName(), "Barlow Condensed");
    EXPECT_EQ (lookAndFeel.unifontTypeface->getName(), "Unifont");
}

TEST (LookAndFeel, FamilyNamesResolveToTheEmbeddedFaces)
{
    PulsotLookAndFeel lookAndFeel;

    struct Case
    {
        juce::Font font;
        juce::Typeface* expected;
    };

    // The last case gives no family name, so the font carries JUCE's default sans-serif
    // placeholder name, and the look-and-feel answers it with Averia; the bold Averia case shows
    // that the style flag does not pick a different face.
    const Case cases[] = {
        { juce::Font ("Barlow Condensed", 12.0f, juce::Font::plain), lookAndFeel.barlowTypeface.get() },
        { juce::Font ("Unifont", 30.0f, juce::Font::plain), lookAndFeel.unifontTypeface.get() },
        { juce::Font ("Averia Gruesa Libre", 9.0f, juce::Font::bold), lookAndFeel.averiaTypeface.get() },
        { juce::Font (15.0f), lookAndFeel.averiaTypeface.get() }, // the default sans-serif face
    };

    // Compares raw pointers, so a match means the very same Typeface object comes back, not an
    // equal face built from the same bytes; the streamed family name identifies a failing case.
    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (c.font).get(), c.expected) << c.font.getTypefaceName();

    // Any other family follows JUCE's own rule: a system face, never one of ours.
    const auto other = lookAndFeel.getTypefaceForFont (juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain));
    // Iterates over pointers to the three shared-pointer members so that each comparison reads the
    // member itself.
    for (const auto* embedded : { &lookAndFeel.averiaTypeface, &lookAndFeel.barlowTypeface, &lookAndFeel.unifontTypeface })
        EXPECT_NE (other.get(), embedded->get());
}

TEST (LookAndFeel, RejectsFontBytesThatAreNotAWellFormedFace)
{
    const auto* averia = PulsotropeResources::AveriaGruesaLibreRegular_ttf;
    const auto averiaSize = (size_t) PulsotropeResources::AveriaGruesaLibreRegular_ttfSize;
    const char garbage[] = "this is not a font file at all";
    const char tagOnly[] = { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };

    // Each bad input must give nullptr rather than a partial face: no data, plain text, a header
    // alone, a cut at 2000 bytes, and a cut of one byte from the end, so the size is checked right
    // down to the last byte.
    EXPECT_EQ (PulsotLookAndFeel::loadTypeface (nullptr, 0), nullptr);
    EXPECT_EQ (PulsotLookAndFeel::loadTypeface (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (PulsotLookAndFeel::loadTypeface (tagOnly, sizeof (tagOnly)), nullptr);
    EXPECT_EQ (PulsotLookAndFeel::loadTypeface (averia, 2000), nullptr); // truncated: tables past the end
    EXPECT_EQ (PulsotLookAndFeel::loadTypeface (averia, averiaSize - 1), nullptr);

    // The same bytes at full length must load, which shows that the rejections above come from the
    // size alone.
    const auto whole = PulsotLookAndFeel::loadTypeface (averia, averiaSize);
    ASSERT_NE (whole, nullptr);
    EXPECT_EQ (whole->getName(), "Averia Gruesa Libre");
}

// JUCE 7 has no font fallback: each symbol must exist in the face that draws it.
TEST (LookAndFeel, SymbolsExistInTheFacesThatDrawThem)
{
    PulsotLookAndFeel lookAndFeel;
    auto& averia = *lookAndFeel.averiaTypeface;
    auto& unifont = *lookAndFeel.unifontTypeface;

    // The em dash of the Clear button's tooltip is drawn in Averia.
    EXPECT_TRUE (faceHasGlyph (averia, 0x2014));

    // The symbols Averia lacks are drawn in Unifont.
    for (const auto symbol : { 0x2194, 0x2195, 0x2190, 0x2192, 0x21a9, 0x21aa, 0x21c4, 0x0394, 0x2630, 0x23fb })
    {
        // Both directions are asserted: each symbol is absent from Averia, so it must be routed
        // elsewhere, and present in Unifont, so the routing draws a real glyph.
        EXPECT_FALSE (faceHasGlyph (averia, (juce::juce_wchar) symbol)) << std::hex << symbol;
        EXPECT_TRUE (faceHasGlyph (unifont, (juce::juce_wchar) symbol)) << std::hex << symbol;
    }

    // Outside Unifont's plane: drawn as a vector icon where it is used.
    EXPECT_FALSE (faceHasGlyph (unifont, 0x1f4da));
}

TEST (LookAndFeel, ReadsWhichCharactersAFaceHas)
{
    // SfntFontFile reads the character map straight from the raw resource bytes, apart from JUCE's
    // typeface, and the loop below cross-checks the two.
    const SfntFontFile averia (PulsotropeResources::AveriaGruesaLibreRegular_ttf,
                               (size_t) PulsotropeResources::AveriaGruesaLibreRegular_ttfSize);
    const SfntFontFile unifont (PulsotropeResources::unifont_otf, (size_t) PulsotropeResources::unifont_otfSize);
    PulsotLookAndFeel lookAndFeel;

    ASSERT_TRUE (averia.isWellFormed());
    ASSERT_TRUE (unifont.isWellFormed());

    // The character map agrees with what JUCE actually draws.
    for (const int c : { 0x41, 0x7a, 0x30, 0x25, 0x2014, 0x00d8, 0x2194, 0x2195, 0x0394, 0x2630, 0x23fb, 0x1f4da })
    {
        // For each character the two answers must match in the present and the absent case alike,
        // including 0x1f4da, which the previous test shows Unifont lacks.
        EXPECT_EQ (averia.hasCharacter ((juce::juce_wchar) c), faceHasGlyph (*lookAndFeel.averiaTypeface, (juce::juce_wchar) c)) << std::hex << c;
        EXPECT_EQ (unifont.hasCharacter ((juce::juce_wchar) c), faceHasGlyph (*lookAndFeel.unifontTypeface, (juce::juce_wchar) c)) << std::hex << c;
    }

    EXPECT_FALSE (averia.hasCharacter (0x10fffd));
    // A buffer that is not a font still yields an object; it simply answers false.
    EXPECT_FALSE (SfntFontFile ("not a font", 10).hasCharacter ('A'));
}

TEST (LookAndFeel, TooltipsDrawTheSymbolsAveriaLacksInUnifont)
{
    PulsotLookAndFeel lookAndFeel;
    // Black background and outline leave the white text as the only pixels that isInk counts.
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colours::white);

    const auto render = [&lookAndFeel] (const juce::String& tip)
    {
        // A transparent 60 by 30 ARGB image, wide enough for two glyphs at tooltip size.
        juce::Image image (juce::Image::ARGB, 60, 30, true);
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, tip, image.getWidth(), image.getHeight());
        return image;
    };

    const auto isInk = [] (juce::Colour c) { return c.getBrightness() > 0.5f; };
    const auto arrows = render (juce::String::fromUTF8 ("\xe2\x86\x94\xe2\x86\x95"));
    // Two copies of a code point that no face has give the reference ink of two missing-glyph
    // boxes; arrows not sent to Unifont would draw those same boxes and match this count.
    const auto missing = render (juce::String::charToString (0x10fffd) + juce::String::charToString (0x10fffd));

    // Without the fallback both would show Averia's two missing-glyph boxes.
    ASSERT_GT (countPixels (arrows, isInk), 0);
    EXPECT_NE (countPixels (arrows, isInk), countPixels (missing, isInk));

    juce::AttributedString attributed;
    lookAndFeel.appendWithSymbolFallback (attributed, juce::String::fromUTF8 ("(drag \xe2\x86\x94 pivot)"), 20.0f,
                                          juce::Colours::white);
    // The text splits into three runs: Averia before the arrow, Unifont for the arrow alone, and
    // Averia again after it. "(drag " is six characters long, so the arrow sits at index 6 and its
    // run is (6, 7).
    ASSERT_EQ (attributed.getNumAttributes(), 3);
    EXPECT_EQ (attributed.getAttribute (0).font.getTypefacePtr().get(), lookAndFeel.averiaTypeface.get());
    EXPECT_EQ (attributed.getAttribute (1).font.getTypefacePtr().get(), lookAndFeel.unifontTypeface.get());
    EXPECT_EQ (attributed.getAttribute (1).range, juce::Range<int> (6, 7));
    EXPECT_EQ (attributed.getAttribute (2).font.getTypefacePtr().get(), lookAndFeel.averiaTypeface.get());
}

TEST (LookAndFeel, TextButtonFonts)
{
    PulsotLookAndFeel lookAndFeel;
    juce::TextButton glyphButton ("x"), textButton ("Link");
    // The component ID "unifont" selects the Unifont face for this button's label; the other
    // button keeps JUCE's bold button font.
    glyphButton.setComponentID ("unifont");

    const auto glyphFont = lookAndFeel.getTextButtonFont (glyphButton, 21);
    EXPECT_EQ (glyphFont.getTypefacePtr().get(), lookAndFeel.unifontTypeface.get());
    EXPECT_FLOAT_EQ (glyphFont.getHeight(), 20.0f);

    const auto textFont = lookAndFeel.getTextButtonFont (textButton, 20);
    EXPECT_TRUE (textFont.isBold());
    EXPECT_FLOAT_EQ (textFont.getHeight(), 12.0f); // JUCE's button font: 0.6 of the height, at most 16
    // At height 40, 0.6 gives 24, so the cap of 16 applies.
    EXPECT_FLOAT_EQ (lookAndFeel.getTextButtonFont (textButton, 40).getHeight(), 16.0f);
}

TEST (LookAndFeel, FontFunctionsFollowTheDesktopDefault)
{
    {
        // Installs the look-and-feel only for this block; getAveriaFont and getUnifontFont look up
        // the desktop default, so after the block they fall back.
        ScopedPulsotLookAndFeel installed;

        // The "Bold" style argument still gives a font that is not bold: the returned font takes
        // the embedded regular face as it is.
        const auto averia = getAveriaFont (15.0f, "Bold");
        EXPECT_EQ (averia.getTypefacePtr().get(), installed.get().averiaTypeface.get());
        EXPECT_FLOAT_EQ (averia.getHeight(), 15.0f);
        EXPECT_FALSE (averia.isBold());

        const auto unifont = getUnifontFont (11.0f);
        EXPECT_EQ (unifont.getTypefacePtr().get(), installed.get().unifontTypeface.get());
        EXPECT_FLOAT_EQ (unifont.getHeight(), 11.0f);
    }

    // No PulsotLookAndFeel installed: JUCE's default face.
    for (const auto& font : { getAveriaFont (15.0f), getUnifontFont (15.0f) })
    {
        // With the scoped object gone, both functions return a plain font at the requested height,
        // named with JUCE's default sans-serif placeholder.
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    }
}

//==============================================================================
namespace
{
// Four distinct colours let the pixel tests tell track, fill, thumb and marker tick apart by
// colour alone; the tick colour is never set on a slider, so it is the colour the look-and-feel
// draws the marker in.
const juce::Colour trackBackground { 0xff203040 };
const juce::Colour valueFill { 0xffc03020 };
const juce::Colour thumb { 0xff20c040 };
const juce::Colour tick { 0xffe4ecf8 };

// Templated so that the same styling applies to PulsotSlider and to a plain juce::Slider; with no
// text box the whole 240 by 20 bounds go to the track, and dontSendNotification sets the value
// without calling listeners.
template <typename SliderType>
void styleSlider (SliderType& slider, double value)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::backgroundColourId, trackBackground);
    slider.setColour (juce::Slider::trackColourId, valueFill);
    slider.setColour (juce::Slider::thumbColourId, thumb);
    slider.setRange (0.0, 1.0);
    slider.setValue (value, juce::dontSendNotification);
    slider.setBounds (0, 0, 240, 20);
}
} // namespace

TEST (LookAndFeel, SliderMarkerTickShowsOnlyOnTheEmptyTrack)
{
    ScopedPulsotLookAndFeel installed;

    struct Case
    {
        float marker;
        double value;
        bool tickVisible;
    };

    // Traced over the 0..1 range: a marker at 0.7 with the value at 0.2 lies past the fill, so it
    // shows; with the value at 0.9 the fill reaches past 0.7 and hides it; a marker at 0 with the
    // value at 0 shows, so a tick exactly at the end of the fill still counts as on the empty
    // track.
    const Case cases[] = {
        { -1.0f, 0.2, false }, // no marker
        { 0.0f, 0.0, true },   // marker at the start of an empty track
        { 0.7f, 0.2, true },   // value below the marker: tick on the empty track
        { 0.7f, 0.9, false },  // value above: the fill covers it
    };

    for (const auto& c : cases)
    {
        PulsotSlider slider;
        styleSlider (slider, c.value);
        slider.markerValue = c.marker;

        const auto image = paintToImage (slider);
        const auto ticks = boundsOfPixels (image, isColour (tick, 30));

        EXPECT_EQ (! ticks.isEmpty(), c.tickVisible) << "marker " << c.marker << " value " << c.value;

        if (c.tickVisible)
        {
            // The tick must sit within 1.5 pixels of the slider's own position for the marker
            // value, so it follows the slider's value-to-pixel mapping, end margins included.
            const auto expectedCentre = slider.getPositionOfValue ((double) c.marker);
            EXPECT_NEAR (ticks.getCentreX(), expectedCentre, 1.5);
            EXPECT_GE (ticks.getHeight(), 10); // the track's height: 0.6 of 20
        }
    }

    // A plain juce::Slider has no markerValue, so under the same look-and-feel no tick may appear.
    juce::Slider plain;
    styleSlider (plain, 0.2);
    EXPECT_TRUE (boundsOfPixels (paintToImage (plain), isColour (tick, 30)).isEmpty());
}

TEST (LookAndFeel, SliderThumbStaysInsideTheTrackAtBothEnds)
{
    ScopedPulsotLookAndFeel installed;

    // A track pixel is either the background or the fill colour, so these bounds span the whole
    // track whatever the value.
    const auto trackPixel = [] (juce::Colour c) { return closeTo (c, trackBackground, 40) || closeTo (c, valueFill, 40); };

    // In the middle the thumb covers neither end of the track.
    PulsotSlider middle;
    styleSlider (middle, 0.5);
    const auto track = boundsOfPixels (paintToImage (middle), trackPixel);

    // The extreme values are where a thumb centred on the value's position would overhang; its
    // bounds must stay within a pixel of the track's ends.
    for (const auto value : { 0.0, 1.0 })
    {
        PulsotSlider slider;
        styleSlider (slider, value);
        const auto thumbArea = boundsOfPixels (paintToImage (slider), isColour (thumb, 40));

        ASSERT_FALSE (thumbArea.isEmpty());
        EXPECT_GE (thumbArea.getX(), track.getX() - 1) << value;
        EXPECT_LE (thumbArea.getRight(), track.getRight() + 1) << value;
        // For the 20-pixel-high slider: 0.8 × 20 = 16 and 0.6 × 20 = 12.
        EXPECT_NEAR (thumbArea.getHeight(), 16, 1); // diameter 0.8 of the height
        EXPECT_NEAR (track.getHeight(), 12, 1);     // track 0.6 of the height
    }
}

//==============================================================================
TEST (LookAndFeel, TooltipBoxSizeAndPlacement)
{
    PulsotLookAndFeel lookAndFeel;
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    // The expected box is the text width in Averia at 20 pixels plus 14 of horizontal padding, and
    // one 20-pixel line plus 6 of height.
    const auto textWidth = juce::Font (lookAndFeel.averiaTypeface).withHeight (20.0f).getStringWidthFloat ("Feedback");

    const auto upperLeft = lookAndFeel.getTooltipBounds ("Feedback", { 100, 100 }, parent);
    EXPECT_NEAR (upperLeft.getWidth(), textWidth + 14.0f, 1.0f);
    EXPECT_NEAR (upperLeft.getHeight(), 20 + 6, 3);
    // Near the upper left the box goes below and to the right of the mouse at (100, 100): x = 100
    // + 24 and y = 100 + 6.
    EXPECT_EQ (upperLeft.getX(), 124);
    EXPECT_EQ (upperLeft.getY(), 106);

    const auto lowerRight = lookAndFeel.getTooltipBounds ("Feedback", { 900, 700 }, parent);
    EXPECT_EQ (lowerRight.getWidth(), upperLeft.getWidth());
    EXPECT_EQ (lowerRight.getHeight(), upperLeft.getHeight());
    // Near the lower right it goes above and to the left instead, with its right edge 12 pixels
    // short of the mouse and its bottom 6 above it.
    EXPECT_EQ (lowerRight.getRight(), 900 - 12);
    EXPECT_EQ (lowerRight.getBottom(), 700 - 6);

    // Kept inside the parent area.
    const auto nearEdge = lookAndFeel.getTooltipBounds ("Feedback", { 499, 10 }, { 0, 0, 520, 400 });
    // At (499, 10) a box placed 24 pixels to the right would start at 523, already past 520, so it
    // has to be moved back inside the area.
    EXPECT_LE (nearEdge.getRight(), 520);
}

TEST (LookAndFeel, LongTooltipIsDrawnOnTheLinesThatSizedItsBox)
{
    PulsotLookAndFeel lookAndFeel;
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colours::white);

    const juce::String tip ("Sets how far the delay time overshoots its new value before it settles, "
                            "as a fraction of the delay, so that each change of tempo swings past its mark");
    const auto box = lookAndFeel.getTooltipBounds (tip, { 10, 10 }, { 0, 0, 2000, 1000 });

    EXPECT_LE (box.getWidth(), 600 + 14);
    // A single line would be 20 + 6 = 26 high, so anything above 40 rules it out.
    ASSERT_GT (box.getHeight(), 2 * 20); // more than one line

    // Drawn at exactly the box's size; if drawTooltip wrapped differently from getTooltipBounds,
    // lines would be cut off or leave an empty band at the bottom, which the ink checks below
    // catch.
    juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, tip, box.getWidth(), box.getHeight());
    }

    const auto ink = boundsOfPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
    EXPECT_GE (ink.getY(), 3);
    EXPECT_LE (ink.getBottom(), box.getHeight() - 2); // nothing cut off at the bottom
    EXPECT_GT (ink.getBottom(), box.getHeight() - 12); // and the last line is there
}
