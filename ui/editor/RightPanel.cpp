/*
 * Shows and edits the echo side of the plug-in. The constructor builds each row on the processor's
 * parameter tree, shows the current state, applies the links, and then starts a ParameterWatcher
 * over the followed and shown IDs. The watcher's callback, parametersChanged, sends edits to
 * followEdits and state replacements to reapplyAfterReplacement. followEdits compares each
 * followed raw value with the value it last saw, and reapplyAfterReplacement polls on a timer
 * while the processor is still replacing state. The gain links are stored in parameters, and the
 * applying flags keep a link that is only being shown from being written back. The feedback, fade,
 * slew/throw and EQ links are worked out from whether the two channels agree. All writes go
 * through write(), which notifies the host outside any gesture and skips values that have not
 * changed.
 */
#include "ui/editor/RightPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/DesignScale.h"
#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/UndoableEdit.h"
#include "ui/controls/RowGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using P = PulsotropeProcessor;

// Every position in resized and paint is given in units of a 626 x 802 design and scaled
// separately across and down. For example, a panel 313 wide has sx = 0.5, so x (135) gives 67.
constexpr float designWidth = 626.0f, designHeight = 802.0f;
// Passed to getAveriaFont unscaled; FittedText::inBox is handed the scaled box the caption must
// fit.
constexpr float textFontHeight = 17.4f;
// Pixels, not design units: the link buttons keep this size at every scale and are centred on
// design x 604.
constexpr int linkButtonSize = 28;
// The largest gap in pixels that resized puts between the "Dry" and "Wet" bars.
constexpr int dryWetGap = 3;
// The dry row's alpha while send mode is on; it is also disabled then.
constexpr float dimmedAlpha = 0.4f;
// How often reapplyAfterReplacement checks again while the processor reports that a state
// replacement is still under way.
constexpr int reapplyRetryMs = 33;

// The panel's rounded fill, drawn over the backdrop in paint.
const juce::Colour backgroundColour { 0xff121b20 };
const juce::Colour captionColour { 0xffc8d8d0 };
// The two FAFO section dividers, drawn 2 pixels high in paint.
const juce::Colour dividerColour { 0x60000000 };
// The two vertical guide lines around the slew and throw section.
const juce::Colour guideColour = juce::Colour (0xffd4a84a).withAlpha (0.25f);
const juce::Colour modeButtonColour { 0xff3e3418 };
const juce::Colour modeButtonOnColour { 0xffd4a84a };
const juce::Colour modeButtonTextOffColour { 0xffd4a84a };
const juce::Colour modeButtonTextOnColour { 0xff0c1318 };
const juce::Colour panTrackColour { 0xff3e3418 };

const char* const xFeedbackTooltip = "send Chan A signal to Chan B and vice versa.";
const char* const linkTooltip = "on: link channels. off: restore previous. double click reset just these to their default";
const char* const slewTimeTooltip = "A=absolute time, 0-4000ms, R=Relative to delay time, 1/128 to 4/1. R is default.";
const char* const fadeTimeTooltip = "A=absolute time 0-4000ms, R=relative to delay time 1/64-5/2. R is default.";
const char* const msModeTooltip = "A/B = stereo-ish\nM/S = Mid/Side needs 2 different fractions";
const char* const sendTooltip = "Use as Send Effect (100% wet).";

/** The grid's parameters by row (channel) and column (Inertia, Momentum, Before, After). */
const char* const gridIds[SlewThrowGrid::numRows][SlewThrowGrid::numColumns] = {
    { P::PID_SLEW_ON_A, P::PID_THROW_ON_A, P::PID_SLEW_BEFORE_A, P::PID_SLEW_AFTER_A },
    { P::PID_SLEW_ON_B, P::PID_THROW_ON_B, P::PID_SLEW_BEFORE_B, P::PID_SLEW_AFTER_B },
};

// Per-channel ID tables, indexed by channel: 0 is A and 1 is B.
const char* const slewRelativeIds[] = { P::PID_SLEW_RELATIVE_A, P::PID_SLEW_RELATIVE_B };
const char* const fadeRelativeIds[] = { P::PID_FADE_RELATIVE_A, P::PID_FADE_RELATIVE_B };
const char* const slewFractionIds[] = { P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B };
const char* const throwFractionIds[] = { P::PID_THROW_FRACTION_A, P::PID_THROW_FRACTION_B };
const char* const fadeFractionIds[] = { P::PID_FADE_FRACTION_A, P::PID_FADE_FRACTION_B };
const char* const swellFractionIds[] = { P::PID_SWELL_FRACTION_A, P::PID_SWELL_FRACTION_B };

/** The dry and wet gains in the order of the processor's send-mode memory. */
const char* const sendGainIds[] = { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B };
// A plain value, not a normalised one. rememberGains stores it when a gain parameter is missing,
// and it is later converted with convertTo0to1 like any saved gain.
constexpr float missingGain = 0.7079f;

/** The IDs whose edits the panel acts on, in the order it handles them. */
const char* const followedIds[] = {
    P::PID_SLEW_ON_A, P::PID_THROW_ON_A, P::PID_SLEW_BEFORE_A, P::PID_SLEW_AFTER_A,
    P::PID_SLEW_ON_B, P::PID_THROW_ON_B, P::PID_SLEW_BEFORE_B, P::PID_SLEW_AFTER_B,
    P::PID_SLEW_MS_A, P::PID_SLEW_MS_B, P::PID_THROW_MS_A, P::PID_THROW_MS_B,
    P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B, P::PID_THROW_FRACTION_A, P::PID_THROW_FRACTION_B,
    P::PID_SLEW_RELATIVE_A, P::PID_SLEW_RELATIVE_B, P::PID_FADE_RELATIVE_A, P::PID_FADE_RELATIVE_B,
    P::PID_IN_GAIN_LINK, P::PID_DRY_GAIN_LINK, P::PID_WET_GAIN_LINK, P::PID_SEND_MODE, P::PID_MS_MODE,
};

/** Besides those, every parameter the panel's rows and links show: a replacement of the
    whole state that changes any of them makes the panel re-apply its links. */
const char* const shownIds[] = {
    P::PID_IN_GAIN_A, P::PID_IN_GAIN_B, P::PID_FEEDBACK_A, P::PID_FEEDBACK_B, P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B,
    P::PID_WET_GAIN_A, P::PID_WET_GAIN_B, P::PID_XFEEDBACK_A, P::PID_XFEEDBACK_B, P::PID_FADE_MS_A, P::PID_FADE_MS_B,
    P::PID_SWELL_MS_A, P::PID_SWELL_MS_B, P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B, P::PID_SWELL_CURVE_A,
    P::PID_SWELL_CURVE_B, P::PID_FADE_FRACTION_A, P::PID_FADE_FRACTION_B, P::PID_SWELL_FRACTION_A,
    P::PID_SWELL_FRACTION_B, P::PID_PAN_A, P::PID_PAN_B,
};

// Rounds to a whole percent, for example 0.456 gives "46%".
juce::String percentText (double value)
{
    // lround rounds halves away from zero, so 0.005 shows as "1%".
    return juce::String (std::lround (value * 100.0)) + "%";
}

