// The filter row's parameters, buttons, linking and layout. The mouse, the copy menu and
// the tooltips are in OutFilterRowMouse.cpp; the plot's painting in OutFilterPlot.cpp.

#include "ui/controls/OutFilterRow.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/ParameterWatcher.h"
#include "ui/controls/RowGrid.h"
#include "ui/controls/SafeParameterAttachments.h"
#include "ui/controls/UndoableEdit.h"

#include <PulsotropeResources.h>

#include <utility>

namespace
{
// One name per knob, in the order the knobs are stored and in the same order as knobDefaults in
// raw(). Each name becomes its proxy slider's name and component ID.
const char* const proxyNames[OutFilterRow::numKnobs] { "HP", "HpQ", "F", "G", "Q", "LP", "LpQ",
                                                       "BassTiltF", "BassTiltG", "TrebTiltF", "TrebTiltG" };

const juce::String routeTooltip ("O=filter at delay output (stable overall tone shaper),  "
                                 "F=filter within the feedback path, cumulative effect over time");
const juce::String linkTooltip ("on: link channels. off: restore previous. double click reset just these to their default");
const juce::String modeTooltip ("P=HP/LP Pass filters, X=tilt EQ");

// The two channel buttons share this radio group, so turning one on turns the other off.
constexpr int channelRadioGroup = 1001;

/** The delta button's look for each delta value (0, 1, 2 or more) of each channel. */
struct DeltaLook
{
    juce::uint32 background, text;
};

// Indexed first by channel, then by the delta value clamped to 0–2 in syncDeltaButtonsFromParam.
constexpr DeltaLook deltaLooks[2][3] {
    { { 0xff2a2520, 0xff4a574e }, { 0xff1a1510, 0xff009e8b }, { 0xfffffde8, 0xff007e6f } },
    { { 0xff1f2329, 0xff7a6940 }, { 0xff0c1a22, 0xffcc9900 }, { 0xfffffde8, 0xff806919 } },
};

struct ModeLook
{
    juce::uint32 button, buttonOn, textOff, textOn;
};

// One look per channel. Unlike the delta buttons, the mode buttons get their colours once, and the
// toggle state chooses between the off and on colours.
constexpr ModeLook modeLooks[2] { { 0xff1a1510, 0xfffffde8, 0xff009e8b, 0xff007e6f },
                                  { 0xff0c1a22, 0xfffffde8, 0xffcc9900, 0xff806919 } };

const juce::Colour routeOutlineColour { 0xfff0f5f0 };

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

std::unique_ptr<juce::Drawable> parseIcon (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

// Depth-first search for a child with this component ID. It returns at the first ID match even
// when that child is not a Drawable, giving null without searching further.
const juce::Drawable* findElement (const juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return dynamic_cast<const juce::Drawable*> (child);

        if (auto* found = findElement (*child, id))
            return found;
    }

    return nullptr;
}

// Images are set only if both icons parse; otherwise the button is left with none.
void setIcons (juce::DrawableButton& button, const char* normalData, int normalSize, const char* onData, int onSize)
{
    const auto normal = parseIcon (normalData, normalSize);
    const auto on = parseIcon (onData, onSize);

    if (normal != nullptr && on != nullptr)
        button.setImages (normal.get(), nullptr, nullptr, nullptr, on.get());
}

// Clears the fill, text and outline colours the button is given, so nothing of it shows.
void makeInvisible (juce::TextButton& button)
{
    for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        button.setColour (id, juce::Colours::transparentBlack);

    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

// Sets all four colours at once; the delta buttons pass the same value for off and on so that
// their toggle state does not change their look.
void setButtonColours (juce::TextButton& button, juce::Colour background, juce::Colour backgroundOn,
                       juce::Colour textOff, juce::Colour textOn)
{
    button.setColour (juce::TextButton::buttonColourId, background);
    button.setColour (juce::TextButton::buttonOnColourId, backgroundOn);
    button.setColour (juce::TextButton::textColourOffId, textOff);
    button.setColour (juce::TextButton::textColourOnId, textOn);
}
} // namespace

//==============================================================================
OutFilterRow::OutFilterRow (const juce::String& labelIn, juce::AudioProcessorValueTreeState& treeIn,
                            const juce::String& hpA, const juce::String& hpB, const juce::String& hpQA,
                            const juce::String& hpQB, const juce::String& midFreqA, const juce::String& midFreqB,
                            const juce::String& midGainA, const juce::String& midGainB, const juce::String& midQA,
                            const juce::String& midQB, const juce::String& lpA, const juce::String& lpB,
                            const juce::String& lpQA, const juce::String& lpQB, const juce::String& routeA,
                            const juce::String& routeB, const juce::String& deltaA, const juce::String& deltaB,
                            const juce::String& bassTiltFreqA, const juce::String& bassTiltFreqB,
                            const juce::String& bassTiltGainA, const juce::String& bassTiltGainB,
                            const juce::String& trebTiltFreqA, const juce::String& trebTiltFreqB,
                            const juce::String& trebTiltGainA, const juce::String& trebTiltGainB,
                            const juce::String& eqModeXA, const juce::String& eqModeXB)
    : tree (treeIn), label (labelIn)
{
    // Storage order puts route, delta and mode after the eleven knobs.
    for (const auto* id : { &hpA, &hpB, &hpQA, &hpQB, &midFreqA, &midFreqB, &midGainA, &midGainB, &midQA, &midQB,
                            &lpA, &lpB, &lpQA, &lpQB, &bassTiltFreqA, &bassTiltFreqB, &bassTiltGainA, &bassTiltGainB,
                            &trebTiltFreqA, &trebTiltFreqB, &trebTiltGainA, &trebTiltGainB, &routeA, &routeB,
                            &deltaA, &deltaB, &eqModeXA, &eqModeXB })
        paramIds.add (*id);

    // parameters, rawValues and paramIds share one order, so index i names the same parameter in
    // all three. An ID the tree lacks leaves null entries, which raw, normalised and the writers
    // treat as absent.
    for (int i = 0; i < numParameters; ++i)
    {
        parameters[(size_t) i] = tree.getParameter (paramIds[i]);
        rawValues[(size_t) i] = tree.getRawParameterValue (paramIds[i]);
    }

    buildProxies();
    buildChannelButtons();
    buildLinkButton();
    buildRouteButtons();
    buildDeltaButtons();
    buildModeButtons();
    // Proxies are added before the buttons, so the buttons sit above them in z-order.
    addChildrenInOrder();

    // Before anything is followed: the markers belong to the plot's scene.
    pivotIcon = parseIcon (PulsotropeResources::yinyang_svg, PulsotropeResources::yinyang_svgSize);

    // The markers point into pivotIcon's children, so the icon has to outlive any scene that holds
    // them. If the icon does not parse, no marker is looked up.
    if (pivotIcon != nullptr)
    {
        yinMarker = findElement (*pivotIcon, "yin");
        yangMarker = findElement (*pivotIcon, "yang");
    }

    // Every watched change reaches followParameters, which is told whether the whole state was
    // replaced so it can work out the link again instead of keeping it.
    watcher = std::make_unique<ParameterWatcher> (tree, paramIds, [this] (ParameterWatcher::Changes changes)
    {
        followParameters (changes.stateReplaced);
    });

    // The attachments are made before showLinked, because showLinked repaints from a scene that
    // reads the attached proxies' values.
    rebindAttachments();

    // Showing the row is no edit: it comes up linked only when there is nothing to copy.
    showLinked (channelsAgree());

    syncRouteButtonsFromParam();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();

    setOpaque (false);
}

OutFilterRow::~OutFilterRow()
{
    // The watcher is reset first, so no change it delivers can reach the row while its attachments
    // are being released.
    watcher.reset();

    for (auto& attachment : attachments)
        attachment.reset();
}

//==============================================================================
void OutFilterRow::buildProxies()
{
    // The proxies are invisible sliders. The attachments drive them, and their onValueChange is
    // how the row learns that a knob of the shown channel moved.
    for (int k = 0; k < numKnobs; ++k)
    {
        auto& proxy = proxies[(size_t) k];
        proxy.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        proxy.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        proxy.setName (proxyNames[k]);
        proxy.setComponentID (proxyNames[k]);

        for (const auto id : { juce::Slider::backgroundColourId, juce::Slider::trackColourId, juce::Slider::thumbColourId,
                               juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId,
                               juce::Slider::textBoxOutlineColourId })
            proxy.setColour (id, juce::Colours::transparentBlack);

        // They take no clicks, so the mouse reaches the row beneath, and at alpha zero they paint
        // nothing.
        proxy.setInterceptsMouseClicks (false, false);
        proxy.setAlpha (0.0f);
        // k is captured by value, so each proxy mirrors only its own knob.
        proxy.onValueChange = [this, k] { mirrorProxy (k); };
    }
}

void OutFilterRow::buildChannelButtons()
{
    for (auto* button : { &chanButtonA, &chanButtonB })
    {
        button->setClickingTogglesState (true);
        makeInvisible (*button);
        // JUCE 7 still draws a faint highlight over a transparent text button under the
        // mouse; fully transparent, the buttons are the invisible click areas they should be.
        button->setAlpha (0.0f);
        // passesThroughChannelButton decides which points of a channel button's rectangle let
        // clicks through to what lies beneath.
        button->passThroughTest = [this, button] (juce::Point<int> p) { return passesThroughChannelButton (*button, p); };
        button->setRadioGroupId (channelRadioGroup);
    }

    // Channel A starts selected; no notification is sent, so no click callback runs during
    // construction.
    chanButtonA.setToggleState (true, juce::dontSendNotification);

    chanButtonA.onClick = [this] { selectChannel (0); };
    // While linked, B's click and double-click neither select B nor reset it.
    chanButtonB.onClick = [this]
    {
        if (! linked)
            selectChannel (1);
    };

    chanButtonA.onDoubleClick = [this] { resetChannelDefaults (0); };
    chanButtonB.onDoubleClick = [this]
    {
        if (! linked)
            resetChannelDefaults (1);
    };

    chanButtonA.setTooltip ("Channel A. Double-click to reset A's filter to defaults.");
    chanButtonB.setTooltip ("Channel B. Double-click to reset B's filter to defaults.");
}

void OutFilterRow::buildLinkButton()
{
    linkButton.setClickingTogglesState (true);
    linkButton.setToggleState (linked, juce::dontSendNotification);
    applyLinkButtonStyle (linkButton);
    linkButton.setTooltip (linkTooltip);
    // The toggle drives setLinked: linking copies A onto B, and unlinking writes back B's saved
    // knobs.
    linkButton.onClick = [this] { setLinked (linkButton.getToggleState()); };
    // The state at the first press is kept so that a double click can be undone in one step back
    // to before both of its clicks.
    linkButton.keepStateAtFirstPress (tree);
    linkButton.onDoubleClick = [this]
    {
        // The clicks linked and unlinked, leaving channel B with A's route, delta and mode.
        UndoableEdit edit (tree);
        edit.since (linkButton.getStateAtFirstPress());
        // Both channels return to defaults for their knobs and mode only; route and delta keep
        // their values.
        addChannelDefaults (edit, 0);
        addChannelDefaults (edit, 1);
        edit.apply();
    };
}

void OutFilterRow::buildRouteButtons()
{
    setIcons (routeButtonA, PulsotropeResources::oa_svg, PulsotropeResources::oa_svgSize,
              PulsotropeResources::fa_svg, PulsotropeResources::fa_svgSize);
    setIcons (routeButtonB, PulsotropeResources::ob_svg, PulsotropeResources::ob_svgSize,
              PulsotropeResources::fb_svg, PulsotropeResources::fb_svgSize);

    for (auto* button : { &routeButtonA, &routeButtonB })
    {
        button->setClickingTogglesState (true);
        button->setTooltip (routeTooltip);
    }

    // Channel A's switches go through writeSwitchOfA, so B follows while linked; B's own buttons
    // write B alone.
    routeButtonA.onClick = [this] { writeSwitchOfA (routeIndex, routeButtonA.getToggleState() ? 1.0f : 0.0f); };

    routeButtonB.onClick = [this] { writePlain (routeIndex + 1, routeButtonB.getToggleState() ? 1.0f : 0.0f); };
}

void OutFilterRow::buildDeltaButtons()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& button = channel == 0 ? deltaButtonA : deltaButtonB;
        const auto& look = deltaLooks[channel][0];
        button.setComponentID ("unifont");
        setButtonColours (button, juce::Colour (look.background), juce::Colour (look.background),
                          juce::Colour (look.text), juce::Colour (look.text));
    }

    deltaButtonA.setTooltip (utf8 ("Click to cycle \xe2\x80\x94 delta monitor / polarity flip. Double-click to reset normal."));
    deltaButtonB.setTooltip (utf8 ("Ch B: click to cycle \xe2\x80\x94 delta monitor / polarity flip. Double-click to reset."));

    // 0 goes to 1, then 1 and 2 alternate.
    const auto nextDelta = [this] (int channel) { return (int) raw (deltaIndex + channel) == 1 ? 2.0f : 1.0f; };

    // The clicks of a double click cycle the state first.
    for (auto* button : { &deltaButtonA, &deltaButtonB })
        button->keepStateAtFirstPress (tree);

    // nextDelta reads the stored value at the time of the click: 1 gives 2, and every other value,
    // 0, 2 or 3 alike, gives 1.
    deltaButtonA.onClick = [this, nextDelta] { writeSwitchOfA (deltaIndex, nextDelta (0)); };
    deltaButtonA.onDoubleClick = [this]
    {
        UndoableEdit edit (tree);
        edit.since (deltaButtonA.getStateAtFirstPress());
        // A goes to 0 and, while linked, B as well, in one undoable step measured from the state
        // before the first click.
        edit.setPlain (parameterAt (deltaIndex), 0.0f);

        if (linked)
            edit.setPlain (parameterAt (deltaIndex + 1), 0.0f);

        edit.apply();
    };

    deltaButtonB.onClick = [this, nextDelta] { writePlain (deltaIndex + 1, nextDelta (1)); };
    deltaButtonB.onDoubleClick = [this]
    {
        // Resets B alone, again from the state before the first click of the double click.
        UndoableEdit (tree).since (deltaButtonB.getStateAtFirstPress()).setPlain (parameterAt (deltaIndex + 1), 0.0f).apply();
    };
}

