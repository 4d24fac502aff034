#include "ui/editor/PulsotropeEditor.h"

#include "ui/editor/PiecewisePainter.h"

#include "processor/PulsotropeProcessor.h"
#include "processor/state/AppPrefs.h"

#include <PulsotropeResources.h>

#include <limits>

namespace
{
using P = PulsotropeProcessor;

constexpr float referenceWidth = 1340.0f, referenceHeight = 875.0f;
constexpr float designHeight = 802.0f;
constexpr int cascadeIntervalMs = CascadeDelayMeter::tickIntervalMs;
constexpr float fafoCascadeAlpha = 0.3f;

const juce::Colour displayOffColour { 0xff1a2628 };
const juce::Colour displayOffOnColour { 0xff285868 };
const juce::Colour displayOffTextColour { 0xff90a8a0 };
const juce::Colour displayOffTextOnColour { 0xff5e806c };

const char* const productName = "Pulsotrope";
constexpr int titleSplit = 6; // "Pulsot" in the first colour, "rope" in the second

/** Whether the switch is on; a missing one counts as `valueIfMissing`. */
bool isOn (const juce::AudioProcessorValueTreeState& tree, const char* id, bool valueIfMissing)
{
    const auto* raw = tree.getRawParameterValue (id);
    return raw == nullptr ? valueIfMissing : raw->load() > 0.5f;
}

juce::GlyphArrangement titleGlyphs (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (font, productName, 0.0f, 0.0f, 1.0e10f, false);
    return glyphs;
}
} // namespace

