/*
 * Lays out and paints the editor's centre column: two delay readouts fed from the processor, a
 * mode button bound to the FAFO parameter when the tree has it, clear and lock buttons, Link All,
 * Reset, a logo and three text lines. Every position is given in units of an 802-unit design
 * height, scaled to the panel's height. A 33 ms timer flashes the logo on each new onset count and
 * steps the mode button's hint cycle. showFafoControls shows or hides the FAFO-only controls and
 * restarts the hint; the constructor calls it with false, so they start hidden.
 */
#include "ui/editor/CenterPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <PulsotropeResources.h>

namespace
{
constexpr float designHeight = 802.0f;
constexpr int timerIntervalMs = 33;

const juce::Colour backgroundColour { 0xff10171d };
const juce::Colour textColour { 0xff90b0a8 };
const juce::Colour readoutNumberColour { 0xffe8c840 };
const juce::Colour buttonColour { 0xff1a2628 };
const juce::Colour buttonOnColour { 0xff285868 };
const juce::Colour buttonTextOffColour { 0xff90a8a0 };
const juce::Colour buttonTextOnColour { 0xff5e806c };

constexpr float textLineFontHeight = 17.4f;
const char* const firstCreditLine = "Idea: Velmoran";
const char* const versionLine = "v0.9.8i";
const char* const secondCreditLine = "Code: Velmoran";

const char* const linkAllTooltip = "single click on remembers current state and turns all links on. single click off "
                                   "restores state. double click off turns off all linking.";

// The mode hint: 10 s of the mode text, a 2 s cross-fade, 5 s of the hint, 2 s back.
constexpr float hintStepSeconds = 1.0f / 30.0f;
// One cycle is 10 + 2 + 5 + 2 seconds, counted in steps of one thirtieth of a second per timer
// tick, so it takes 570 ticks.
constexpr float hintCycleSeconds = 19.0f;

// Maps the phase to the hint's share of the button: 0 until 10 s, rising linearly to 1 at 12 s, 1
// until 17 s, then falling to 0 at 19 s. Phase 11 and phase 18 both give 0.5.
float hintFadeAt (float phase)
{
    if (phase < 10.0f)
        return 0.0f;
    if (phase < 12.0f)
        return 0.5f * (phase - 10.0f);
    if (phase < 17.0f)
        return 1.0f;
    return 1.0f - 0.5f * (phase - 17.0f);
}

// The four colours shared by the clear and Link All buttons; Reset sets only the off colours, as
// it does not toggle.
void applyButtonColours (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, buttonColour);
    button.setColour (juce::TextButton::buttonOnColourId, buttonOnColour);
    button.setColour (juce::TextButton::textColourOffId, buttonTextOffColour);
    button.setColour (juce::TextButton::textColourOnId, buttonTextOnColour);
}
} // namespace

// The onset counter and the readout sources point into the processor, so the processor has to
// outlive the panel.
CenterPanel::CenterPanel (PulsotropeProcessor& processor)
    : clearButton (processor.apvts, PulsotropeProcessor::PID_HOLD_MODE),
      lockButton (processor.apvts, PulsotropeProcessor::PID_LOCK_DELAY, PulsotropeProcessor::PID_LOCK_AUDIO),
      onsetCounter (&processor.onsetCountA)
{
    readoutA.accentColour = readoutNumberColour;
    readoutB.accentColour = readoutNumberColour;
    readoutA.source = &processor.delayMsA;
    readoutB.source = &processor.delayMsB;
    addAndMakeVisible (readoutA);
    addAndMakeVisible (readoutB);

    modeButton.setClickingTogglesState (true);
    addAndMakeVisible (modeButton);

    // Without the parameter the mode button stays unbound and only toggles its own state.
    if (processor.apvts.getParameter (PulsotropeProcessor::PID_FAFO_MODE) != nullptr)
        modeAttachment = std::make_unique<SafeButtonAttachment> (processor.apvts, PulsotropeProcessor::PID_FAFO_MODE,
                                                                 modeButton);

    applyButtonColours (clearButton);
    addAndMakeVisible (clearButton);
    // Clearing only raises a flag that the processor acts on; the panel does nothing more.
    clearButton.onClear = [&processor] { processor.clearRequested.store (true); };

    linkAllButton.setClickingTogglesState (true);
    applyButtonColours (linkAllButton);
    linkAllButton.setTooltip (linkAllTooltip);
    addAndMakeVisible (linkAllButton);
    addAndMakeVisible (lockButton);

    resetButton.setColour (juce::TextButton::buttonColourId, buttonColour);
    resetButton.setColour (juce::TextButton::textColourOffId, buttonTextOffColour);
    // The click goes through onReset, which the owner sets; while it is unset, a click does
    // nothing.
    resetButton.onClick = [this]
    {
        if (onReset)
            onReset();
    };
    addAndMakeVisible (resetButton);

    // A missing or undecodable image leaves the logo empty.
    initialsLogo.setImage (juce::ImageCache::getFromMemory (PulsotropeResources::velmoran_VQ_only_535x535trans_png,
                                                            PulsotropeResources::velmoran_VQ_only_535x535trans_pngSize),
                           juce::RectanglePlacement::centred);
    // The logo takes no clicks, so it never blocks the controls near it.
    initialsLogo.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (initialsLogo);

    // Starting from the current count keeps the first tick from flashing the logo.
    lastOnsetCount = onsetCounter->load (std::memory_order_relaxed);
    startTimer (timerIntervalMs);

    // Called last, once every child exists, because it lays them all out.
    showFafoControls (false);
}