void OutFilterRow::buildModeButtons()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& button = channel == 0 ? modeButtonA : modeButtonB;
        const auto& look = modeLooks[channel];
        button.setClickingTogglesState (true);
        button.setTooltip (modeTooltip);
        setButtonColours (button, juce::Colour (look.button), juce::Colour (look.buttonOn),
                          juce::Colour (look.textOff), juce::Colour (look.textOn));
    }

    // A toggled mode button writes 1 for tilt mode and 0 for pass mode; the button's text follows
    // later, from syncEqModeXButtonFromParam.
    modeButtonA.onClick = [this] { writeSwitchOfA (eqModeIndex, modeButtonA.getToggleState() ? 1.0f : 0.0f); };

    modeButtonB.onClick = [this] { writePlain (eqModeIndex + 1, modeButtonB.getToggleState() ? 1.0f : 0.0f); };
}

void OutFilterRow::addChildrenInOrder()
{
    for (auto& proxy : proxies)
        addAndMakeVisible (proxy);

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &chanButtonA, &chanButtonB, &linkButton, &routeButtonA, &routeButtonB,
             &deltaButtonA, &deltaButtonB, &modeButtonA, &modeButtonB })
        addAndMakeVisible (child);
}

//==============================================================================
float OutFilterRow::raw (int index) const
{
    // Defaults come from a default-constructed OutFilterSettings, built on first use.
    static const OutFilterSettings defaults;
    const auto* value = rawValues[(size_t) index];

    if (value != nullptr)
        return value->load (std::memory_order_relaxed);

    // A parameter the tree lacks reads as its usual default.
    const float knobDefaults[numKnobs] { defaults.highPass, defaults.highPassQ, defaults.bellFrequency,
                                         defaults.bellGain, defaults.bellQ, defaults.lowPass, defaults.lowPassQ,
                                         defaults.bassTiltFrequency, defaults.bassTiltGain,
                                         defaults.trebleTiltFrequency, defaults.trebleTiltGain };
    // Knobs are stored in A/B pairs, so index / 2 names the knob: for example, index 5, channel
    // B's bell frequency, gives knobDefaults[2]. Route, delta and mode, stored from routeIndex on,
    // read as 0.
    return index < routeIndex ? knobDefaults[index / 2] : 0.0f;
}

