// The sheets of the basic controls.

#include "tools/gallery/GallerySheet.h"
#include "ui/controls/BeforeAfterButton.h"
#include "ui/controls/ClearHoldButton.h"
#include "ui/controls/CurveCircle.h"
#include "ui/controls/DelayReadout.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/LockButton.h"
#include "ui/controls/MeterBar.h"
#include "ui/controls/ModeButton.h"
#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/PulsotSlider.h"
#include "ui/controls/TextButtons.h"

#include <vector>

namespace gallery
{
namespace
{
//==============================================================================
Sheet makeSliderSheet()
{
    Sheet sheet ("Sliders", 2, 280, 30);

    struct State
    {
        double value;
        float marker;
        bool amber;
        const char* caption;
    };

    const State states[] = {
        { 0.0, -1.0f, false, "minimum" },
        { 1.0, -1.0f, false, "maximum" },
        { 0.35, -1.0f, false, "0.35" },
        { 0.35, 0.7f, false, "marker above the value" },
        { 0.85, 0.7f, false, "marker below the value" },
        { 0.5, -1.0f, true, "FAFO colours" },
    };

    for (const auto& state : states)
    {
        // Track and thumb share one colour, and the amber flag switches all three colours to the
        // other set.
        auto& slider = sheet.add (sized<PulsotSlider> (260, 22), state.caption);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (state.amber ? 0xff3e3418 : 0xff2c4450));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (state.amber ? 0xff8a7030 : 0xff4a8a8a));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (state.amber ? 0xff8a7030 : 0xff4a8a8a));
        // The range is set before the value because juce::Slider limits a value to its current
        // range. dontSendNotification keeps listeners from hearing the change.
        slider.setRange (0.0, 1.0);
        slider.setValue (state.value, juce::dontSendNotification);
        // markerValue is written straight to the member: three states use -1, and the others put
        // 0.7 above or below the value.
        slider.markerValue = state.marker;
    }

    return sheet;
}

Sheet makeButtonSheet (PulsotropeProcessor& processor)
{
    Sheet sheet ("Buttons", 4, 140, 40);
    // Wraps an escaped UTF-8 byte string in a juce::String so the labels keep their multi-byte
    // characters.
    const auto unifontLabel = [] (const char* utf8) { return juce::String::fromUTF8 (utf8); };

    // Each button kind is added twice, off then on, and the toggle changes send no notifications.
    for (const auto on : { false, true })
    {
        auto& link = sheet.add (sized<DoubleClickTextButton> (28, 22, "L"), on ? "link on" : "link off");
        applyLinkButtonStyle (link);
        link.setToggleState (on, juce::dontSendNotification);
    }

    for (const auto on : { false, true })
    {
        auto& power = sheet.add (sized<UnifontTextButton> (30, 30, unifontLabel ("\xe2\x8f\xbb")), on ? "power on" : "power off");
        applyLinkButtonStyle (power);
        power.setToggleState (on, juce::dontSendNotification);
    }

    for (const auto on : { false, true })
    {
        auto& delta = sheet.add (sized<UnifontDoubleClickTextButton> (30, 24, unifontLabel ("\xce\x94")), on ? "delta on" : "delta off");
        applyLinkButtonStyle (delta);
        delta.setToggleState (on, juce::dontSendNotification);
    }

    auto& over = sheet.add (sized<DoubleClickTextButton> (110, 27, "Link All"), "Link All, mouse over");
    applyLinkButtonStyle (over);
    // setState forces the hover look without a mouse.
    over.setState (juce::Button::buttonOver);

    auto& down = sheet.add (sized<DoubleClickTextButton> (110, 27, "Link All"), "Link All, pressed");
    applyLinkButtonStyle (down);
    down.setState (juce::Button::buttonDown);

    // One colour set is shared by every ClearHoldButton below.
    const auto styleAsCentrePanel = [] (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1a2628));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff285868));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff90a8a0));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff5e806c));
    };

    // The first hold button is built before the hold parameter is raised to 1.0, and the second
    // after it.
    styleAsCentrePanel (sheet.add (sized<ClearHoldButton> (124, 27, processor.apvts, PulsotropeProcessor::PID_HOLD_MODE), "hold off"));

    // This writes to the processor passed in, so the hold parameter stays at 1.0 after this sheet
    // is built.
    processor.apvts.getParameter (PulsotropeProcessor::PID_HOLD_MODE)->setValueNotifyingHost (1.0f);
    styleAsCentrePanel (sheet.add (sized<ClearHoldButton> (124, 27, processor.apvts, PulsotropeProcessor::PID_HOLD_MODE), "hold on"));

    auto* lockDelay = processor.apvts.getParameter (PulsotropeProcessor::PID_LOCK_DELAY);
    auto* lockAudio = processor.apvts.getParameter (PulsotropeProcessor::PID_LOCK_AUDIO);

    // Each caption sets both lock parameters before its button is built: unlocked 0/0, time locked
    // 1/0, frozen 1/1. The loop leaves both at 1.
    for (const auto* caption : { "unlocked", "time locked", "frozen" })
    {
        const juce::String state (caption);
        lockDelay->setValueNotifyingHost (state == "unlocked" ? 0.0f : 1.0f);
        lockAudio->setValueNotifyingHost (state == "frozen" ? 1.0f : 0.0f);
        sheet.add (sized<LockButton> (124, 27, processor.apvts, PulsotropeProcessor::PID_LOCK_DELAY,
                                      PulsotropeProcessor::PID_LOCK_AUDIO),
                   caption);
    }

    for (const auto* text : { "Before", "After" })
    {
        auto& cell = sheet.add (sized<BeforeAfterButton> (64, 22), juce::String (text) + " (owner's colours)");
        cell.setButtonText (text);
        applyLinkButtonStyle (cell);
        // Only Before is toggled on.
        cell.setToggleState (juce::String (text) == "Before", juce::dontSendNotification);
    }

    return sheet;
}