//==============================================================================
PulsotropeEditor::PulsotropeEditor (PulsotropeProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processorRef (owner),
      topPanel (owner),
      leftPanel (owner),
      centerPanel (owner),
      rightPanel (owner)
{
    // The panels were built while another look-and-feel was the desktop default, and what
    // they measured then put that one's face for the default sans-serif name into JUCE's
    // typeface cache, where every plain font would find it from now on. Emptied first,
    // the look-and-feel changes below give every component fonts that resolve afresh.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    // The cascade display's lanes repaint many small pieces on every tick.
    setCachedComponentImage (new PiecewisePainter (*this));

    addAndMakeVisible (topPanel);
    topPanel.onTooltipsToggled = [this] (bool on)
    {
        tooltipWindow.setMillisecondsBeforeTipAppears (on ? tooltipDelayMs : std::numeric_limits<int>::max());
    };
    topPanel.onRefreshControls = [this] { syncManualControlsFromState(); };
    topPanel.onShowPreferences = [this] (juce::Rectangle<int>) { PrefsWindow::show (prefsWindow, *this, processorRef); };
    topPanel.onSlotLoaded = [this] { syncManualControlsFromState(); };

    copyStickyPreferences();

    addAndMakeVisible (leftPanel);
    addAndMakeVisible (centerPanel);
    addAndMakeVisible (rightPanel);

    // The cascade display repaints over the panels on every tick. Laid on the editor's
    // plain background, they count as opaque and keep what they drew in an image, so that
    // a tick copies them and draws only what changed in them again.
    leftPanel.backdrop = centerPanel.backdrop = rightPanel.backdrop = juce::Colour (backgroundColour);

    for (auto* panel : { static_cast<juce::Component*> (&leftPanel), static_cast<juce::Component*> (&centerPanel),
                         static_cast<juce::Component*> (&rightPanel) })
    {
        panel->setOpaque (true);
        panel->setCachedComponentImage (new ComponentImageCache (*panel));
    }

    connectCascade();
    buildDisplayOffButton();

    // A missing or undecodable image leaves the logo empty.
    makerLogo.setImage (juce::ImageCache::getFromMemory (PulsotropeResources::VelmoranLight740x371_png,
                                                         PulsotropeResources::VelmoranLight740x371_pngSize),
                        juce::RectanglePlacement::centred);
    makerLogo.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (makerLogo);
    addAndMakeVisible (titleLayer);

    fafoSwitch = [this] (bool on) { showMode (on); };
    centerPanel.modeButton.onClick = [this] { modeButtonClicked(); };

    registerLinks();
    buildScMonHaze();

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setWantsKeyboardFocus (true);
    setSize (defaultWidth, defaultHeight);
}

PulsotropeEditor::~PulsotropeEditor()
{
    setLookAndFeel (nullptr);

    // Another editor opened later may have put its own in place: that one stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void PulsotropeEditor::copyStickyPreferences()
{
    auto* prefs = getAppPrefs();
    const auto copy = [prefs] (std::atomic<bool>& flag, const char* key) { flag.exchange (prefs->getBoolValue (key, true)); };

    copy (processorRef.stickyScSelect, AppPrefKeys::stickyScSelect);
    copy (processorRef.stickySend, AppPrefKeys::stickySend);
    copy (processorRef.stickyScGain, AppPrefKeys::stickyScGain);
    copy (processorRef.stickyScFilter, AppPrefKeys::stickyScFilter);
    copy (processorRef.stickyScSensitivity, AppPrefKeys::stickyScSensitivity);
}

void PulsotropeEditor::connectCascade()
{
    cascadeMeter.onsetCountSourceA = &processorRef.onsetCountA;
    cascadeMeter.onsetCountSourceB = &processorRef.onsetCountB;
    cascadeMeter.lastOnsetCountA = processorRef.onsetCountA.load();
    cascadeMeter.lastOnsetCountB = processorRef.onsetCountB.load();
    cascadeMeter.delaySourceA = &processorRef.delayMsA;
    cascadeMeter.delaySourceB = &processorRef.delayMsB;

    // Channel A's feedback sets how fast every cascade fades.
    cascadeMeter.feedbackSource = processorRef.apvts.getRawParameterValue (P::PID_FEEDBACK_A);
    addAndMakeVisible (cascadeMeter);
    addChildComponent (cascadeUnderlay);
}

void PulsotropeEditor::buildDisplayOffButton()
{
    displayOffButton.setClickingTogglesState (true);
    displayOffButton.setToggleState (false, juce::dontSendNotification);
    displayOffButton.setColour (juce::TextButton::buttonColourId, displayOffColour);
    displayOffButton.setColour (juce::TextButton::buttonOnColourId, displayOffOnColour);
    displayOffButton.setColour (juce::TextButton::textColourOffId, displayOffTextColour);
    displayOffButton.setColour (juce::TextButton::textColourOnId, displayOffTextOnColour);
    displayOffButton.onClick = [this] { applyDisplayOff(); };
    // The cascade display's dots pass beneath it on every tick.
    displayOffButton.setCachedComponentImage (new ComponentImageCache (displayOffButton));
    addAndMakeVisible (displayOffButton);
}

void PulsotropeEditor::applyDisplayOff()
{
    const auto off = displayOffButton.getToggleState();
    cascadeMeter.displayOn = ! off;

    if (off)
    {
        cascadeMeter.stopTimer();
        cascadeMeter.clearLanes();
        cascadeMeter.repaint();
    }
    else
    {
        cascadeMeter.lastTickMs = juce::Time::getMillisecondCounterHiRes();
        cascadeMeter.startTimer (cascadeIntervalMs);
    }
}

//==============================================================================
void PulsotropeEditor::showMode (bool fafo)
{
    leftPanel.showFafoControls (fafo);
    centerPanel.showFafoControls (fafo);
    rightPanel.showFafoControls (fafo);

    // In FAFO mode a faint overlay over the fuller panels, in SANE mode a box of its own.
    // The display applies the opacity to what it draws: as a component's alpha it would
    // be painted through an offscreen layer of its size on every tick.
    cascadeMeter.noBackground = fafo;
    cascadeMeter.opacity = fafo ? fafoCascadeAlpha : 1.0f;
    cascadeMeter.repaint();
    cascadeUnderlay.follow();

    makerLogo.setVisible (! fafo);
    resized();
}

void PulsotropeEditor::modeButtonClicked()
{
    const auto on = centerPanel.modeButton.getToggleState();

    if (on == fafoActive)
        return;

    fafoActive = on;

    if (fafoSwitch)
        fafoSwitch (on);
}

//==============================================================================
void PulsotropeEditor::registerLinks()
{
    for (auto* row : { &leftPanel.scInRow, &rightPanel.inRow, &rightPanel.feedbackRow, &rightPanel.dryRow,
                       &rightPanel.wetRow, &leftPanel.sensitivityRow, &leftPanel.minDelRow, &rightPanel.xFeedbackRow,
                       &rightPanel.decayRow, &rightPanel.atkRow })
        linkAllLogic.addRow (row);

    linkAllLogic.addDualRow (&leftPanel.scFilterRow);

    linkAllLogic.addLink ([this] { return rightPanel.outEqRow.linked; },
                          [this] (bool on) { rightPanel.outEqRow.setLinked (on); });
    linkAllLogic.addLink ([this] { return leftPanel.fracLinked; },
                          [this] (bool on) { leftPanel.setFracLinked (on); });
    linkAllLogic.addLink ([this] { return rightPanel.slewThrowLinked; },
                          [this] (bool on) { rightPanel.setSlewThrowLinked (on); });
    linkAllLogic.addLink ([this] { return rightPanel.fadeLinked; },
                          [this] (bool on) { rightPanel.setFadeLinked (on); });

    centerPanel.linkAllButton.onClick = [this] { linkAllClicked(); };
    centerPanel.linkAllButton.onDoubleClick = [this] { linkAllDoubleClicked(); };
    centerPanel.onReset = [this] { reset(); };
}

// A plain host-notifying write outside any gesture: no undo step.
void PulsotropeEditor::writeLinkAll (bool on)
{
    if (auto* linkAll = processorRef.apvts.getParameter (P::PID_LINK_ALL))
        linkAll->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

void PulsotropeEditor::linkAllClicked()
{
    const auto on = centerPanel.linkAllButton.getToggleState();
    writeLinkAll (on);

    if (on)
        linkAllLogic.linkEverything();
    else
        linkAllLogic.restoreRemembered();
}

void PulsotropeEditor::linkAllDoubleClicked()
{
    linkAllLogic.unlinkEverything();
    centerPanel.linkAllButton.setToggleState (false, juce::dontSendNotification);
    writeLinkAll (false);
}

void PulsotropeEditor::reset()
{
    processorRef.pushUndoSnapshot();
    centerPanel.linkAllButton.setToggleState (false, juce::dontSendNotification);

    // A replacement of the whole state: the panels re-link from it below, by the same
    // rule as after any new state, so nothing of channel A is copied over what the
    // reset keeps of channel B.
    processorRef.resetAllDefaults();

    if (unlinkStoredLinksOverDifferingChannels())
        processorRef.captureCleanSnapshot(); // the unlinked rows are part of the reset state

    syncManualControlsFromState();
    linkAllLogic.rememberDefaults();
}

// The reset turns every stored link on, but keeps the gains, and while their sticky
// flags are on the sidechain values, of both channels: where those still differ, linking
// would copy A over them. Such a link is shown unlinked instead, and its parameter says
// so (a plain host-notifying write, no undo step).
bool PulsotropeEditor::unlinkStoredLinksOverDifferingChannels()
{
    struct StoredLink
    {
        const char* id;
        bool channelsAgree;
    };

    const StoredLink links[] = {
        { P::PID_SC_GAIN_LINK, leftPanel.scInRow.channelsAgree() },
        { P::PID_SC_FILTER_LINK, leftPanel.scFilterRow.channelsAgree() },
        { P::PID_SENSITIVITY_LINK, leftPanel.sensitivityRow.channelsAgree() },
        { P::PID_IN_GAIN_LINK, rightPanel.inRow.channelsAgree() },
        { P::PID_DRY_GAIN_LINK, rightPanel.dryRow.channelsAgree() },
        { P::PID_WET_GAIN_LINK, rightPanel.wetRow.channelsAgree() },
    };

    auto wrote = false;

    for (const auto& link : links)
    {
        auto* parameter = processorRef.apvts.getParameter (link.id);

        if (parameter != nullptr && ! link.channelsAgree && parameter->getValue() > 0.5f)
        {
            parameter->setValueNotifyingHost (0.0f);
            wrote = true;
        }
    }

    return wrote;
}

//==============================================================================
void PulsotropeEditor::buildScMonHaze()
{
    scMonHaze.setVisible (false);

    if (leftPanel.scMonButton != nullptr)
        scMonHaze.holes.push_back (leftPanel.scMonButton);

    for (auto* hole : std::initializer_list<juce::Component*> { &leftPanel.scInRow, &leftPanel.onsetSourceRow,
                                                                 &leftPanel.scFilterRow, &leftPanel.sensitivityRow,
                                                                 &leftPanel.minDelRow })
        scMonHaze.holes.push_back (hole);

    addChildComponent (scMonHaze);
    leftPanel.onScMonChanged = [this] (bool on) { showScMonHaze (on); };

    // The panel saw the monitor's state before the callback was set.
    if (leftPanel.lastScMonOn)
        showScMonHaze (true);
}

void PulsotropeEditor::showScMonHaze (bool on)
{
    scMonHaze.setVisible (on);

    if (on)
        scMonHaze.toFront (false);
}

//==============================================================================
void PulsotropeEditor::syncManualControlsFromState()
{
    // The links, stored or the editor's own, by the panels' rule for a state that
    // arrives; no link parameter is written back.
    leftPanel.reapplyLinksFromState();
    rightPanel.reapplyLinksFromState();

    const auto& tree = processorRef.apvts;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto on = isOn (tree, channel == 0 ? P::PID_FADE_RELATIVE_A : P::PID_FADE_RELATIVE_B, true);
        (channel == 0 ? rightPanel.fadeTimeButtonA : rightPanel.fadeTimeButtonB).setToggleState (on, juce::dontSendNotification);
        rightPanel.applyFadeRelativeMode (channel, on);
    }

    const auto fafo = isOn (tree, P::PID_FAFO_MODE, false);

    if (fafo == fafoActive)
        return;

    fafoActive = fafo;

    if (fafoSwitch)
        fafoSwitch (fafo);
}

void PulsotropeEditor::visibilityChanged()
{
    if (isVisible())
        syncManualControlsFromState();
}

bool PulsotropeEditor::keyPressed (const juce::KeyPress& key)
{
    const auto undoKey = juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0);
    const auto redoKey = juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0);
    const auto isUndo = key == undoKey;

    if (! isUndo && key != redoKey)
        return false;

    // With no step to take nothing changes, the top bar included.
    if ((isUndo ? processorRef.undoStack : processorRef.redoStack).empty())
        return true;

    if (isUndo)
        processorRef.undo();
    else
        processorRef.redo();

    syncManualControlsFromState();
    topPanel.refresh();
    return true;
}