float OutFilterRow::normalised (int index) const
{
    const auto* parameter = parameterAt (index);
    // A missing parameter reads as 0.
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void OutFilterRow::writeNormalised (int index, float value)
{
    // The write is skipped when the value already matches, so an unchanged value sends the host no
    // notification.
    if (auto* parameter = parameterAt (index))
        if (parameter->getValue() != value)
            parameter->setValueNotifyingHost (value);
}

void OutFilterRow::writePlain (int index, float value)
{
    // Converts from the parameter's plain range to 0–1 before writing; a missing parameter is
    // ignored.
    if (auto* parameter = parameterAt (index))
        writeNormalised (index, parameter->convertTo0to1 (value));
}

void OutFilterRow::writeSwitchOfA (int index, float value)
{
    writePlain (index, value);

    if (linked)
        writePlain (index + 1, value);
}

void OutFilterRow::copyNormalised (int fromIndex, int toIndex)
{
    // A missing source leaves the target as it is instead of writing 0 into it.
    if (parameterAt (fromIndex) != nullptr)
        writeNormalised (toIndex, normalised (fromIndex));
}

OutFilterSettings OutFilterRow::readSettings (int channel) const
{
    // Reads the atomic raw values, so the result may include changes that the proxies have not
    // received yet.
    OutFilterSettings s;
    s.highPass = raw (knobIndex (HP, channel));
    s.highPassQ = raw (knobIndex (HpQ, channel));
    s.bellFrequency = raw (knobIndex (F, channel));
    s.bellGain = raw (knobIndex (G, channel));
    s.bellQ = raw (knobIndex (Q, channel));
    s.lowPass = raw (knobIndex (LP, channel));
    s.lowPassQ = raw (knobIndex (LpQ, channel));
    s.bassTiltFrequency = raw (knobIndex (BassTiltF, channel));
    s.bassTiltGain = raw (knobIndex (BassTiltG, channel));
    s.trebleTiltFrequency = raw (knobIndex (TrebTiltF, channel));
    s.trebleTiltGain = raw (knobIndex (TrebTiltG, channel));
    // The mode is a switch stored as a float; anything above 0.5 counts as tilt mode.
    s.tiltMode = raw (eqModeIndex + channel) > 0.5f;
    return s;
}

//==============================================================================
bool OutFilterRow::channelsAgree() const
{
    // Compares each A/B pair by normalised value. A pair with either side missing counts as
    // agreeing, so a tree with none of these parameters agrees.
    for (int pair = 0; pair < numParameters / 2; ++pair)
    {
        const auto* a = parameterAt (2 * pair);
        const auto* b = parameterAt (2 * pair + 1);

        if (a != nullptr && b != nullptr && a->getValue() != b->getValue())
            return false;
    }

    return true;
}

void OutFilterRow::setLinked (bool on)
{
    // Linking again only resyncs the toggle. Running the copy a second time would save A's copied
    // values over B's saved knobs.
    if (on == linked)
    {
        linkButton.setToggleState (on, juce::dontSendNotification);
        return;
    }

    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);

    if (on)
    {
        // B's knobs are saved before A's are copied over them, and unlinking writes them back.
        // Route, delta and mode are copied but not saved, so after unlinking B keeps A's switches.
        for (int k = 0; k < numKnobs; ++k)
        {
            if (parameterAt (knobIndex (k, 1)) != nullptr)
                savedB[(size_t) k] = normalised (knobIndex (k, 1));

            copyNormalised (knobIndex (k, 0), knobIndex (k, 1));
        }

        for (const auto index : { routeIndex, deltaIndex, eqModeIndex })
            copyNormalised (index, index + 1);

        // B cannot stay the shown channel while linked, since its controls are hidden.
        if (activeChannel == 1)
            selectChannel (0);
    }
    else
    {
        // Only the eleven knobs are restored, from what linking or showLinked last saved.
        for (int k = 0; k < numKnobs; ++k)
            writeNormalised (knobIndex (k, 1), savedB[(size_t) k]);
    }

    applyLinkVisibility();

    if (onLinkChanged)
        onLinkChanged (on);

    // Layout and the whole plot are redone because the link changes which controls and labels
    // show.
    resized();
    repaintWhole();
}