Sheet makeModeButtonSheet()
{
    Sheet sheet ("Mode button", 3, 150, 34);

    struct State
    {
        bool fafo;
        float fade;
        int width;
        const char* caption;
    };

    const State states[] = {
        { false, 0.0f, 124, "SANE" },     { false, 0.5f, 124, "SANE, hint half way" },
        { false, 1.0f, 124, "SANE, hint" }, { true, 0.0f, 124, "FAFO" },
        { true, 1.0f, 124, "FAFO, hint" },  { false, 1.0f, 70, "narrow, hint" },
    };

    for (const auto& state : states)
    {
        auto& button = sheet.add (sized<ModeButton> (state.width, 27), state.caption);
        // isFafo and hintFade are written straight to the button's members.
        button.isFafo = state.fafo;
        button.hintFade = state.fade;
    }

    // Two more buttons at 124 by 27 are shown hovered and pressed, then one at 83 by 17.
    auto& over = sheet.add (sized<ModeButton> (124, 27), "mouse over");
    over.setState (juce::Button::buttonOver);
    auto& down = sheet.add (sized<ModeButton> (124, 27), "pressed");
    down.setState (juce::Button::buttonDown);
    sheet.add (sized<ModeButton> (83, 17), "minimum size");

    return sheet;
}

Sheet makeCurveSheet()
{
    Sheet sheet ("Curve circles", 5, 70, 40);

    // Two directions by five values give ten circles, with captions that print the value to one
    // decimal place.
    for (const auto direction : { 0, 1 })
    {
        for (const auto value : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
        {
            auto& circle = sheet.add (sized<CurveCircle> (30, 30, direction),
                                      juce::String (direction == 0 ? "fade " : "swell ") + juce::String (value, 1));
            circle.curveValue = value;
        }
    }

    return sheet;
}

Sheet makeMeterSheet (PulsotropeProcessor& processor)
{
    Sheet sheet ("Meters", 4, 170, 46);

    const float peaks[] = { 0.002f, 0.1f, 0.25f, 0.5f, 0.7f, 1.0f, 2.0f, 4.0f };
    // Every bar reads the same meterInA value. Each peak is therefore stored and timerCallback
    // called at once, so the bar takes its reading before the next peak overwrites it.
    auto* published = &processor.meterInA;

    for (const auto peak : peaks)
    {
        published->store (peak);
        // Captions show the peak in dB: 0.5 gives -6.0, 2.0 gives 6.0 and 0.002 gives -54.0.
        auto& bar = sheet.add (sized<MeterBar> (150, 12), juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dB");
        bar.source = published;
        bar.timerCallback();
    }

    // The processor's count and each light's lastCount are both set to 3, and each glow is set by
    // hand.
    processor.onsetCountA.store (3);

    for (const auto glow : { 0.0f, 0.4f, 1.0f })
    {
        auto& light = sheet.add (sized<LEDComponent> (14, 14), "onset light, glow " + juce::String (glow, 1));
        light.source = &processor.onsetCountA;
        light.lastCount = 3;
        light.glow = glow;
    }

    // This light gets no source, and its colour and full glow are set directly.
    auto& sidechainLight = sheet.add (sized<LEDComponent> (14, 14), "owner's colour, flash");
    sidechainLight.lampColour = juce::Colour (0xffe8a030);
    sidechainLight.glow = 1.0f;

    // Two delay values for the readouts below, each of which calls timerCallback once to read its
    // value.
    processor.delayMsA.store (250.4f);
    processor.delayMsB.store (1234.9f);

    auto& readoutA = sheet.add (sized<DelayReadout> (124, 45, "A"), "delay readout A");
    readoutA.source = &processor.delayMsA;
    readoutA.timerCallback();

    auto& readoutB = sheet.add (sized<DelayReadout> (124, 45, "B"), "delay readout B");
    readoutB.source = &processor.delayMsB;
    readoutB.timerCallback();

    // The smallest readout shares source A with the first.
    auto& small = sheet.add (sized<DelayReadout> (83, 29, "A"), "minimum size");
    small.source = &processor.delayMsA;
    small.timerCallback();

    return sheet;
}

/** Paints the look-and-feel's tooltip box at the size it asks for. */
class TooltipPreview : public juce::Component
{
public:
    explicit TooltipPreview (juce::String textIn) : text (std::move (textIn))
    {
        // The look-and-feel is asked for the tooltip bounds inside a 2000 by 2000 area with an
        // empty anchor point. The component takes that width and height, and the same call is made
        // once for each.
        setSize (getLookAndFeel().getTooltipBounds (text, {}, { 0, 0, 2000, 2000 }).getWidth(),
                 getLookAndFeel().getTooltipBounds (text, {}, { 0, 0, 2000, 2000 }).getHeight());
    }

    // Paints at the component's own size, which the constructor took from the look-and-feel.
    void paint (juce::Graphics& g) override { getLookAndFeel().drawTooltip (g, text, getWidth(), getHeight()); }

private:
    juce::String text;
};

Sheet makeTooltipSheet()
{
    Sheet sheet ("Tooltips", 1, 640, 100);
    // Each preview sizes itself from its text, ranging from one word to two lines and a long
    // sentence.
    sheet.add (std::make_unique<TooltipPreview> ("Feedback"), "one word");
    sheet.add (std::make_unique<TooltipPreview> ("-6.0 dB"), "live drag text");
    sheet.add (std::make_unique<TooltipPreview> (juce::String::fromUTF8 (
                   "Click: clear the delay and start over.\nDouble-click: hold \xe2\x80\x94 clear at each onset (click to release).")),
               "two lines");
    sheet.add (std::make_unique<TooltipPreview> (juce::String::fromUTF8 (
                   "HP: 120 Hz    Q: 0.71    (drag \xe2\x86\x94 freq, \xe2\x86\x95 Q)")),
               "symbols Averia lacks, in Unifont");
    sheet.add (std::make_unique<TooltipPreview> (
                   "Sets how far the delay time overshoots its new value before it settles, as a fraction of the "
                   "delay, so that each change of tempo swings past its mark and comes back"),
               "balanced lines");
    return sheet;
}

/** A line of text in each embedded face. */
class FontSample : public juce::Component
{
public:
    FontSample (juce::Font fontIn, juce::String textIn) : font (std::move (fontIn)), text (std::move (textIn))
    {
        // The size is fixed, and drawText's last argument ends text that does not fit with an
        // ellipsis.
        setSize (600, 36);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xfff0f5f0));
        g.setFont (font);
        g.drawText (text, getLocalBounds(), juce::Justification::centredLeft, true);
    }

private:
    juce::Font font;
    juce::String text;
};

