#pragma once

#include "ui/controls/SfntFontFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look-and-feel: JUCE's dark V4 scheme with the three embedded faces.

    Averia Gruesa Libre becomes the default sans-serif face, and the family names
    "Averia Gruesa Libre", "Barlow Condensed" and "Unifont" resolve to the embedded
    faces instead of system fonts. It also draws linear sliders as a pill with a round
    thumb (and the optional marker tick of PulsotSlider) and sizes and draws tooltips in
    the Averia face, with the symbols Averia lacks (arrows and the like) in Unifont: JUCE 7
    has no font fallback. It sets no colours of its own.

    The editor owns one and installs it as the desktop default, because JUCE resolves
    every font's face through the default look-and-feel.
*/
class PulsotLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PulsotLookAndFeel();
    ~PulsotLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Where drawLinearSlider draws the thumb's centre for a slider position, in a slider
        area starting at trackX, trackWidth wide and areaHeight high: the position kept
        a thumb radius (0.4 of the height) inside both ends of the track. */
    static float thumbCentreX (float sliderPos, float trackX, float trackWidth, float areaHeight) noexcept;

    /** The columns in which drawLinearSlider's picture differs between two slider
        positions (the end of the track's fill and the thumb), in the same slider area. */
    static juce::Range<float> movedThumbColumns (float fromPos, float toPos, float trackX, float trackWidth,
                                                 float areaHeight) noexcept;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** Loads a TrueType or OpenType face from memory; null when the bytes are not a
        well-formed font file or the face has no family name. JUCE 7's loader does not
        report bad data (it may crash on it), so the bytes are checked first. */
    static juce::Typeface::Ptr loadTypeface (const void* data, size_t numBytes);

    /** Appends the text in the Averia face at the given height, each run of characters
        that Averia lacks in the Unifont face instead. */
    void appendWithSymbolFallback (juce::AttributedString&, const juce::String& text, float height,
                                   juce::Colour) const;

    // Null when the face failed to load.
    juce::Typeface::Ptr averiaTypeface, barlowTypeface, unifontTypeface;

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;

    SfntFontFile averiaFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotLookAndFeel)
};

/** A font in the embedded Averia Gruesa Libre face at the given height, or JUCE's
    default face when the desktop default look-and-feel is not a PulsotLookAndFeel.
    The style is accepted for symmetry with juce::Font and ignored: Averia has only its
    regular face. */
juce::Font getAveriaFont (float height, const juce::String& style = {});

/** A font in the embedded Unifont face at the given height (same fallback as
    getAveriaFont). Unifont holds the symbol glyphs that Averia lacks. */
juce::Font getUnifontFont (float height);