// Keeps one decimal place, for example 12.34 gives "12.3 ms".
juce::String millisecondsText (double value)
{
    return juce::String (value, 1) + " ms";
}

/** Hands the control the release of the press in progress. */
void release (juce::Component& control)
{
    // The synthetic event is at the control's origin, with no modifiers and a click count of 1;
    // its time and mouse-down time are both now.
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position;
    control.mouseUp ({ juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                       juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                       juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                       juce::MouseInputSource::defaultTiltY, &control, &control, now, position, now, 1, false });
}

/** Ends a press in progress on a slider or curve circle as its release would: the
    attachment closes its gesture and the control forgets the drag, so that a control
    hidden, disabled or switched to another mode mid-drag leaves no gesture open. The
    real release later finds nothing left to end. */
void endDrag (juce::Component& control, bool dragging)
{
    // Either the control's own drag flag or a mouse button still held on it counts as a press in
    // progress; with neither, nothing is sent.
    if (dragging || control.isMouseButtonDown())
        release (control);
}

// Any channel other than 0 gives slider B.
PulsotSlider& sliderOf (StereoSliderRow& row, int channel)
{
    return channel == 0 ? row.sliderA : row.sliderB;
}

// Covers both sliders, and the curve circles only where the row has them; rows without
// addCurveCircleOverlay hold null circles.
void endDragsIn (StereoSliderRow& row)
{
    for (auto* slider : { &row.sliderA, &row.sliderB })
        endDrag (*slider, slider->dragging);

    for (auto* circle : { row.curveA.get(), row.curveB.get() })
        if (circle != nullptr)
            endDrag (*circle, circle->dragging);
}

/** Links or unlinks a row shown without an edit; a drag on B's controls ends before they hide. */
void showRowLinked (StereoSliderRow& row, bool on)
{
    // Only linking hides B's controls, so unlinking has no drag to end.
    if (on)
        endDragsIn (row);

    // showLinked changes the display only. setRowLinked below uses setLinked, the path of a real
    // link change.
    row.showLinked (on);
}

// Same drag rule as showRowLinked. A caller that must not store the result in a link parameter
// sets that row's applying flag around the call, as followEdit does.
void setRowLinked (StereoSliderRow& row, bool on)
{
    // Ends drags only when linking, for the same reason as in showRowLinked.
    if (on)
        endDragsIn (row);

    row.setLinked (on);
}

// A missing parameter on either side counts as agreement, so an absent ID never makes the channels
// differ. Present ones are compared exactly on their normalised values.
bool sameValue (const juce::RangedAudioParameter* a, const juce::RangedAudioParameter* b)
{
    return a == nullptr || b == nullptr || a->getValue() == b->getValue();
}
} // namespace