void OutFilterRow::showLinked (bool on)
{
    // Shows a link state without writing any parameter. Unlike setLinked, nothing is copied onto
    // B; only B's current knobs are saved for a later unlink.
    linked = on;
    linkButton.setToggleState (on, juce::dontSendNotification);

    for (int k = 0; k < numKnobs; ++k)
        if (parameterAt (knobIndex (k, 1)) != nullptr)
            savedB[(size_t) k] = normalised (knobIndex (k, 1));

    if (on && activeChannel == 1)
        selectChannel (0);

    applyLinkVisibility();

    if (onLinkChanged)
        onLinkChanged (on);

    resized();
    repaintWhole();
}

void OutFilterRow::applyLinkVisibility()
{
    // While linked, only channel A's controls remain; B's channel button is also disabled, so it
    // cannot take clicks.
    chanButtonB.setEnabled (! linked);
    chanButtonA.setVisible (! linked);
    chanButtonB.setVisible (! linked);

    routeButtonB.setVisible (! linked);
    deltaButtonB.setVisible (! linked);
    modeButtonB.setVisible (! linked);
}

void OutFilterRow::selectChannel (int channel)
{
    // The toggles are set without notification, so selecting a channel does not run the buttons'
    // onClick again.
    activeChannel = channel;
    chanButtonA.setToggleState (channel == 0, juce::dontSendNotification);
    chanButtonB.setToggleState (channel == 1, juce::dontSendNotification);
    // Rebinding moves the proxies onto the new channel's parameters. The switches are resynced and
    // the whole plot repainted because the shown channel changed.
    rebindAttachments();
    syncRouteButtonsFromParam();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();
    repaintWhole();
}

