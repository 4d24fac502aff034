#include "ui/controls/PulsotLookAndFeel.h"

#include "ui/controls/PulsotSlider.h"

#include <PulsotropeResources.h>

namespace
{
constexpr float tooltipFontHeight = 20.0f;
constexpr float tooltipMaxWidth = 600.0f;
const juce::Colour markerTickColour { 0xffe4ecf8 };

juce::uint32 readBigEndian32 (const juce::uint8* p) noexcept
{
    return (juce::uint32 (p[0]) << 24) | (juce::uint32 (p[1]) << 16) | (juce::uint32 (p[2]) << 8) | juce::uint32 (p[3]);
}

/** True when the bytes start with an sfnt header (TrueType, OpenType/CFF or Apple
    TrueType) whose table directory, tables and the 'cmap' and 'name' tables all lie
    within the data: enough that FreeType opens the face instead of failing, which
    JUCE 7 does not survive. */
bool isWellFormedSfnt (const void* data, size_t numBytes)
{
    constexpr size_t headerSize = 12, recordSize = 16;

    if (data == nullptr || numBytes < headerSize)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto version = readBigEndian32 (bytes);

    if (version != 0x00010000 && version != 0x4f54544f /* OTTO */ && version != 0x74727565 /* true */)
        return false;

    const auto numTables = (size_t (bytes[4]) << 8) | size_t (bytes[5]);

    if (numTables == 0 || headerSize + numTables * recordSize > numBytes)
        return false;

    bool hasCmap = false, hasName = false;

    for (size_t i = 0; i < numTables; ++i)
    {
        const auto* record = bytes + headerSize + i * recordSize;
        const auto tag = readBigEndian32 (record);
        const auto offset = (juce::uint64) readBigEndian32 (record + 8);
        const auto length = (juce::uint64) readBigEndian32 (record + 12);

        if (offset + length > numBytes)
            return false;

        hasCmap = hasCmap || tag == 0x636d6170; // cmap
        hasName = hasName || tag == 0x6e616d65; // name
    }

    return hasCmap && hasName;
}

juce::Font fontFromTypeface (const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height)
                               : juce::Font (height);
}

const PulsotLookAndFeel* getDefaultPulsotLookAndFeel()
{
    return dynamic_cast<const PulsotLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}
} // namespace

//==============================================================================
PulsotLookAndFeel::PulsotLookAndFeel()
{
    averiaTypeface = loadTypeface (PulsotropeResources::AveriaGruesaLibreRegular_ttf,
                                   (size_t) PulsotropeResources::AveriaGruesaLibreRegular_ttfSize);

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
    if (! isWellFormedSfnt (data, numBytes))
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes);

    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

//==============================================================================
juce::Typeface::Ptr PulsotLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    for (const auto* embedded : { &barlowTypeface, &unifontTypeface, &averiaTypeface })
        if (*embedded != nullptr && name == (*embedded)->getName())
            return *embedded;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Font PulsotLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (unifontTypeface != nullptr && button.getComponentID() == "unifont")
        return juce::Font (unifontTypeface).withHeight ((float) (buttonHeight - 1));

    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight).boldened();
}

//==============================================================================
void PulsotLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float /*minSliderPos*/, float /*maxSliderPos*/,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto left = (float) x;
    const auto areaHeight = (float) height;
    const auto trackHeight = areaHeight * 0.6f;
    const auto trackTop = (float) y + (areaHeight - trackHeight) * 0.5f;
    const auto corner = trackHeight * 0.5f;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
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
    g.fillRoundedRectangle (left, trackTop, juce::jmax (0.0f, sliderPos - left), trackHeight, corner);

    const auto radius = areaHeight * 0.4f;
    const auto thumbX = juce::jmax (left + radius, juce::jmin (sliderPos, left + (float) width - radius));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (thumbX - radius, (float) y + areaHeight * 0.5f - radius, radius * 2.0f, radius * 2.0f);
}

//==============================================================================
juce::TextLayout PulsotLookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centred);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, fontFromTypeface (averiaTypeface, tooltipFontHeight),
                       findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, tooltipMaxWidth);
    return layout;
}

juce::Rectangle<int> PulsotLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    const auto width = (int) (layout.getWidth() + 14.0f);
    const auto height = (int) (layout.getHeight() + 6.0f);

    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;

    const auto left = screenPos.x > centreX ? screenPos.x - (width + 12) : screenPos.x + 24;
    const auto top = screenPos.y > centreY ? screenPos.y - (height + 6) : screenPos.y + 6;

    return juce::Rectangle<int> (left, top, width, height).constrainedWithin (parentArea);
}

void PulsotLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 5.0f, 1.0f);

    layoutTooltip (text).draw (g, { 7.0f, 3.0f, juce::jmax (0.0f, w - 14.0f), juce::jmax (0.0f, h - 6.0f) });
}

//==============================================================================
juce::Font getAveriaFont (float height, const juce::String& /*style*/)
{
    const auto* lookAndFeel = getDefaultPulsotLookAndFeel();
    return fontFromTypeface (lookAndFeel != nullptr ? lookAndFeel->averiaTypeface : nullptr, height);
}

juce::Font getUnifontFont (float height)
{
    const auto* lookAndFeel = getDefaultPulsotLookAndFeel();
    return fontFromTypeface (lookAndFeel != nullptr ? lookAndFeel->unifontTypeface : nullptr, height);
}