//==============================================================================
RightPanel::RightPanel (PulsotropeProcessor& p)
    : inRow ("In", p.apvts, P::PID_IN_GAIN_A, P::PID_IN_GAIN_B, true),
      feedbackRow ("Feedback", p.apvts, P::PID_FEEDBACK_A, P::PID_FEEDBACK_B, true),
      dryRow ("Dry", p.apvts, P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B, true),
      wetRow ("Wet", p.apvts, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B, true),
      xFeedbackRow ("xFeedback", p.apvts, P::PID_XFEEDBACK_A, P::PID_XFEEDBACK_B, true),
      decayRow ("Decay", p.apvts, P::PID_FADE_MS_A, P::PID_FADE_MS_B, false),
      atkRow ("Atk", p.apvts, P::PID_SWELL_MS_A, P::PID_SWELL_MS_B, false),
      inertiaRow ("Inertia", p.apvts, P::PID_SLEW_MS_A, P::PID_SLEW_MS_B, false),
      momentumRow ("Momentum", p.apvts, P::PID_THROW_MS_A, P::PID_THROW_MS_B, false),
      outEqRow ("Out EQ", p.apvts, P::PID_OUT_FILT_HP_A, P::PID_OUT_FILT_HP_B, P::PID_OUT_FILT_HP_Q_A,
                P::PID_OUT_FILT_HP_Q_B, P::PID_OUT_FILT_MID_FREQ_A, P::PID_OUT_FILT_MID_FREQ_B,
                P::PID_OUT_FILT_MID_GAIN_A, P::PID_OUT_FILT_MID_GAIN_B, P::PID_OUT_FILT_MID_Q_A,
                P::PID_OUT_FILT_MID_Q_B, P::PID_OUT_FILT_LP_A, P::PID_OUT_FILT_LP_B, P::PID_OUT_FILT_LP_Q_A,
                P::PID_OUT_FILT_LP_Q_B, P::PID_OUT_FILT_ROUTE_A, P::PID_OUT_FILT_ROUTE_B, P::PID_OUT_FILT_DELTA_A,
                P::PID_OUT_FILT_DELTA_B, P::PID_OUT_FILT_BASS_TILT_FREQ_A, P::PID_OUT_FILT_BASS_TILT_FREQ_B,
                P::PID_OUT_FILT_BASS_TILT_GAIN_A, P::PID_OUT_FILT_BASS_TILT_GAIN_B,
                P::PID_OUT_FILT_TREB_TILT_FREQ_A, P::PID_OUT_FILT_TREB_TILT_FREQ_B,
                P::PID_OUT_FILT_TREB_TILT_GAIN_A, P::PID_OUT_FILT_TREB_TILT_GAIN_B,
                P::PID_OUT_FILT_EQ_MODE_X_A, P::PID_OUT_FILT_EQ_MODE_X_B),
      panRow ("Pan", p.apvts, P::PID_PAN_A, P::PID_PAN_B, false),
      processor (p)
{
    // The tree the rows, the curve overlays and the watcher are built on.
    auto& tree = processor.apvts;

    // The gain rows with their level bars, and the feedback rows.
    buildGainRow (inRow, processor.meterInA, processor.meterInB);
    // Only the feedback row is given applyFafoColors (false); every other styled row here gets
    // true.
    addAndMakeVisible (feedbackRow);
    feedbackRow.applyFafoColors (false);
    buildGainRow (dryRow, processor.meterDryA, processor.meterDryB);
    buildGainRow (wetRow, processor.meterWetA, processor.meterWetB);

    addAndMakeVisible (xFeedbackRow);
    xFeedbackRow.applyFafoColors (true);

    for (auto* slider : { &xFeedbackRow.sliderA, &xFeedbackRow.sliderB })
        slider->setTooltip (xFeedbackTooltip);

    // The text is read from the slider's current value each time it is asked for, so the lambda
    // keeps only the slider pointer.
    for (auto* slider : { &feedbackRow.sliderA, &feedbackRow.sliderB, &xFeedbackRow.sliderA, &xFeedbackRow.sliderB })
        slider->valueTextFunction = [slider] { return percentText (slider->getValue()); };

    // Fade ("Decay") and swell ("Atk") with their curve circles, and the fade link.
    addAndMakeVisible (decayRow);
    // The decay and attack rows each get a pair of curve circles bound to their curve parameters.
    decayRow.applyFafoColors (true);
    decayRow.addCurveCircleOverlay (tree, P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B, 0, 1);
    addAndMakeVisible (atkRow);
    atkRow.applyFafoColors (true);
    atkRow.addCurveCircleOverlay (tree, P::PID_SWELL_CURVE_A, P::PID_SWELL_CURVE_B, 1, 0);

    for (auto* slider : { &decayRow.sliderA, &decayRow.sliderB, &atkRow.sliderA, &atkRow.sliderB })
        slider->valueTextFunction = [slider] { return millisecondsText (slider->getValue()); };

    // Starts toggled on; applyLinks at the end of the constructor sets the state that is actually
    // shown.
    fadeLinkButton.setClickingTogglesState (true);
    fadeLinkButton.setToggleState (true, juce::dontSendNotification);
    applyLinkButtonStyle (fadeLinkButton);
    fadeLinkButton.setTooltip (linkTooltip);
    fadeLinkButton.onClick = [this] { setFadeLinked (fadeLinkButton.getToggleState()); };
    // Records the state at the first press. A double click's writeDefaults passes it to
    // UndoableEdit::since, so the two clicks' toggles and the reset to defaults become one undo
    // step.
    fadeLinkButton.keepStateAtFirstPress (processor.apvts);
    fadeLinkButton.onDoubleClick = [this]
    {
        writeDefaults (fadeLinkButton, { P::PID_FADE_MS_A, P::PID_FADE_MS_B, P::PID_SWELL_MS_A, P::PID_SWELL_MS_B,
                                         P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B, P::PID_SWELL_CURVE_A,
                                         P::PID_SWELL_CURVE_B });
    };
    // Added hidden; showFafoControls shows it only in FAFO mode.
    addChildComponent (fadeLinkButton);

    // Glide ("Inertia"): its label sits where "Decay"'s does, though it has no circles.
    addAndMakeVisible (inertiaRow);
    inertiaRow.applyFafoColors (true);
    inertiaRow.labelBesideCircles = true;
    inertiaRow.curveSide = 1;

    for (auto* slider : { &inertiaRow.sliderA, &inertiaRow.sliderB })
        slider->valueTextFunction = [slider]
        {
            return "glide to new delay time over " + juce::String (std::lround (slider->getValue())) + " ms";
        };

    // The slew/throw grid and its rules.
    addAndMakeVisible (slewThrowGrid);
    // The grid's own rules run first, and each changed row is then passed to rowChanged, which
    // writes it to the parameters.
    slewThrowLogic.attach (slewThrowGrid);
    slewThrowLogic.onRowChanged = [this] (int row) { rowChanged (row); };

    // The time-mode, M/S and send buttons; their states come from the parameters below.
    for (auto* button : { &slewTimeButtonA, &slewTimeButtonB, &fadeTimeButtonA, &fadeTimeButtonB })
    {
        // Toggling buttons in the mode colours; a click flips the state before onClick runs.
        styleModeButton (*button);
        button->setTooltip (button == &slewTimeButtonA || button == &slewTimeButtonB ? slewTimeTooltip : fadeTimeTooltip);
        // Added hidden; updateTimeButtonVisibility decides which of them appear.
        addChildComponent (*button);
    }

    // Each of the four buttons captures its own (slew, channel) pair, so one handler serves them
    // all.
    for (const auto slew : { true, false })
        for (int channel = 0; channel < 2; ++channel)
            timeButton (slew, channel).onClick = [this, slew, channel] { timeButtonClicked (slew, channel); };

    styleModeButton (msModeButton);
    msModeButton.setTooltip (msModeTooltip);
    msModeButton.onClick = [this]
    {
        // The state after the click's toggle. Switching M/S on also writes the fraction link off;
        // switching it off leaves the fraction link as it is.
        const auto t = msModeButton.getToggleState();
        writeSwitch (P::PID_MS_MODE, t);

        if (t)
            writeSwitch (P::PID_FRAC_LINK, false);

        updateMsModeBtn();
    };
    // Its label is set by updateMsModeBtn, both here and when the parameter changes.
    addAndMakeVisible (msModeButton);

    styleModeButton (sendButton);
    sendButton.setTooltip (sendTooltip);
    sendButton.onClick = [this]
    {
        // One gesture: the processor records one undo step as it begins. The gain memory
        // runs when the change comes back through the watcher.
        if (auto* parameter = processor.apvts.getParameter (P::PID_SEND_MODE))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (sendButton.getToggleState() ? 1.0f : 0.0f);
            parameter->endChangeGesture();
        }
    };
    // Its state comes from the parameter through showSendMode; clicking only writes the parameter.
    addAndMakeVisible (sendButton);

    // Set up the same way as the fade link button, including the first-press record used by its
    // double click.
    slewThrowLinkButton.setClickingTogglesState (true);
    slewThrowLinkButton.setToggleState (true, juce::dontSendNotification);
    applyLinkButtonStyle (slewThrowLinkButton);
    slewThrowLinkButton.setTooltip (linkTooltip);
    slewThrowLinkButton.onClick = [this] { setSlewThrowLinked (slewThrowLinkButton.getToggleState()); };
    slewThrowLinkButton.keepStateAtFirstPress (processor.apvts);
    slewThrowLinkButton.onDoubleClick = [this]
    {
        writeDefaults (slewThrowLinkButton, { P::PID_SLEW_MS_A, P::PID_SLEW_MS_B, P::PID_THROW_MS_A, P::PID_THROW_MS_B,
                                              P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B, P::PID_THROW_FRACTION_A,
                                              P::PID_THROW_FRACTION_B, P::PID_SLEW_ON_A, P::PID_SLEW_ON_B, P::PID_THROW_ON_A,
                                              P::PID_THROW_ON_B, P::PID_SLEW_BEFORE_A, P::PID_SLEW_BEFORE_B, P::PID_SLEW_AFTER_A,
                                              P::PID_SLEW_AFTER_B, P::PID_SLEW_RELATIVE_A, P::PID_SLEW_RELATIVE_B });
    };
    // Added hidden until FAFO mode shows it.
    addChildComponent (slewThrowLinkButton);

    // Overshoot ("Momentum") and pan.
    addAndMakeVisible (momentumRow);
    momentumRow.applyFafoColors (true);

    for (auto* slider : { &momentumRow.sliderA, &momentumRow.sliderB })
        slider->valueTextFunction = [slider]
        {
            return "overshoot and snap back to current delay by " + juce::String (std::lround (slider->getValue()))
                 + " ms";
        };

    // The pan row is shown unlinked here, and applyLinks never re-links it.
    addAndMakeVisible (panRow);
    panRow.applyFafoColors (true);
    panRow.showLinked (false);
    // Set with the track colour and pan-percent display below; the row is repainted once these are
    // in place.
    panRow.centreNotch = true;

    for (auto* slider : { &panRow.sliderA, &panRow.sliderB })
    {
        slider->setColour (juce::Slider::trackColourId, panTrackColour);
        slider->showPanPercent = true;
    }

    panRow.repaint();

    addAndMakeVisible (outEqRow);
    // An EQ link change writes nothing here and only repaints the panel.
    outEqRow.onLinkChanged = [this] (bool) { repaint(); };

    // A link change the user makes is stored in the link parameter. While applyStoredLink or
    // followEdit is showing a stored value, the row's flag is set, so that value is not written
    // back.
    inRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingInGainLink)
            writeSwitch (P::PID_IN_GAIN_LINK, on);
    };
    dryRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingDryGainLink)
            writeSwitch (P::PID_DRY_GAIN_LINK, on);
    };
    wetRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingWetGainLink)
            writeSwitch (P::PID_WET_GAIN_LINK, on);
    };

    // The state as it is, and the links as building the panel must apply them: without
    // an edit, and without touching the send-mode memory.
    replacementsSeen = processor.getStateReplacementCount();
    // replacementsSeen is taken first, so a later reapplyLinksFromState counts as a replacement
    // only if another one has happened since.
    showStateOfParameters (false);
    // Passing true means the unstored links are also worked out from whether the channels agree.
    applyLinks (true);

    juce::StringArray watchedIds;

    // IDs the tree lacks are dropped from the watch list without notice; rememberFollowedValues
    // skips them too.
    for (const auto* id : followedIds)
        if (tree.getParameter (id) != nullptr)
            watchedIds.add (id);

    for (const auto* id : shownIds)
        if (tree.getParameter (id) != nullptr)
            watchedIds.add (id);

    watcher = std::make_unique<ParameterWatcher> (tree, watchedIds,
                                                  [this] (ParameterWatcher::Changes changes) { parametersChanged (changes); });

    // The panel starts in SANE mode with every FAFO control hidden.
    showFafoControls (false);
}

