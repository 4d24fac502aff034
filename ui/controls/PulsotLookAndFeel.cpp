/*
 * Loads the three embedded faces, resolves fonts naming them to those faces, and draws linear
 * sliders and tooltips. The constructor loads each face through loadTypeface, which checks the
 * bytes before JUCE parses them; a face that fails stays null, and each user then falls back to a
 * JUCE default. Tooltip sizing and drawing share layoutTooltip, which splits the text into Averia
 * and Unifont runs through appendWithSymbolFallback. thumbCentreX is the one rule for the thumb's
 * position, used by both drawLinearSlider and movedThumbColumns, so the repaint band matches what
 * is drawn.
 */
#include "ui/controls/PulsotLookAndFeel.h"

#include "ui/controls/PulsotSlider.h"

#include <PulsotropeResources.h>

namespace
{
constexpr float tooltipFontHeight = 20.0f;
// Wrapping width for tooltip text in pixels; the tooltip's box adds 14 pixels of padding to the
// laid-out width.
constexpr float tooltipMaxWidth = 600.0f;
const juce::Colour markerTickColour { 0xffe4ecf8 };

// A linear slider's track and thumb, in parts of the slider area's height.
constexpr float trackHeightRatio = 0.6f;
// With the track at 0.6 of the height this makes the thumb wider than the track: a 20-pixel area
// gives a 12-pixel track and a 16-pixel thumb.
constexpr float thumbRadiusRatio = 0.4f;

// Falls back to JUCE's default face at the same height when a face failed to load, so callers need
// no null check.
juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height)
                               : juce::Font (height);
}

// Null when the desktop default is some other look-and-feel, which sends the font getters at the
// end of this file to their fallback.
const PulsotLookAndFeel* getDefaultPulsotLookAndFeel()
{
    return dynamic_cast<const PulsotLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}
} // namespace

//==============================================================================
PulsotLookAndFeel::PulsotLookAndFeel()
    : averiaFile (PulsotropeResources::AveriaGruesaLibreRegular_ttf,
                  (size_t) PulsotropeResources::AveriaGruesaLibreRegular_ttfSize)
{
    averiaTypeface = loadTypeface (PulsotropeResources::AveriaGruesaLibreRegular_ttf,
                                   (size_t) PulsotropeResources::AveriaGruesaLibreRegular_ttfSize);

    // Only a loaded face becomes the default sans-serif; otherwise JUCE keeps its own.
    if (averiaTypeface != nullptr)
        setDefaultSansSerifTypeface (averiaTypeface);

    barlowTypeface = loadTypeface (PulsotropeResources::BarlowCondensedRegular_ttf,
                                   (size_t) PulsotropeResources::BarlowCondensedRegular_ttfSize);

    unifontTypeface = loadTypeface (PulsotropeResources::unifont_otf,
                                    (size_t) PulsotropeResources::unifont_otfSize);
}

PulsotLookAndFeel::~PulsotLookAndFeel()
{
    // JUCE caches resolved faces by name: drop ours so that fonts resolved after this
    // look-and-feel is gone follow whichever look-and-feel is the default then.
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr PulsotLookAndFeel::loadTypeface (const void* data, size_t numBytes)
{
    if (! SfntFontFile (data, numBytes).isWellFormed())
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);

    // getTypefaceForFont finds the embedded faces by their names, so a face without one is
    // rejected.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

//==============================================================================
juce::Typeface::Ptr PulsotLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    // Names must match exactly; a face that failed to load is skipped, and its name then falls
    // through to the base class.
    for (const auto* embedded : { &barlowTypeface, &unifontTypeface, &averiaTypeface })
        if (*embedded != nullptr && name == (*embedded)->getName())
            return *embedded;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Font PulsotLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // A button opts into Unifont by the component ID "unifont"; its text is then not boldened and
    // is one pixel shorter than the button, e.g. 24 in a 25-pixel button.
    if (unifontTypeface != nullptr && button.getComponentID() == "unifont")
        return juce::Font (unifontTypeface).withHeight ((float) (buttonHeight - 1));

    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight).boldened();
}

//==============================================================================
float PulsotLookAndFeel::thumbCentreX (float sliderPos, float trackX, float trackWidth, float areaHeight) noexcept
{
    // The lower bound wins when the two cross (a track narrower than the thumb).
    const auto radius = areaHeight * thumbRadiusRatio;
    // Example: height 20 gives radius 8; on a track from 0 to 100, position 3 draws at 8, 97 at
    // 92, and 50 stays at 50.
    return juce::jmax (trackX + radius, juce::jmin (sliderPos, trackX + trackWidth - radius));
}

juce::Range<float> PulsotLookAndFeel::movedThumbColumns (float fromPos, float toPos, float trackX, float trackWidth,
                                                        float areaHeight) noexcept
{
    const auto radius = areaHeight * thumbRadiusRatio;
    // The fill's rounding radius, half the track height, as drawLinearSlider rounds it.
    const auto corner = areaHeight * trackHeightRatio * 0.5f;
    const auto lower = juce::jmin (fromPos, toPos), upper = juce::jmax (fromPos, toPos);

    // The fill is a rounded rectangle from the track's start to the position: the two
    // differ from where the shorter one's rounded end begins, and from the start when it
    // is too short for whole corners.
    const auto fillStart = lower - trackX < 2.0f * corner ? trackX : lower - corner;
    const auto thumbs = juce::Range<float> (thumbCentreX (lower, trackX, trackWidth, areaHeight) - radius,
                                            thumbCentreX (upper, trackX, trackWidth, areaHeight) + radius);

    // The union takes in both thumbs and the fill between them; jmax keeps the fill's range from
    // turning backwards when upper lies left of the track start.
    return thumbs.getUnionWith ({ fillStart, juce::jmax (fillStart, upper) });
}

void PulsotLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float /*minSliderPos*/, float /*maxSliderPos*/,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto left = (float) x;
    const auto areaHeight = (float) height;
    const auto trackHeight = areaHeight * trackHeightRatio;
    const auto trackTop = (float) y + (areaHeight - trackHeight) * 0.5f;
    const auto corner = trackHeight * 0.5f;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // Drawn in order background, marker tick, fill, thumb, so a tick left of the position is
    // covered by the fill.
    g.fillRoundedRectangle (left, trackTop, (float) width, trackHeight, corner);

    if (const auto* pulsotSlider = dynamic_cast<const PulsotSlider*> (&slider))
    {
        if (pulsotSlider->markerValue >= 0.0f)
        {
            const auto tickCentre = slider.isHorizontal() || slider.isVertical()
                                        ? slider.getPositionOfValue ((double) pulsotSlider->markerValue)
                                        : 0.0f;
            g.setColour (markerTickColour);
            g.fillRect (tickCentre - 0.5f, trackTop, 2.0f, trackHeight);
        }
    }

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    // The fill ends at the raw slider position, not at the clamped thumb centre, and has zero
    // width when the position is left of the track.
    g.fillRoundedRectangle (left, trackTop, juce::jmax (0.0f, sliderPos - left), trackHeight, corner);

    const auto radius = areaHeight * thumbRadiusRatio;
    const auto thumbX = thumbCentreX (sliderPos, left, (float) width, areaHeight);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // The thumb's diameter is 0.8 of the area height, centred vertically in the area, where the
    // track is centred too.
    g.fillEllipse (thumbX - radius, (float) y + areaHeight * 0.5f - radius, radius * 2.0f, radius * 2.0f);
}

//==============================================================================
void PulsotLookAndFeel::appendWithSymbolFallback (juce::AttributedString& attributed, const juce::String& text,
                                                  float height, juce::Colour colour) const
{
    const auto averia = fontFromTypeface (averiaTypeface, height);

    // Without both faces there is nothing to split by, so the whole text goes in one run of Averia
    // or JUCE's default face.
    if (averiaTypeface == nullptr || unifontTypeface == nullptr)
    {
        attributed.append (text, averia, colour);
        return;
    }

    const auto unifont = fontFromTypeface (unifontTypeface, height);
    const auto needsUnifont = [this] (juce::juce_wchar c)
    {
        // Whitespace always counts as Averia, so spaces stay with the text runs even where the
        // Averia file lacks them.
        return ! juce::CharacterFunctions::isWhitespace (c) && ! averiaFile.hasCharacter (c);
    };

    auto runStart = text.getCharPointer();

    while (! runStart.isEmpty())
    {
        const auto symbols = needsUnifont (*runStart);
        auto runEnd = runStart;

        // Each pass takes the longest run on one side of the test: for "a→b" with Averia lacking
        // the arrow, three runs are appended.
        while (! runEnd.isEmpty() && needsUnifont (*runEnd) == symbols)
            ++runEnd;

        attributed.append (juce::String (runStart, runEnd), symbols ? unifont : averia, colour);
        runStart = runEnd;
    }
}

juce::TextLayout PulsotLookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.setWordWrap (juce::AttributedString::byWord);
    appendWithSymbolFallback (attributed, text, tooltipFontHeight, findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // JUCE picks a width up to 600 pixels that gives lines of similar length, rather than filling
    // each line to the limit.
    layout.createLayoutWithBalancedLineLengths (attributed, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> PulsotLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // Seven pixels of padding on each side and three above and below, the same insets drawTooltip
    // uses for the text.
    const auto width = (int) (layout.getWidth() + 14.0f);
    const auto height = (int) (layout.getHeight() + 6.0f);

    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;

    // The box goes to the side of the pointer facing the parent's centre: right of a pointer in
    // the left half (24 pixels off), left of one in the right half (12 pixels off). Example:
    // parent from 0 to 1000, pointer at 700, width 200 gives left 488.
    const auto left = screenPos.x > centreX ? screenPos.x - (width + 12) : screenPos.x + 24;
    const auto top = screenPos.y > centreY ? screenPos.y - (height + 6) : screenPos.y + 6;

    // A box that would overflow the parent area is moved back inside it, and shrunk only if it is
    // larger.
    return juce::Rectangle<int> (left, top, width, height).constrainedWithin (parentArea);
}

void PulsotLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    // Inset half a pixel so the 1-pixel stroke falls on whole pixels inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 5.0f, 1.0f);

    // The layout is built again from the same text, so the drawn lines match the size
    // getTooltipBounds measured.
    layoutTooltip (text).draw (g, { 7.0f, 3.0f, juce::jmax (0.0f, w - 14.0f), juce::jmax (0.0f, h - 6.0f) });
}

//==============================================================================
juce::Font getAveriaFont (float height, const juce::String& /*style*/)
{
    const auto* lookAndFeel = getDefaultPulsotLookAndFeel();
    // Reads the face from the desktop default rather than from any one instance, so the result
    // depends on which look-and-feel is installed at the time of the call.
    return fontFromTypeface (lookAndFeel != nullptr ? lookAndFeel->averiaTypeface : nullptr, height);
}

juce::Font getUnifontFont (float height)
{
    const auto* lookAndFeel = getDefaultPulsotLookAndFeel();
    return fontFromTypeface (lookAndFeel != nullptr ? lookAndFeel->unifontTypeface : nullptr, height);
}