Sheet makeFontSheet (const PulsotLookAndFeel& lookAndFeel)
{
    Sheet sheet ("Fonts", 1, 620, 40);
    // Each sample uses one embedded face: two come from helper functions at heights 25.5 and 24,
    // and one from the look-and-feel's typeface at 17.4.
    sheet.add (std::make_unique<FontSample> (getAveriaFont (25.5f), juce::String::fromUTF8 ("Feedback  xFeedback  Min Del  Inertia \xe2\x80\x94 1/4")),
               "Averia Gruesa Libre");
    sheet.add (std::make_unique<FontSample> (juce::Font (lookAndFeel.barlowTypeface).withHeight (17.4f), "Pulsotrope 0.9.8  Velmoran"),
               "Barlow Condensed");
    sheet.add (std::make_unique<FontSample> (getUnifontFont (24.0f),
                                             juce::String::fromUTF8 ("\xe2\x8f\xbb \xce\x94 \xe2\x98\xb0 \xe2\x86\x94 \xe2\x86\x95 \xe2\x86\x90 \xe2\x86\x92 \xe2\x86\xa9 \xe2\x86\xaa \xe2\x87\x84")),
               "Unifont symbols");
    return sheet;
}
} // namespace

Sheets makeBasicControlSheets (PulsotropeProcessor& processor, const PulsotLookAndFeel& lookAndFeel)
{
    // Sheets come back in this order. The button and meter sheets write to the processor they are
    // given: hold and both lock parameters end at 1, meterInA at 4.0 and onsetCountA at 3, and
    // both delay values are set.
    Sheets sheets;
    sheets.push_back (makeSliderSheet());
    sheets.push_back (makeButtonSheet (processor));
    sheets.push_back (makeModeButtonSheet());
    sheets.push_back (makeCurveSheet());
    sheets.push_back (makeMeterSheet (processor));
    sheets.push_back (makeTooltipSheet());
    sheets.push_back (makeFontSheet (lookAndFeel));
    return sheets;
}
} // namespace gallery