RightPanel::~RightPanel()
{
    // The watcher goes first, so no callback can restart the timer after it has been stopped.
    watcher.reset();
    stopTimer();
}

void RightPanel::buildGainRow (StereoSliderRow& row, const std::atomic<float>& levelA, const std::atomic<float>& levelB)
{
    addAndMakeVisible (row);
    // The meter overlay reads the processor's level atomics through their addresses, so the
    // processor must outlive the row.
    row.addMeterOverlay (&levelA, &levelB);

    for (auto* slider : { &row.sliderA, &row.sliderB })
    {
        slider->markerValue = 1.0f;
        slider->showDecibels = true;
    }
}

void RightPanel::styleModeButton (juce::TextButton& button)
{
    // Shared by the time, M/S and send buttons: toggling on click, with the mode colours for both
    // states.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, modeButtonColour);
    button.setColour (juce::TextButton::buttonOnColourId, modeButtonOnColour);
    button.setColour (juce::TextButton::textColourOffId, modeButtonTextOffColour);
    button.setColour (juce::TextButton::textColourOnId, modeButtonTextOnColour);
}

//==============================================================================
float RightPanel::plainValue (const char* id, float valueIfMissing) const
{
    // Gives the plain value held in the raw atomic, not a normalised one.
    const auto* raw = processor.apvts.getRawParameterValue (id);
    return raw != nullptr ? raw->load() : valueIfMissing;
}

bool RightPanel::isOn (const char* id, bool valueIfMissing) const
{
    // An on/off parameter counts as on above 0.5; an ID the tree lacks gives valueIfMissing.
    const auto* raw = processor.apvts.getRawParameterValue (id);
    return raw != nullptr ? raw->load() > 0.5f : valueIfMissing;
}

// A plain host-notifying write outside any gesture, so it records no undo step. JUCE
// notifies the host even of an unchanged value: an unchanged value is not written.
void RightPanel::write (const char* id, float normalised)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
}

void RightPanel::writeSwitch (const char* id, bool on)
{
    // Normalised 1 or 0, so a switch that is already set is not written again.
    write (id, on ? 1.0f : 0.0f);
}

// A link button's double click: one edit with what its clicks wrote (a link copies the
// time mode over), so one undo step.
void RightPanel::writeDefaults (const DoubleClickTextButton& linkButton, std::initializer_list<const char*> ids)
{
    // Every write in the edit is applied at once, so the set of IDs returns to its defaults as one
    // undo step.
    UndoableEdit edit (processor.apvts);
    edit.since (linkButton.getStateAtFirstPress());

    for (const auto* id : ids)
        edit.setToDefault (id);

    edit.apply();
}

//==============================================================================
juce::TextButton& RightPanel::cell (int row, int column) const
{
    // Rows are channels (0 is A) and columns follow SlewThrowGrid's column indices.
    return *slewThrowGrid.cells[(size_t) row][(size_t) column];
}

bool RightPanel::anyOrderOn (int row) const
{
    // A row needs at least one of "Before" and "After" on; the callers below restore that rule.
    return cell (row, SlewThrowGrid::beforeColumn).getToggleState() || cell (row, SlewThrowGrid::afterColumn).getToggleState();
}

void RightPanel::showSlewThrowCellsFromParams()
{
    // Shown without notification, so no cell's onClick runs and no parameter is written.
    for (int row = 0; row < SlewThrowGrid::numRows; ++row)
        for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
            cell (row, column).setToggleState (isOn (gridIds[row][column]), juce::dontSendNotification);
}

void RightPanel::syncSlewThrowButtonsFromParams()
{
    // Unlike showSlewThrowCellsFromParams, this writes. If B's before and after parameters are
    // both off, B's "Before" cell is turned on and slewBefore_B is written 1.
    showSlewThrowCellsFromParams();

    for (int row = 0; row < SlewThrowGrid::numRows; ++row)
    {
        if (! anyOrderOn (row))
        {
            cell (row, SlewThrowGrid::beforeColumn).setToggleState (true, juce::dontSendNotification);
            writeSwitch (gridIds[row][SlewThrowGrid::beforeColumn], true);
        }
    }
}

void RightPanel::pushSlewThrowRowToParams (int row)
{
    // Writes all four switches of the row; writeSwitch skips any that already hold the cell's
    // state.
    for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
        writeSwitch (gridIds[row][column], cell (row, column).getToggleState());
}

void RightPanel::rowChanged (int row)
{
    // While linked, B's hidden cells copy A's after each edit of row A and are written with it.
    // Row B is edited only while it is shown, that is, unlinked.
    if (row == 0 && slewThrowLinked)
        for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
            cell (1, column).setToggleState (cell (0, column).getToggleState(), juce::dontSendNotification);

    pushSlewThrowRowToParams (row);

    if (row == 0 && slewThrowLinked)
        pushSlewThrowRowToParams (1);
}

// A non-zero slew or throw setting entered for the row's channel: glide and overshoot on.
void RightPanel::switchOnGlide (int row)
{
    // Cells already on are left alone. An off cell is turned on and its onClick is run, so the
    // grid's logic handles it as it would a click.
    for (const auto column : { SlewThrowGrid::inertiaColumn, SlewThrowGrid::momentumColumn })
    {
        auto& button = cell (row, column);

        if (! button.getToggleState())
        {
            button.setToggleState (true, juce::dontSendNotification);

            if (button.onClick)
                button.onClick();
        }
    }
}

//==============================================================================
void RightPanel::setRelativeRows (int channel, bool on)
{
    auto* tree = &processor.apvts;

    // The fraction index attachments are rebuilt: a drag on the channel ends first.
    for (auto* row : { &inertiaRow, &momentumRow })
        endDrag (sliderOf (*row, channel), sliderOf (*row, channel).dragging);

    inertiaRow.setRelativeModeForChannel (channel, on, tree, slewFractionIds[channel], false);
    momentumRow.setRelativeModeForChannel (channel, on, tree, throwFractionIds[channel], false);
}