void PulsotropeEditor::setScaleFactor (float newScale)
{
    if (isDrawableScale (newScale))
        juce::AudioProcessorEditor::setScaleFactor (newScale);
}

//==============================================================================
void PulsotropeEditor::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto heightRatio = (float) height / referenceHeight;

    const auto m = (int) ((float) width / referenceWidth * 50.0f);
    const auto iw = juce::jmax (0, width - 2 * m), ih = juce::jmax (0, height - 2 * m);

    const auto topH = juce::jmin (ih, juce::jmax (32, (int) (heightRatio * 38.0f)));
    topPanel.setBounds (m, m, iw, topH);

    const auto gap = juce::jmin (ih - topH, (int) (heightRatio * 10.0f));
    const auto y = m + topH + gap, ph = ih - topH - gap;

    const auto lw = juce::jmin (iw, (int) ((float) iw * 0.45f));
    leftPanel.setBounds (m, y, lw, ph);

    const auto cw = juce::jmin (iw - lw, (int) ((float) iw * 0.1f));
    centerPanel.setBounds (m + lw, y, cw, ph);
    rightPanel.setBounds (m + lw + cw, y, iw - lw - cw, ph);

    if (cascadeMeter.isVisible())
    {
        const auto sides = leftPanel.getBounds().getUnion (rightPanel.getBounds());
        const auto d = (float) sides.getHeight() / designHeight;
        cascadeMeter.setBounds (sides.getX(), sides.getY() + (int) (d * 148.0f), sides.getWidth(), (int) (313.0f * d));
        cascadeMeter.toFront (false);
        cascadeUnderlay.follow();

        const auto right = rightPanel.getBounds();
        const auto t = 3 * right.getWidth();
        makerLogo.setBounds (right.getX() + (right.getWidth() - t / 4) / 2,
                             right.getY() + (int) ((float) right.getHeight() / designHeight * 654.0f) - t / 8 - 8,
                             t / 4, t / 8);
        makerLogo.toFront (false);

        const auto buttonHeight = juce::jmax (1, (int) (d * 30.0f));
        displayOffButton.setBounds (centerPanel.getX(), cascadeMeter.getBottom() - buttonHeight - 4,
                                    centerPanel.getWidth(), buttonHeight);
        displayOffButton.toFront (false);
    }

    // Over everything so far; the haze and the tooltip window cover it. The title lies
    // within the onset-side panel, and repaints elsewhere need not visit it.
    titleLayer.setBounds (leftPanel.getBounds());
    titleLayer.toFront (false);

    scMonHaze.setBounds (getLocalBounds());

    if (scMonHaze.isVisible())
        scMonHaze.toFront (false);
}

void PulsotropeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

PulsotropeEditor::Title PulsotropeEditor::layoutTitle (juce::Rectangle<int> left, int editorHeight)
{
    Title result;
    result.fontSize = (float) editorHeight / referenceHeight * 47.3f * 1.5f;
    result.widthLimit = 0.8f * (float) left.getWidth();

    auto glyphs = titleGlyphs (getAveriaFont (result.fontSize));
    auto width = glyphs.getBoundingBox (0, -1, true).getWidth();

    if (width > result.widthLimit)
    {
        result.fontSize = result.fontSize * result.widthLimit / width;
        glyphs = titleGlyphs (getAveriaFont (result.fontSize));
        width = glyphs.getBoundingBox (0, -1, true).getWidth();
    }

    const auto count = glyphs.getNumGlyphs();

    if (count < 1)
        return result;

    // Centred on the panel across, its box centred on the panel's design line 255.5.
    const auto box = glyphs.getBoundingBox (0, count, true);
    const auto size = result.fontSize;
    glyphs.moveRangeOfGlyphs (0, count,
                              ((float) left.getWidth() - width) * 0.5f + (float) left.getX() - box.getX(),
                              (size - box.getHeight()) * 0.5f - box.getY() + (float) left.getY()
                                  + (float) left.getHeight() / designHeight * 255.5f - size * 0.5f);

    for (int i = 0; i < count; ++i)
        (i < titleSplit ? result.firstPart : result.rest).addGlyph (glyphs.getGlyph (i));

    result.drawnArea = glyphs.getBoundingBox (0, count, false).getSmallestIntegerContainer().expanded (2);
    return result;
}