OutFilterPlot::Scene OutFilterRow::currentScene() const
{
    OutFilterPlot::Scene scene;
    scene.shown = readSettings (activeChannel);

    // The shown channel's controls as its proxies were last told them, not as the audio
    // thread may have moved them since: the poll that tells them repaints what they move.
    float* const knobs[numKnobs] { &scene.shown.highPass, &scene.shown.highPassQ, &scene.shown.bellFrequency,
                                   &scene.shown.bellGain, &scene.shown.bellQ, &scene.shown.lowPass,
                                   &scene.shown.lowPassQ, &scene.shown.bassTiltFrequency, &scene.shown.bassTiltGain,
                                   &scene.shown.trebleTiltFrequency, &scene.shown.trebleTiltGain };

    // Only knobs with an attachment take the proxy's value; a missing parameter keeps
    // readSettings' default.
    for (int k = 0; k < numKnobs; ++k)
        if (attachments[(size_t) k] != nullptr)
            *knobs[k] = (float) proxies[(size_t) k].getValue();

    scene.other = readSettings (1 - activeChannel);
    scene.shownChannel = activeChannel;
    scene.linked = linked;
    scene.bassPivotMarker = yinMarker;
    scene.treblePivotMarker = yangMarker;
    return scene;
}

void OutFilterRow::followPlot()
{
    const auto scene = currentScene();
    // shownScene is updated before the visibility check, so a hidden row still has a current scene
    // for its next paint.
    const auto before = std::exchange (shownScene, scene);

    // Hidden (SANE mode), the row works nothing out: showing it paints it whole.
    for (const auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return;

    // Only the areas changedArea reports are repainted; it also computes the new curves that the
    // plot's paint then uses.
    for (const auto& area : plot.changedArea (geometry(), before, scene))
        repaint (area);
}

void OutFilterRow::repaintWhole()
{
    // Storing the scene here keeps the next followPlot's "before" matched to what was just asked
    // to be painted.
    shownScene = currentScene();
    repaint();
}

//==============================================================================
void OutFilterRow::copyChannelParams (int from, int to)
{
    // Knobs whose target is missing are skipped; for the switches, copyNormalised checks only that
    // the source exists.
    for (int k = 0; k < numKnobs; ++k)
        if (parameterAt (knobIndex (k, to)) != nullptr)
            copyNormalised (knobIndex (k, from), knobIndex (k, to));

    for (const auto index : { routeIndex, deltaIndex, eqModeIndex })
        copyNormalised (index + from, index + to);
}

void OutFilterRow::addChannelDefaults (UndoableEdit& edit, int channel) const
{
    // Only the knobs and the mode are set, so a channel reset leaves its route and delta as they
    // are.
    for (int k = 0; k < numKnobs; ++k)
        edit.setToDefault (parameterAt (knobIndex (k, channel)));

    edit.setToDefault (parameterAt (eqModeIndex + channel));
}

void OutFilterRow::resetChannelDefaults (int channel)
{
    UndoableEdit edit (tree);
    addChannelDefaults (edit, channel);
    edit.apply();
}

void OutFilterRow::resetSingleParam (Knob knob, int channel)
{
    // Resets one knob of one channel as a single undoable step.
    UndoableEdit (tree).setToDefault (parameterAt (knobIndex (knob, channel))).apply();
}

//==============================================================================
void OutFilterRow::rebindAttachments()
{
    // rebinding stays true until this scope ends, so values that a new attachment pushes into its
    // proxy are not mirrored to B as edits.
    const juce::ScopedValueSetter<bool> rebindingNow (rebinding, true);

    for (int k = 0; k < numKnobs; ++k)
    {
        auto& attachment = attachments[(size_t) k];
        // The old attachment is released before the new one is made, so a proxy is never bound to
        // two parameters at once.
        attachment.reset();

        const auto index = knobIndex (k, activeChannel);

        if (parameterAt (index) != nullptr)
            attachment = std::make_unique<SafeSliderAttachment> (tree, paramIds[index], proxies[(size_t) k]);
    }
}

bool OutFilterRow::isDeliveringStateReplacement (int knob) const
{
    // True while the processor replaces its state, or when the knob's attachment reports that its
    // current value came with a state replacement.
    if (const auto* processor = dynamic_cast<const PulsotropeProcessor*> (&tree.processor))
        if (processor->isReplacingState())
            return true;

    const auto& attachment = attachments[(size_t) knob];
    return attachment != nullptr && attachment->getAttachment().isDeliveringStateReplacement();
}

void OutFilterRow::mirrorProxy (int knob)
{
    // A value that arrived with a replacement of the whole state is no edit: the
    // replacement brings B's own value, which must stay as stored.
    if (linked && activeChannel == 0 && ! rebinding && ! isDeliveringStateReplacement (knob))
        writePlain (knobIndex (knob, 1), (float) proxies[(size_t) knob].getValue());

    // The plot follows every proxy change, whether or not it was mirrored to B.
    followPlot();
}

void OutFilterRow::followParameters (bool stateReplaced)
{
    // The switches are read again on every change, since the watcher does not say which parameter
    // moved.
    syncRouteButtonsFromParam();
    syncDeltaButtonsFromParam();
    syncEqModeXButtonFromParam();

    // The link is the editor's own: after a replacement it shows what the state holds.
    if (stateReplaced)
        showLinked (channelsAgree());
    else
        followPlot();
}

void OutFilterRow::syncRouteButtonsFromParam()
{
    routeButtonA.setToggleState (raw (routeIndex) > 0.5f, juce::dontSendNotification);
    routeButtonB.setToggleState (raw (routeIndex + 1) > 0.5f, juce::dontSendNotification);
}

void OutFilterRow::syncDeltaButtonsFromParam()
{
    static const juce::String texts[3] { utf8 ("\xce\x94"), utf8 ("\xce\x94"), utf8 ("\xc3\x98") };

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& button = channel == 0 ? deltaButtonA : deltaButtonB;
        // The stored value, truncated to an int, picks the text and the look. Values above 2 use
        // the entry for 2 and values below 0 the entry for 0, and any value above 0 turns the
        // toggle on.
        const auto n = (int) raw (deltaIndex + channel);
        const auto look = deltaLooks[channel][juce::jlimit (0, 2, n)];

        // Each of these repaints the button when it changes it.
        button.setToggleState (n > 0, juce::dontSendNotification);
        button.setButtonText (texts[juce::jlimit (0, 2, n)]);
        setButtonColours (button, juce::Colour (look.background), juce::Colour (look.background),
                          juce::Colour (look.text), juce::Colour (look.text));
    }
}