void RightPanel::showRelativeMode (int channel, bool on)
{
    // For showing a state: the rows change mode, but no cell is forced to match the fractions.
    setRelativeRows (channel, on);
    updateModeBtnLabels();
}

void RightPanel::applyRelativeMode (int channel, bool on)
{
    // The rows change mode, and in relative mode the glide and overshoot cells are forced to match
    // the fraction indices.
    setRelativeRows (channel, on);

    // While linked, channel B's cells are channel A's: B's own indices force nothing.
    if (on && (channel == 0 || ! slewThrowLinked))
    {
        const std::pair<int, const char*> forced[] = { { SlewThrowGrid::inertiaColumn, slewFractionIds[channel] },
                                                       { SlewThrowGrid::momentumColumn, throwFractionIds[channel] } };

        for (const auto& [column, indexId] : forced)
        {
            auto& button = cell (channel, column);
            // The plain value is truncated to an index: slewFraction 3 turns the inertia cell on,
            // and throwFraction 0 turns the momentum cell off.
            const auto shouldBeOn = (int) plainValue (indexId, 0.0f) != 0;

            if (button.getToggleState() != shouldBeOn)
            {
                button.setToggleState (shouldBeOn, juce::dontSendNotification);

                if (button.onClick)
                    button.onClick();
            }
        }
    }

    updateModeBtnLabels();
}

void RightPanel::applyFadeRelativeMode (int channel, bool on)
{
    // The fade mode forces no cells. Only the decay and attack rows switch between milliseconds
    // and fractions, and drags end first.
    auto* tree = &processor.apvts;

    for (auto* row : { &decayRow, &atkRow })
        endDrag (sliderOf (*row, channel), sliderOf (*row, channel).dragging);

    decayRow.setRelativeModeForChannel (channel, on, tree, fadeFractionIds[channel], true);
    atkRow.setRelativeModeForChannel (channel, on, tree, swellFractionIds[channel], true);
    updateFadeModeBtnLabels();
}

juce::TextButton& RightPanel::timeButton (bool slew, int channel)
{
    // Maps a (slew, channel) pair to its button; any channel other than 0 gives B's button.
    if (slew)
        return channel == 0 ? slewTimeButtonA : slewTimeButtonB;

    return channel == 0 ? fadeTimeButtonA : fadeTimeButtonB;
}

void RightPanel::applyTimeMode (bool slew, int channel, bool on)
{
    if (slew)
        applyRelativeMode (channel, on);
    else
        applyFadeRelativeMode (channel, on);
}

// The button has toggled itself; while linked, channel A's carries channel B along.
void RightPanel::timeButtonClicked (bool slew, int channel)
{
    // The toggle has already flipped. The mode is written first and then applied to the rows, and
    // for the slew mode to the cells.
    const auto t = timeButton (slew, channel).getToggleState();
    const auto* const* modeIds = slew ? slewRelativeIds : fadeRelativeIds;
    writeSwitch (modeIds[channel], t);
    applyTimeMode (slew, channel, t);

    if (channel == 0 && (slew ? slewThrowLinked : fadeLinked))
        copyTimeModeToB (slew);
}

void RightPanel::copyTimeModeToB (bool slew)
{
    // Writes B's mode parameter and shows it silently. For the slew mode, applyRelativeMode then
    // forces none of B's cells while the section is linked.
    const auto on = timeButton (slew, 0).getToggleState();
    writeSwitch ((slew ? slewRelativeIds : fadeRelativeIds)[1], on);
    timeButton (slew, 1).setToggleState (on, juce::dontSendNotification);
    applyTimeMode (slew, 1, on);
}

void RightPanel::updateModeBtnLabels()
{
    // "R" means relative to the delay time and "A" means absolute.
    for (auto* button : { &slewTimeButtonA, &slewTimeButtonB })
        button->setButtonText (button->getToggleState() ? "R" : "A");
}

void RightPanel::updateFadeModeBtnLabels()
{
    for (auto* button : { &fadeTimeButtonA, &fadeTimeButtonB })
        button->setButtonText (button->getToggleState() ? "R" : "A");
}

void RightPanel::updateMsModeBtn()
{
    // "M/S" when on, "A/B" when off.
    msModeButton.setButtonText (msModeButton.getToggleState() ? "M/S" : "A/B");
}

void RightPanel::updateTimeButtonVisibility()
{
    // The time buttons appear only in FAFO mode, and B's is hidden while its section is linked,
    // since A's button then sets both channels.
    slewTimeButtonA.setVisible (fafoShown);
    slewTimeButtonB.setVisible (fafoShown && ! slewThrowLinked);
    fadeTimeButtonA.setVisible (fafoShown);
    fadeTimeButtonB.setVisible (fafoShown && ! fadeLinked);
}

//==============================================================================
bool RightPanel::fadeChannelsAgree() const
{
    auto& tree = processor.apvts;
    // Channel A's mode decides whether the fractions are compared as well.
    const auto relative = isOn (P::PID_FADE_RELATIVE_A);

    // In the fraction-of-delay mode the rows show the fractions, so they must agree too.
    return atkRow.channelsAgree() && decayRow.channelsAgree()
        && sameValue (tree.getParameter (P::PID_FADE_RELATIVE_A), tree.getParameter (P::PID_FADE_RELATIVE_B))
        && (! relative
            || (sameValue (tree.getParameter (P::PID_FADE_FRACTION_A), tree.getParameter (P::PID_FADE_FRACTION_B))
                && sameValue (tree.getParameter (P::PID_SWELL_FRACTION_A), tree.getParameter (P::PID_SWELL_FRACTION_B))));
}

bool RightPanel::slewThrowChannelsAgree() const
{
    auto& tree = processor.apvts;

    // The grid cells are compared first, and any one that differs settles the answer.
    for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
        if (! sameValue (tree.getParameter (gridIds[0][column]), tree.getParameter (gridIds[1][column])))
            return false;

    const auto relative = isOn (P::PID_SLEW_RELATIVE_A);

    return inertiaRow.channelsAgree() && momentumRow.channelsAgree()
        && sameValue (tree.getParameter (P::PID_SLEW_RELATIVE_A), tree.getParameter (P::PID_SLEW_RELATIVE_B))
        && (! relative
            || (sameValue (tree.getParameter (P::PID_SLEW_FRACTION_A), tree.getParameter (P::PID_SLEW_FRACTION_B))
                && sameValue (tree.getParameter (P::PID_THROW_FRACTION_A), tree.getParameter (P::PID_THROW_FRACTION_B))));
}

void RightPanel::setFadeLinked (bool on)
{
    // The user's path: the rows take setLinked. Linking copies A's fade time mode to B; unlinking
    // leaves B's mode as it is.
    fadeLinked = on;
    fadeLinkButton.setToggleState (on, juce::dontSendNotification);
    setRowLinked (atkRow, on);
    setRowLinked (decayRow, on);
    updateTimeButtonVisibility();

    if (on)
        copyTimeModeToB (false);
}

