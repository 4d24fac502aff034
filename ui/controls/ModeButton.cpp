/*
 * Paints the mode button by hand: a rounded face with hover and press overlays, then one or two
 * pairs of a grey lead phrase and a yellow word, cross-faded by hintFade. Both pairs share one
 * split column so the words stay in the same place, and the font shrinks to fit the width.
 */
#include "ui/controls/ModeButton.h"

#include "ui/controls/PulsotLookAndFeel.h"

namespace
{
const juce::Colour faceColour { 0xff1a2628 };
const juce::Colour leadColour { 0xff90a8a0 };
const juce::Colour wordColour { 0xffffe88a };

const char* const modeLead = "This is ";
const char* const hintLead = "Click for ";

struct Widths
{
    float word, lead;
};

// Takes the wider of the two words and the wider of the two lead phrases, so the layout does not
// shift when the mode or the shown pair changes.
Widths measure (const juce::Font& font)
{
    return { juce::jmax (font.getStringWidthFloat ("FAFO"), font.getStringWidthFloat ("SANE")),
             juce::jmax (font.getStringWidthFloat (modeLead), font.getStringWidthFloat (hintLead)) };
}
} // namespace

ModeButton::ModeButton() : juce::TextButton (juce::String())
{
}

void ModeButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> face { 0.0f, 0.0f, w, h };

    g.setColour (faceColour);
    g.fillRoundedRectangle (face, 3.0f);

    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRoundedRectangle (face, 3.0f);
    }

    if (shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::black.withAlpha (0.1f));
        g.fillRoundedRectangle (face, 3.0f);
    }

    auto font = getAveriaFont (h - 8.0f);
    auto widths = measure (font);

    // When the widest lead plus word exceed the width less 8 pixels, the font height is scaled by
    // the ratio and measured again; e.g. a height of 28 gives font 20, and needing 120 pixels in
    // 100 gives 20 × 100 / 120 ≈ 16.7.
    if (widths.word + widths.lead > w - 8.0f)
    {
        font = getAveriaFont ((w - 8.0f) / (widths.word + widths.lead) * (h - 8.0f));
        widths = measure (font);
    }

    g.setFont (font);
    // Each lead is right-aligned to end at split and each word starts at split; the 4 pixels are
    // the left margin of the widest lead.
    const auto split = widths.lead + 4.0f;

    const auto drawPair = [&] (const char* lead, const char* word, float alpha)
    {
        const auto leadWidth = font.getStringWidthFloat (lead);
        g.setColour (leadColour.withMultipliedAlpha (alpha));
        g.drawText (lead, juce::Rectangle<float> (split - leadWidth, 0.0f, leadWidth + 1.0f, h),
                    juce::Justification::centredLeft, true);
        g.setColour (wordColour.withMultipliedAlpha (alpha));
        g.drawText (word, juce::Rectangle<float> (split, 0.0f, widths.word + 1.0f, h),
                    juce::Justification::centredLeft, true);
    };

    const auto* modeWord = isFafo ? "FAFO" : "SANE";
    const auto* otherWord = isFafo ? "SANE" : "FAFO";

    // At hintFade 0 only the mode pair is drawn and at 1 only the hint pair; in between both are
    // drawn at complementary alpha, e.g. 0.3 draws the mode at 0.7 and the hint at 0.3.
    if (1.0f - hintFade > 0.0f)
        drawPair (modeLead, modeWord, 1.0f - hintFade);

    if (hintFade > 0.0f)
        drawPair (hintLead, otherWord, hintFade);
}