void PulsotropeEditor::paintTitle (juce::Graphics& g)
{
    // The title is laid out in the editor's coordinates.
    g.setOrigin (-titleLayer.getPosition());

    // Laid out again only when the panel, the height or the face it resolves to changed.
    const auto* defaultLook = &juce::LookAndFeel::getDefaultLookAndFeel();

    if (leftPanel.getBounds() != titleLeftBounds || getHeight() != titleEditorHeight || defaultLook != titleLookAndFeel)
    {
        title = layoutTitle (leftPanel.getBounds(), getHeight());
        titleLeftBounds = leftPanel.getBounds();
        titleEditorHeight = getHeight();
        titleLookAndFeel = defaultLook;
    }

    // Most repaints lie elsewhere; the cascade display's lanes repaint across the title on
    // every tick, and copy the part of its picture they cover.
    if (! g.clipRegionIntersects (title.drawnArea))
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (title.picture.isNull() || title.pictureScale != scale)
    {
        const auto size = (title.drawnArea.toFloat() * scale).getSmallestIntegerContainer();
        title.picture = juce::Image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
        title.pictureScale = scale;

        juce::Graphics picture (title.picture);
        picture.addTransform (juce::AffineTransform::translation (-title.drawnArea.getPosition().toFloat())
                                  .scaled ((float) title.picture.getWidth() / (float) title.drawnArea.getWidth(),
                                           (float) title.picture.getHeight() / (float) title.drawnArea.getHeight()));
        picture.setColour (juce::Colour (titleFirstColour).withAlpha (titleAlpha));
        title.firstPart.draw (picture);
        picture.setColour (juce::Colour (titleRestColour).withAlpha (titleAlpha));
        title.rest.draw (picture);
    }

    g.setOpacity (1.0f);
    drawPictureUnderClip (g, title.picture, title.drawnArea);
}