void RightPanel::showFadeLinked (bool on)
{
    // The state's path: the display changes, nothing is written, and no time mode is copied.
    fadeLinked = on;
    fadeLinkButton.setToggleState (on, juce::dontSendNotification);
    showRowLinked (atkRow, on);
    showRowLinked (decayRow, on);
    updateTimeButtonVisibility();
}

void RightPanel::setSlewThrowLinked (bool on)
{
    const auto wasLinked = slewThrowLinked;
    slewThrowLinked = on;
    slewThrowLinkButton.setToggleState (on, juce::dontSendNotification);
    setRowLinked (inertiaRow, on);
    setRowLinked (momentumRow, on);

    // The link's copy or restore of B's glide and throw times is nobody entering them:
    // it switches none of B's cells on.
    rememberFollowedValues ({ P::PID_SLEW_MS_B, P::PID_THROW_MS_B });

    if (on)
    {
        // Channel B follows channel A at once, as the rows do; linking a linked row keeps
        // the cells remembered when it was linked.
        for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
        {
            // Only the change from unlinked to linked saves B's cells, so linking twice keeps the
            // first saved set.
            if (! wasLinked)
                rememberedRowB[(size_t) column] = cell (1, column).getToggleState();

            cell (1, column).setToggleState (cell (0, column).getToggleState(), juce::dontSendNotification);
        }
    }
    else
    {
        // Unlinking brings back B's saved cells, and if neither of their order cells was on,
        // "Before" is switched on.
        for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
            cell (1, column).setToggleState (rememberedRowB[(size_t) column], juce::dontSendNotification);

        if (! anyOrderOn (1))
            cell (1, SlewThrowGrid::beforeColumn).setToggleState (true, juce::dontSendNotification);
    }

    // Writes B's four switches both when linking (A's values) and when unlinking (the saved
    // values).
    pushSlewThrowRowToParams (1);

    // B's cells stay hidden while linked; A's stand for both channels.
    for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
        cell (1, column).setVisible (! on);

    slewThrowGrid.repaint();
    updateTimeButtonVisibility();

    // "slewRelativeB" keeps this value when the link is switched off again.
    if (on)
        copyTimeModeToB (true);
}

void RightPanel::showSlewThrowLinked (bool on)
{
    slewThrowLinked = on;
    slewThrowLinkButton.setToggleState (on, juce::dontSendNotification);
    showRowLinked (inertiaRow, on);
    showRowLinked (momentumRow, on);

    for (int column = 0; column < SlewThrowGrid::numColumns; ++column)
    {
        // The saved B cells are taken from B's parameters, so a later unlink restores what the
        // state holds for B. Nothing is written here.
        rememberedRowB[(size_t) column] = isOn (gridIds[1][column]);
        cell (1, column).setVisible (! on);
    }

    slewThrowGrid.repaint();
    updateTimeButtonVisibility();
}

//==============================================================================
void RightPanel::showSendMode (bool on)
{
    // Display only. While sending, the dry row is dimmed and disabled, and any drag on it ends
    // first.
    sendButton.setToggleState (on, juce::dontSendNotification);

    if (on)
        endDragsIn (dryRow);

    dryRow.setAlpha (on ? dimmedAlpha : 1.0f);
    dryRow.setEnabled (! on);
}

void RightPanel::rememberGains()
{
    // Plain values, in the order of sendGainIds, held in the processor's send-mode memory.
    for (size_t i = 0; i < std::size (sendGainIds); ++i)
        processor.sendSavedGains[i].store (plainValue (sendGainIds[i], missingGain));
}

void RightPanel::sendModeEdited (bool on)
{
    // exchange yields the previous mode. When it is unchanged, the mode is only shown and no gain
    // is touched.
    const auto previous = lastSendMode.exchange (on);
    showSendMode (on);

    if (on == previous)
        return;

    // Turning send on, for example with wet A at 0.5, saves 0.5, writes both dry gains to
    // normalised 0 and both wet gains to plain 1.0. Turning it off writes the saved 0.5 back.
    if (on)
    {
        rememberGains();
        write (P::PID_DRY_GAIN_A, 0.0f);
        write (P::PID_DRY_GAIN_B, 0.0f);

        for (const auto* id : { P::PID_WET_GAIN_A, P::PID_WET_GAIN_B })
            if (const auto* parameter = processor.apvts.getParameter (id))
                write (id, parameter->convertTo0to1 (1.0f));
    }
    else
    {
        for (size_t i = 0; i < std::size (sendGainIds); ++i)
            if (const auto* parameter = processor.apvts.getParameter (sendGainIds[i]))
                write (sendGainIds[i], parameter->convertTo0to1 (processor.sendSavedGains[i].load()));
    }
}

//==============================================================================
void RightPanel::showStateOfParameters (bool rememberSendGains)
{
    showSlewThrowCellsFromParams();

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& slewButton = channel == 0 ? slewTimeButtonA : slewTimeButtonB;
        auto& fadeButton = channel == 0 ? fadeTimeButtonA : fadeTimeButtonB;
        slewButton.setToggleState (isOn (slewRelativeIds[channel]), juce::dontSendNotification);
        fadeButton.setToggleState (isOn (fadeRelativeIds[channel]), juce::dontSendNotification);
        // Shown, not applied: the cells keep the state's values rather than being forced to match
        // the fractions.
        showRelativeMode (channel, slewButton.getToggleState());
        // The fade mode forces nothing, so applying it is the same as showing it.
        applyFadeRelativeMode (channel, fadeButton.getToggleState());
    }

    msModeButton.setToggleState (isOn (P::PID_MS_MODE), juce::dontSendNotification);
    updateMsModeBtn();

    // A new state is no transition of the send mode. Its gains are the ones to restore
    // only while it is off; while it is on they are the send mode's own.
    const auto send = isOn (P::PID_SEND_MODE);
    lastSendMode.store (send);
    showSendMode (send);

    if (rememberSendGains && ! send)
        rememberGains();

    // With no IDs given, every followed value is marked as seen, so the new state does not arrive
    // as a run of edits.
    rememberFollowedValues();
}

void RightPanel::applyStoredLink (StereoSliderRow& row, const char* linkId, bool& guard, bool afterReplacement)
{
    // For as long as this runs, the row's onLinkChanged writes nothing.
    const juce::ScopedValueSetter<bool> guarding (guard, true);

    // Linking channels that differ would copy A over B's own values, and a state that
    // arrives is no edit: such a link is shown unlinked and its parameter keeps its on.
    const auto shown = isOn (linkId, true) && row.channelsAgree();

    // After a replacement the link is always shown again; otherwise only a change of the shown
    // state is passed to the row.
    if (afterReplacement || shown != row.linked)
        showRowLinked (row, shown);
}