void OutFilterRow::syncEqModeXButtonFromParam()
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto& button = channel == 0 ? modeButtonA : modeButtonB;
        const auto on = raw (eqModeIndex + channel) > 0.5f;
        button.setToggleState (on, juce::dontSendNotification);
        button.setButtonText (on ? "X" : "P");
    }

    // Every sync of the mode buttons also updates the plot, including the syncs done by
    // selectChannel and by the constructor.
    followPlot(); // the mode changes what the plot shows
}

//==============================================================================
void OutFilterRow::resized()
{
    const RowGrid grid (*this);
    const auto s = grid.scale;
    const auto height = getHeight();
    // ph is the plot's height below OutFilterGeometry::top.
    const auto ph = height - OutFilterGeometry::top;

    linkButton.setBounds (grid.linkButtonCentreX() - RowGrid::linkButtonSize / 2, (height - 14) / 2,
                          RowGrid::linkButtonSize, RowGrid::linkButtonSize);

    // The channel buttons' x scales with the row's width against the design width: at twice the
    // design width it is 135·2 + 10 = 280.
    const auto channelX = (int) ((float) getWidth() / RowGrid::designWidth * 135.0f) + 10;
    const auto channelWidth = (int) (60.0f * s);
    // A covers the upper half of the plot and B the lower. For example, ph = 120 puts A at y 16
    // and B at y 80, each 52 high.
    chanButtonA.setBounds (channelX, 16, channelWidth, ph / 2 - 8);
    chanButtonB.setBounds (channelX, ph / 2 + 20, channelWidth, ph / 2 - 8);

    // Each channel's three switches are squares a third of the plot's height, stacked from y 14:
    // delta, then route, then mode. A's column sits one square to the left of B's.
    const auto b = ph / 3;
    const auto gx = grid.controlX - (int) (4.0f * s) - b;

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto x = channel == 0 ? gx - b : gx;
        (channel == 0 ? deltaButtonA : deltaButtonB).setBounds (x, 14, b, b);
        (channel == 0 ? routeButtonA : routeButtonB).setBounds (x, b + 14, b, b);
        (channel == 0 ? modeButtonA : modeButtonB).setBounds (x, 2 * b + 14, b, b);
    }

    // Every proxy shares the control area; they take no clicks, so the overlap does not matter.
    for (auto& proxy : proxies)
        proxy.setBounds (grid.controlX, OutFilterGeometry::top, grid.controlWidth, ph);
}