CenterPanel::~CenterPanel()
{
    stopTimer();
}

void CenterPanel::showFafoControls (bool on)
{
    modeButton.isFafo = on;
    modeButton.hintPhase = 0.0f;
    modeButton.hintFade = 0.0f;

    clearButton.setVisible (on);
    lockButton.setVisible (on);
    initialsLogo.setVisible (on);
    linkAllButton.setVisible (true);

    resized();
    repaint();
}

void CenterPanel::timerCallback()
{
    const auto count = onsetCounter->load (std::memory_order_relaxed);
    // A changed count sets the flash to 1, which gives alpha 0.5. Otherwise the flash loses a
    // quarter each tick, so after 4 ticks it is about 0.32 and the alpha is back to about 0.84.
    logoFlash = count != lastOnsetCount ? 1.0f : 0.75f * logoFlash;
    lastOnsetCount = count;

    // Runs while the logo is hidden too, so it shows the current dimming once FAFO is
    // chosen. setAlpha repaints only when the 8-bit transparency changes.
    initialsLogo.setAlpha (1.0f - 0.5f * logoFlash);

    modeButton.hintPhase += hintStepSeconds;
    // Subtracting rather than zeroing keeps the leftover phase, so the cycle does not drift.
    if (modeButton.hintPhase >= hintCycleSeconds)
        modeButton.hintPhase -= hintCycleSeconds;

    // The button's look changes only with the fade, which stands still for most of the cycle.
    const auto fade = hintFadeAt (modeButton.hintPhase);

    if (fade != modeButton.hintFade)
    {
        modeButton.hintFade = fade;
        modeButton.repaint();
    }
}

void CenterPanel::resized()
{
    const auto w = getWidth();
    const auto d = (float) getHeight() / designHeight;
    // at truncates a design position, and heightOf also keeps each height at least 1 px. On a 401
    // px panel d is 0.5, so the mode button sits at y 50 and is 15 px high.
    const auto at = [d] (float units) { return (int) (units * d); };
    const auto heightOf = [d] (float units) { return juce::jmax (1, (int) (units * d)); };

    readoutA.setBounds (0, 0, w, heightOf (50.0f));
    readoutB.setBounds (0, at (50.0f), w, heightOf (50.0f));
    modeButton.setBounds (0, at (101.0f), w, heightOf (30.0f));
    clearButton.setBounds (0, at (244.0f), w, heightOf (30.0f));
    lockButton.setBounds (0, at (278.0f), w, heightOf (30.0f));
    linkAllButton.setBounds (0, at (615.0f), w, heightOf (30.0f));
    resetButton.setBounds (0, at (653.0f), w, heightOf (30.0f));

    // A square 4 px above "Link All".
    const auto side = juce::jmin ((int) ((float) w * 0.66f), 3 * w / 4);
    initialsLogo.setBounds ((w - side) / 2, at (615.0f) - side - 4, side, side);
}

void CenterPanel::paint (juce::Graphics& g)
{
    // Only an opaque backdrop is filled beneath the rounded panel.
    if (backdrop.isOpaque())
        g.fillAll (backdrop);

    const auto w = getWidth();
    const auto d = (float) getHeight() / designHeight;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f * d);

    // The text lines keep their size at every panel size.
    const auto* pulsotLook = dynamic_cast<PulsotLookAndFeel*> (&getLookAndFeel());
    // Uses the Barlow face when the look-and-feel has one, else Averia, at a fixed 17.4 px, while
    // the line positions still scale with d.
    g.setFont (pulsotLook != nullptr && pulsotLook->barlowTypeface != nullptr
                   ? juce::Font (pulsotLook->barlowTypeface).withHeight (textLineFontHeight)
                   : getAveriaFont (textLineFontHeight));
    g.setColour (textColour);

    const auto lineHeight = juce::jmax (1, (int) (18.0f * d));
    const auto drawLine = [&] (const char* text, float yUnits)
    {
        // Each line is centred across the width in a box at least 1 px high, and text that does
        // not fit is trimmed with an ellipsis.
        g.drawText (text, 0, (int) (yUnits * d), w, lineHeight, juce::Justification::centred, true);
    };

    drawLine (firstCreditLine, 701.0f);
    drawLine (versionLine, 721.0f);
    drawLine (secondCreditLine, 741.0f);
}