void RightPanel::applyLinks (bool afterReplacement)
{
    applyStoredLink (inRow, P::PID_IN_GAIN_LINK, applyingInGainLink, afterReplacement);
    applyStoredLink (dryRow, P::PID_DRY_GAIN_LINK, applyingDryGainLink, afterReplacement);
    applyStoredLink (wetRow, P::PID_WET_GAIN_LINK, applyingWetGainLink, afterReplacement);

    // Stored nowhere: linked exactly when that copies nothing. Without a new state the
    // user's own choice stays.
    if (afterReplacement)
    {
        // Each of these is linked exactly when its channels already agree.
        showRowLinked (feedbackRow, feedbackRow.channelsAgree());
        showRowLinked (xFeedbackRow, xFeedbackRow.channelsAgree());
        showFadeLinked (fadeChannelsAgree());
        showSlewThrowLinked (slewThrowChannelsAgree());
        outEqRow.showLinked (outEqRow.channelsAgree());
    }
}

void RightPanel::reapplyLinksFromState()
{
    // Whether a state replacement happened since the last look. A pending retry and its timer are
    // cancelled, since this call shows the state now.
    const auto replacements = processor.getStateReplacementCount();
    const auto replaced = replacements != replacementsSeen;
    replacementsSeen = replacements;
    reapplyPending = false;
    stopTimer();

    // A replaced state is shown in full, and its gains are remembered for send mode if send mode
    // is off.
    if (replaced)
        showStateOfParameters (true);

    applyLinks (replaced);
}

void RightPanel::reapplyAfterReplacement()
{
    // A replacement on another thread may still be on its way: wait for the whole state.
    if (! reapplyPending)
        return;

    // Checks again every reapplyRetryMs until the processor reports that the replacement is
    // finished.
    if (processor.isReplacingState())
    {
        startTimer (reapplyRetryMs);
        return;
    }

    reapplyPending = false;
    stopTimer();

    // Already shown (the editor re-applied at once): what changed since then is edits.
    if (processor.getStateReplacementCount() != replacementsSeen)
        reapplyLinksFromState();
    else
        followEdits();
}

void RightPanel::timerCallback()
{
    reapplyAfterReplacement();
}

// The list of followed parameters is built on the first call, from the IDs the tree has. With no
// IDs given every entry is marked as seen; otherwise only the named ones are.
void RightPanel::rememberFollowedValues (std::initializer_list<const char*> ids)
{
    if (followed.empty())
        for (const auto* id : followedIds)
            if (const auto* raw = processor.apvts.getRawParameterValue (id))
                followed.push_back ({ id, raw, raw->load() });

    for (auto& parameter : followed)
    {
        // IDs are compared as text, so a pointer to an equal string also matches.
        const auto named = std::any_of (ids.begin(), ids.end(),
                                        [&parameter] (const char* id) { return std::strcmp (id, parameter.id) == 0; });

        if (ids.size() == 0 || named)
            parameter.lastSeen = parameter.raw->load();
    }
}

void RightPanel::parametersChanged (ParameterWatcher::Changes changes)
{
    // Edits that arrive with or during a new state belong to it: the state is shown as a
    // whole once it is complete.
    if (changes.stateReplaced || reapplyPending || processor.isReplacingState())
    {
        reapplyPending = true;
        reapplyAfterReplacement();
    }
    else if (changes.edited)
    {
        followEdits();
    }
}

void RightPanel::followEdits()
{
    auto gridChanged = false;

    for (auto& parameter : followed)
    {
        // Only a value that differs from the last one seen counts as an edit, and each one is
        // handled once.
        const auto value = parameter.raw->load();

        if (value == parameter.lastSeen)
            continue;

        parameter.lastSeen = value;
        const juce::String id (parameter.id);

        // Matched by the ID's text prefix. Grid switch changes are collected so that
        // syncSlewThrowButtonsFromParams runs once, after all of them.
        if (id.startsWith ("slewOn") || id.startsWith ("throwOn") || id.startsWith ("slewBefore")
            || id.startsWith ("slewAfter"))
            gridChanged = true;
        else
            followEdit (id, value);
    }

    if (gridChanged)
        syncSlewThrowButtonsFromParams();
}

void RightPanel::followEdit (const juce::String& id, float v)
{
    // An ID ending in 'B' is channel B; every other ID is channel A.
    const auto channel = id.endsWithChar ('B') ? 1 : 0;

    // While linked, channel B's cells are channel A's: B's own settings switch nothing
    // (a change of B's glide reaches A through the linked rows).
    const auto ownsCells = channel == 0 || ! slewThrowLinked;

    // Any glide or overshoot time above zero switches the channel's two glide cells on; a time of
    // zero switches nothing off.
    if (id.startsWith ("slewSpeed") || id.startsWith ("throwDist"))
    {
        if (v > 0.0f && ownsCells)
            switchOnGlide (channel);
    }
    else if (id.startsWith ("slewFraction") || id.startsWith ("throwFraction"))
    {
        // Truncated like the forcing in applyRelativeMode: any non-zero index switches the cells
        // on.
        if ((int) v != 0 && ownsCells)
            switchOnGlide (channel);
    }
    else if (id.startsWith ("slewRelative"))
    {
        (channel == 0 ? slewTimeButtonA : slewTimeButtonB).setToggleState (v > 0.5f, juce::dontSendNotification);
        applyRelativeMode (channel, v > 0.5f);
    }
    else if (id.startsWith ("fadeRelative"))
    {
        (channel == 0 ? fadeTimeButtonA : fadeTimeButtonB).setToggleState (v > 0.5f, juce::dontSendNotification);
        applyFadeRelativeMode (channel, v > 0.5f);
    }
    else if (id == P::PID_IN_GAIN_LINK || id == P::PID_DRY_GAIN_LINK || id == P::PID_WET_GAIN_LINK)
    {
        // The stored link of one gain row. The guard stops the row from writing the value it has
        // just been given back to the parameter.
        auto& row = id == P::PID_IN_GAIN_LINK ? inRow : (id == P::PID_DRY_GAIN_LINK ? dryRow : wetRow);
        auto& guard = id == P::PID_IN_GAIN_LINK ? applyingInGainLink
                                                : (id == P::PID_DRY_GAIN_LINK ? applyingDryGainLink : applyingWetGainLink);
        const auto stored = v > 0.5f;

        if (stored != row.linked)
        {
            const juce::ScopedValueSetter<bool> guarding (guard, true);
            setRowLinked (row, stored);
        }
    }
    else if (id == P::PID_SEND_MODE)
    {
        sendModeEdited (v > 0.5f);
    }
    else if (id == P::PID_MS_MODE)
    {
        // Mirrors the M/S button's own click: M/S turning on also writes the fraction link off.
        msModeButton.setToggleState (v > 0.5f, juce::dontSendNotification);
        updateMsModeBtn();

        if (v > 0.5f)
            writeSwitch (P::PID_FRAC_LINK, false);
    }
}

//==============================================================================
void RightPanel::showFafoControls (bool on)
{
    // Read by updateTimeButtonVisibility, captions and paint.
    fafoShown = on;

    for (auto* row : { &xFeedbackRow, &inertiaRow, &momentumRow, &panRow })
    {
        // Drags end before the rows hide, so no gesture stays open.
        if (! on)
            endDragsIn (*row);

        row->setVisible (on);
    }

    if (! on && outEqRow.isMouseButtonDown())
        release (outEqRow); // its handle drag ends with the row hidden

    // The link buttons, the grid and the EQ row appear only in FAFO mode.
    for (auto* child : { (juce::Component*) &fadeLinkButton, (juce::Component*) &slewThrowGrid,
                         (juce::Component*) &slewThrowLinkButton, (juce::Component*) &outEqRow })
        child->setVisible (on);

    updateTimeButtonVisibility();
    // The layout and the captions depend on the mode, so both are redone.
    resized();
    repaint();
}