void OutFilterRow::paint (juce::Graphics& g)
{
    // A change made on this thread (the user's, a link's copy) is followed before the plot
    // is drawn, although its delivery is still posted. One from another thread waits for
    // the next poll, which repaints what it moved.
    if (watcher != nullptr && watcher->hasPostedDelivery())
        watcher->deliverPending();

    // Paints shownScene, the scene that the last followPlot or repaintWhole stored, which
    // deliverPending may just have replaced.
    plot.paint (g, geometry(), shownScene);
}

void OutFilterRow::paintOverChildren (juce::Graphics& g)
{
    g.setColour (routeOutlineColour);

    for (const auto* button : { &routeButtonA, &routeButtonB })
    {
        if (! button->isVisible())
            continue;

        // The outline is inset by half a pixel so the 1-pixel stroke falls on whole pixels, and
        // jmax keeps its size from going negative for a button narrower than 1 pixel.
        const auto r = button->getBounds().toFloat();
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                juce::jmax (0.0f, r.getHeight() - 1.0f), 4.0f, 1.0f);
    }
}

//==============================================================================
std::unique_ptr<OutFilterRow> makeOutFilterRow (const juce::String& label, juce::AudioProcessorValueTreeState& tree)
{
    using P = PulsotropeProcessor;
    // The IDs go in the constructor's argument order, not the storage order: here route and delta
    // come before the tilt knobs.
    return std::make_unique<OutFilterRow> (
        label, tree, P::PID_OUT_FILT_HP_A, P::PID_OUT_FILT_HP_B, P::PID_OUT_FILT_HP_Q_A, P::PID_OUT_FILT_HP_Q_B,
        P::PID_OUT_FILT_MID_FREQ_A, P::PID_OUT_FILT_MID_FREQ_B, P::PID_OUT_FILT_MID_GAIN_A, P::PID_OUT_FILT_MID_GAIN_B,
        P::PID_OUT_FILT_MID_Q_A, P::PID_OUT_FILT_MID_Q_B, P::PID_OUT_FILT_LP_A, P::PID_OUT_FILT_LP_B,
        P::PID_OUT_FILT_LP_Q_A, P::PID_OUT_FILT_LP_Q_B, P::PID_OUT_FILT_ROUTE_A, P::PID_OUT_FILT_ROUTE_B,
        P::PID_OUT_FILT_DELTA_A, P::PID_OUT_FILT_DELTA_B, P::PID_OUT_FILT_BASS_TILT_FREQ_A,
        P::PID_OUT_FILT_BASS_TILT_FREQ_B, P::PID_OUT_FILT_BASS_TILT_GAIN_A, P::PID_OUT_FILT_BASS_TILT_GAIN_B,
        P::PID_OUT_FILT_TREB_TILT_FREQ_A, P::PID_OUT_FILT_TREB_TILT_FREQ_B, P::PID_OUT_FILT_TREB_TILT_GAIN_A,
        P::PID_OUT_FILT_TREB_TILT_GAIN_B, P::PID_OUT_FILT_EQ_MODE_X_A, P::PID_OUT_FILT_EQ_MODE_X_B);
}