//==============================================================================
void RightPanel::resized()
{
    const auto w = getWidth();
    const auto sx = (float) w / designWidth;
    const auto sy = (float) getHeight() / designHeight;
    const auto x = [sx] (float units) { return (int) (units * sx); };
    const auto y = [sy] (float units) { return (int) (units * sy); };

    const auto r = juce::jmax (1, y (50.0f));
    const auto h2 = r / 2;
    const auto filterHeight = juce::jmax (1, y (108.0f));
    const auto q = filterHeight / 4;
    const auto o = (h2 - q) / 2;
    const auto b = juce::jmax (8, h2 - 1);
    const auto d = juce::jmax (1, y (40.0f));
    // At the design size of 626 x 802: r = 50, h2 = 25, filterHeight = 108, q = 27, o = -1, b =
    // 24, d = 40, mx = 135 - 4 - 12 - 13 = 106, and linkX = 590.
    const auto mx = x (135.0f) - 4 - b / 2 - filterHeight / 8;
    const auto linkX = x (604.0f) - linkButtonSize / 2;

    inRow.setBounds (0, y (44.0f), w, r);
    feedbackRow.setBounds (0, y (98.0f), w, r);
    xFeedbackRow.setBounds (0, y (148.0f), w, r);
    atkRow.setBounds (0, y (222.0f), w, r);
    decayRow.setBounds (0, y (276.0f), w, r);
    fadeTimeButtonA.setBounds (mx, y (222.0f) + o, q, q);
    fadeTimeButtonB.setBounds (mx, y (222.0f) + h2 + o, q, q);
    fadeLinkButton.setBounds (linkX, y (274.0f) - linkButtonSize / 2, linkButtonSize, linkButtonSize);
    inertiaRow.setBounds (0, y (342.0f), w, r);
    slewTimeButtonA.setBounds (mx, y (342.0f) + o, q, q);
    slewTimeButtonB.setBounds (mx, y (342.0f) + h2 + o, q, q);
    slewThrowGrid.setBounds (0, y (396.0f), w, juce::jmax (1, y (60.0f)));
    slewThrowLinkButton.setBounds (linkX, y (426.0f) - linkButtonSize / 2, linkButtonSize, linkButtonSize);
    momentumRow.setBounds (0, y (460.0f), w, r);
    outEqRow.setBounds (0, y (540.0f) - 14, w, filterHeight + 14);
    panRow.setBounds (0, y (648.0f), w, r);
    dryRow.setBounds (0, y (701.0f), w, d);

    // The design lets "Wet" follow "Dry" without a gap, as it stands at the editor's
    // default size. Elsewhere the four bars would read as one block: where the lanes are
    // lower than there, "Wet" keeps a gap under "Dry"; where they are higher, a gap that
    // grows with them.
    const auto lane = d / 2;
    const auto defaultLane = (int) RowGrid::fullLabelLaneHeight;
    // Below the default lane height the gap is 3. Otherwise it is min (3, lane - default), so at
    // the default height the gap is 0 and "Wet" sits at design y 741.
    const auto gap = lane < defaultLane ? dryWetGap : juce::jmin (dryWetGap, lane - defaultLane);
    // With a gap, "Wet" moves down only if the dry row's bottom plus the gap would reach past
    // design y 741.
    const auto wetY = gap > 0 ? juce::jmax (y (741.0f), dryRow.getBottom() + gap) : y (741.0f);
    wetRow.setBounds (0, wetY, w, d);
    // Centred down the top half of the wet row.
    sendButton.setBounds (mx, wetY + (d / 2 - q) / 2, q, q);
    msModeButton.setBounds (x (135.0f) - 4 - 2 * q, y (44.0f) + h2 + o, 2 * q, q);

    // The attack row's circles are placed at design x 18, and the row is laid out again at once to
    // use it.
    atkRow.circleX = x (18.0f);
    atkRow.resized();
    atkRow.repaint();
    // Set from b, the figure behind the mode buttons' position, and repainted, since the row is
    // not re-laid here.
    wetRow.labelPad = b + 4;
    wetRow.repaint();
}

std::vector<FittedText> RightPanel::captions() const
{
    const DesignScale design (*this, designWidth, designHeight);
    const auto m = design.x (18.0f);
    const auto font = getAveriaFont (textFontHeight);
    // "ECHO SIDE" is always drawn; "Fx" and "OUT" appear only with the FAFO controls.
    std::vector<FittedText> list { FittedText::inBox ("ECHO SIDE", design.band (m, 18.0f, design.x (580.0f) - m, 44.0f), font,
                                                      juce::Justification::centredLeft) };

    if (fafoShown)
    {
        list.push_back (FittedText::inBox ("Fx", design.band (m, 198.0f, design.x (580.0f) - m, 222.0f), font,
                                           juce::Justification::centredLeft));
        list.push_back (FittedText::inBox ("OUT", design.band (m, 514.0f, design.x (52.0f), 540.0f), font,
                                           juce::Justification::centredLeft));
    }

    return list;
}

void RightPanel::paint (juce::Graphics& g)
{
    // The backdrop is filled first, so the rounded corners show the editor's background and the
    // panel can count as opaque.
    if (backdrop.isOpaque())
        g.fillAll (backdrop);

    const DesignScale design (*this, designWidth, designHeight);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f * design.sy);

    if (fafoShown)
    {
        // The same figures resized uses, so the dividers and guides line up with the controls.
        const auto r = juce::jmax (1, design.y (50.0f));
        const auto b = juce::jmax (8, r / 2 - 1);
        const auto filterHeight = juce::jmax (1, design.y (108.0f));
        const auto q = filterHeight / 4;
        const auto mx = design.x (135.0f) - 4 - b / 2 - filterHeight / 8;
        const auto linkX = design.x (604.0f) - linkButtonSize / 2;
        const auto c = design.x (135.0f), t = design.x (445.0f);

        // Skipped when the scaled width rounds to zero.
        if (t > 0)
        {
            g.setColour (dividerColour);
            g.fillRect (c, design.y (198.0f) + (design.y (222.0f) - design.y (198.0f)) / 3, t, 2);
            g.fillRect (c, design.y (514.0f), t, 2);
        }

        // Guides framing the slew and throw section: between the sliders and the link
        // button, and between the mode buttons and the sliders.
        const auto span = design.y (510.0f) - design.y (342.0f);
        // At the design size, span = 168, top = 350 and length = 151: the guides cover the middle
        // nine tenths of the section.
        const auto top = design.y (342.0f) + span / 20;
        const auto length = 9 * span / 10;
        g.setColour (guideColour);
        g.fillRect ((design.x (580.0f) + linkX) / 2, top, 1, length);
        g.fillRect ((mx + q + c) / 2, top, 1, length);
    }

    g.setColour (captionColour);

    // Drawn in the caption colour, after the dividers and guides.
    for (const auto& caption : captions())
        caption.draw (g);
}
