/*
 * Builds and runs the editor's left column: the sidechain input row with its meters and onset
 * lights, the onset source row with its monitor button, the fraction grids with their link button,
 * and the FAFO-only filter, sensitivity and minimum delay rows. Four parameters store the links,
 * while each row keeps its own shown link. applyLinks pushes the parameters into the rows at
 * construction and after a state replacement, followStoredLinks follows other edits of them, and
 * the rows' link callbacks write clicks back, with guard flags stopping echoes. A ParameterWatcher
 * reports changes, and a 33 ms timer drives the lights, the monitor's pulse and deferred
 * reapplies.
 */
#include "ui/editor/LeftPanel.h"

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/DesignScale.h"
#include "ui/controls/FractionGridLabels.h"
#include "ui/controls/PulsotLookAndFeel.h"
#include "ui/controls/UndoableEdit.h"

#include <cmath>

namespace
{
using P = PulsotropeProcessor;
namespace Frac = GUIConstants::Frac;

// Every layout position is in units of this design; resized and captions scale x by width and y by
// height separately.
constexpr float designWidth = 626.0f, designHeight = 802.0f;
// Roughly thirty ticks a second, for the lights, the monitor's pulse and any link reapply that is
// still waiting.
constexpr int timerIntervalMs = 33;

const juce::Colour backgroundColour { 0xff121b20 };
const juce::Colour captionColour { 0xffc8d8d0 };
const juce::Colour channelCaptionColour { 0xffe0f0e8 };
const juce::Colour dividerColour { 0x60000000 };
const juce::Colour scMonOffColour { 0xffff1f1f };
const juce::Colour mainSourceColour { 0xff50a0e0 };
const juce::Colour sidechainSourceColour { 0xff3cc850 };
const juce::Colour midiSourceColour { 0xffc83c3c };

constexpr float titleFontHeight = 17.4f;
constexpr float captionFontHeight = 15.8f;
constexpr int captionHeight = 19;

// Values of the onset source parameter after rounding to an int.
constexpr int sourceMain = 0, sourceSidechain = 1, sourceMidi = 2;
constexpr float dimmedAlpha = 0.4f;

const char* const scMonTooltip = "listen to SC signal soloed to help tune your sidechain filter";
const char* const scFilterTooltip = "Filter sidechain signal to feed the onset detector what you want it to detect.";
const char* const fracLinkTooltip = "on: link channels. off: restore previous. double click reset just these to their default";

// Both channels' numerator and denominator indices, all of which the fraction link's double click
// resets.
const char* const fractionIds[] = { P::PID_NUM_INDEX, P::PID_DEN_INDEX, P::PID_NUM_INDEX_B, P::PID_DEN_INDEX_B };

/** The stored links, in the order of LeftPanel::storedLinksSeen. */
const char* const storedLinkIds[] = { P::PID_FRAC_LINK, P::PID_SC_GAIN_LINK, P::PID_SC_FILTER_LINK, P::PID_SENSITIVITY_LINK };

// Any value other than the sidechain or MIDI gets the main source's colour.
juce::Colour sourceColour (int source)
{
    return source == sourceSidechain ? sidechainSourceColour : (source == sourceMidi ? midiSourceColour : mainSourceColour);
}
} // namespace

//==============================================================================
LeftPanel::LeftPanel (PulsotropeProcessor& p)
    : scInRow ("SC In", p.apvts, P::PID_SC_GAIN_A, P::PID_SC_GAIN_B, true),
      onsetSourceRow (p.apvts, P::PID_ONSET_SOURCE, P::PID_SC_MON),
      numGridA (p.apvts, P::PID_NUM_INDEX, Frac::numLabels, Frac::numCount, -1),
      denGridA (p.apvts, P::PID_DEN_INDEX, Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex),
      numGridB (p.apvts, P::PID_NUM_INDEX_B, Frac::numLabels, Frac::numCount, -1),
      denGridB (p.apvts, P::PID_DEN_INDEX_B, Frac::denCombinedLabels, Frac::denCombinedCount, Frac::denSeparatorIndex),
      scFilterRow ("SC Filter", p.apvts, P::PID_SC_HP_A, P::PID_SC_LP_A, P::PID_SC_HP_B, P::PID_SC_LP_B),
      sensitivityRow ("Sensitivity", p.apvts, P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B, true),
      minDelRow ("Min Del", p.apvts, P::PID_MIN_DEL_A, P::PID_MIN_DEL_B, true),
      processor (p)
{
    // "SC In" with the sidechain's level bars and the onset lights.
    addAndMakeVisible (scInRow);
    // The overlay is given pointers into the processor, so it reads the processor's meters
    // directly.
    scInRow.addMeterOverlay (&processor.meterScA, &processor.meterScB);
    addOnsetLights();

    for (auto* slider : { &scInRow.sliderA, &scInRow.sliderB })
    {
        slider->markerValue = 1.0f;
        slider->showDecibels = true;
    }

    // The onset source row and "SC Mon".
    addAndMakeVisible (onsetSourceRow);
    // Points into onsetSourceRow, which the panel owns, so the pointer stays valid for the panel's
    // whole life.
    scMonButton = &onsetSourceRow.monitorButton;
    // The on colour starts as the off colour; updateScMonVisuals replaces it with a pulse while
    // the monitor is on.
    scMonButton->setColour (juce::TextButton::buttonOnColourId, scMonOffColour);
    scMonButton->setTooltip (scMonTooltip);
    // false: the source at construction is no user choice, so a stored monitor setting is left as
    // it is.
    applySourceRule (onsetSourceRow.currentSource, false);
    onsetSourceRow.onSourceChanged = [this] (int source)
    {
        // A change that a state replacement delivers counts as no user choice, so it never
        // switches the monitor off.
        applySourceRule (source, ! onsetSourceRow.isDeliveringStateReplacement());
    };

    // The fraction grids; channel A's picks are copied to B while the fractions are linked.
    for (auto* grid : { &numGridA, &denGridA, &numGridB, &denGridB })
        addAndMakeVisible (*grid);

    // Seeds the values that unlinking restores, so they hold something before any link has saved
    // B's own.
    savedNumB = normalisedValue (P::PID_NUM_INDEX_B);
    savedDenB = normalisedValue (P::PID_DEN_INDEX_B);
    // While linked, each pick on channel A is written to B at once, since B's grids are hidden
    // then.
    numGridA.onChange = [this] { if (fracLinked) copyFraction (P::PID_NUM_INDEX, P::PID_NUM_INDEX_B); };
    denGridA.onChange = [this] { if (fracLinked) copyFraction (P::PID_DEN_INDEX, P::PID_DEN_INDEX_B); };

    fracLinkButton.setClickingTogglesState (true);
    // Shown linked only until applyLinks, further down, replaces it with the stored link.
    fracLinkButton.setToggleState (true, juce::dontSendNotification);
    applyLinkButtonStyle (fracLinkButton);
    fracLinkButton.setTooltip (fracLinkTooltip);
    // The click has already toggled the state by the time onClick runs, so the new state is passed
    // on.
    fracLinkButton.onClick = [this] { setFracLinked (fracLinkButton.getToggleState()); };
    // Snapshots the state at the first press of a possible double click; the double click builds
    // its edit from that snapshot.
    fracLinkButton.keepStateAtFirstPress (processor.apvts);
    fracLinkButton.onDoubleClick = [this]
    {
        // One edit, its clicks' links included: one undo step.
        UndoableEdit edit (processor.apvts);
        edit.since (fracLinkButton.getStateAtFirstPress());

        for (const auto* id : fractionIds)
            edit.setToDefault (id);

        edit.apply();
    };
    addAndMakeVisible (fracLinkButton);

    // The FAFO-only rows, always in the amber palette.
    addAndMakeVisible (scFilterRow);
    addAndMakeVisible (sensitivityRow);
    addAndMakeVisible (minDelRow);

    // A click on a row's link writes its parameter; while the panel itself applies a stored link,
    // the guard holds the write back, so the value is not echoed to the host.
    scInRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingScGainLink)
            write (P::PID_SC_GAIN_LINK, on ? 1.0f : 0.0f);
    };
    scFilterRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingScFilterLink)
            write (P::PID_SC_FILTER_LINK, on ? 1.0f : 0.0f);
    };
    sensitivityRow.onLinkChanged = [this] (bool on)
    {
        if (! applyingSensitivityLink)
            write (P::PID_SENSITIVITY_LINK, on ? 1.0f : 0.0f);
    };

    for (auto* slider : { &scFilterRow.sliderA, &scFilterRow.sliderB })
    {
        slider->setTooltip (scFilterTooltip);
        slider->applyFafoColors (true);
    }

    scFilterRow.repaint();
    sensitivityRow.applyFafoColors (true);
    minDelRow.applyFafoColors (true);

    // The lambda holds the slider by pointer; minDelRow owns it and lives as long as the lambda.
    // Example: a value of 12.345 shows as "12.3 ms".
    for (auto* slider : { &minDelRow.sliderA, &minDelRow.sliderB })
        slider->valueTextFunction = [slider] { return juce::String (slider->getValue(), 1) + " ms"; };

    // The stored links, as building the panel must apply them: without an edit.
    replacementsSeen = processor.getStateReplacementCount();
    // true shows every row as its link is stored, even where the row's flag already matches.
    applyLinks (true);

    juce::StringArray watchedIds;

    // Only parameters that exist are watched.
    for (const auto* id : { P::PID_FRAC_LINK, P::PID_SC_GAIN_LINK, P::PID_SC_FILTER_LINK, P::PID_SENSITIVITY_LINK,
                            P::PID_NUM_INDEX, P::PID_DEN_INDEX, P::PID_NUM_INDEX_B, P::PID_DEN_INDEX_B,
                            P::PID_SC_GAIN_A, P::PID_SC_GAIN_B, P::PID_SC_HP_A, P::PID_SC_LP_A, P::PID_SC_HP_B,
                            P::PID_SC_LP_B, P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B, P::PID_MIN_DEL_A,
                            P::PID_MIN_DEL_B })
        if (processor.apvts.getParameter (id) != nullptr)
            watchedIds.add (id);

    // The callback captures this, which is why the destructor resets the watcher before anything
    // else.
    watcher = std::make_unique<ParameterWatcher> (processor.apvts, watchedIds,
                                                  [this] (ParameterWatcher::Changes changes) { parametersChanged (changes); });

    // The panel starts with the FAFO rows hidden.
    showFafoControls (false);
    startTimer (timerIntervalMs);

    // onScMonChanged is still empty: a monitor that is already on is only recorded.
    colourOnsetLights();
    updateScMonVisuals();
}

LeftPanel::~LeftPanel()
{
    // The watcher goes first, so no parameter callback reaches a panel being torn down; then the
    // timer stops.
    watcher.reset();
    stopTimer();
}

//==============================================================================
float LeftPanel::normalisedValue (const char* id) const
{
    const auto* parameter = processor.apvts.getParameter (id);
    // A missing parameter reads as 0.
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

bool LeftPanel::isOn (const char* id) const
{
    const auto* raw = processor.apvts.getRawParameterValue (id);
    // A missing parameter counts as on; otherwise any value above 0.5 is on.
    return raw == nullptr || raw->load() > 0.5f;
}

// A plain host-notifying write outside any gesture, so it records no undo step. JUCE
// notifies the host even of an unchanged value: an unchanged value is not written.
void LeftPanel::write (const char* id, float normalised)
{
    if (auto* parameter = processor.apvts.getParameter (id))
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
}

//==============================================================================
void LeftPanel::addOnsetLights()
{
    // Each light starts at its counter's current count, so onsets counted before it existed do not
    // make it flash.
    const auto makeLight = [] (const std::atomic<int>& counter)
    {
        auto light = std::make_unique<LEDComponent>();
        light->source = &counter;
        light->lastCount = counter.load (std::memory_order_relaxed);
        light->lampColour = sidechainSourceColour;
        light->setInterceptsMouseClicks (false, false);
        return light;
    };

    auto newLightA = makeLight (processor.onsetCountA);
    auto newLightB = makeLight (processor.onsetCountB);
    // Raw pointers are kept before ownership moves into the row, which then keeps the lights
    // alive.
    lightA = newLightA.get();
    lightB = newLightB.get();
    scInRow.ledA = std::move (newLightA);
    scInRow.ledB = std::move (newLightB);

    for (auto* light : { lightA, lightB })
    {
        scInRow.addAndMakeVisible (*light);
        // Brought to the front so the lights sit above the row's other children, such as the meter
        // overlay.
        light->toFront (false);
    }

    // While the gains are linked, light A alone stands for both channels.
    lightB->setVisible (! scInRow.linked);
    // Laid out again so that the new lights get bounds.
    scInRow.resized();
}

void LeftPanel::colourOnsetLights()
{
    const auto* raw = processor.apvts.getRawParameterValue (P::PID_ONSET_SOURCE);
    // The stored source is rounded to an int; a missing parameter is shown as the main source.
    const auto colour = sourceColour (raw != nullptr ? juce::roundToInt (raw->load()) : sourceMain);

    // The lights repaint on their own timers.
    lightA->lampColour = colour;
    lightB->lampColour = colour;
}

void LeftPanel::applySourceRule (int source, bool userChoice)
{
    const auto sidechain = source == sourceSidechain;

    if (scMonButton != nullptr)
    {
        // Monitoring needs the sidechain as the source, so with any other source the button is
        // disabled and dimmed.
        scMonButton->setEnabled (sidechain);
        scMonButton->setAlpha (sidechain ? 1.0f : dimmedAlpha);

        // Only the user's move away from the sidechain switches the monitor off: a state
        // that arrives keeps its own. A plain write, so no undo step and the redo history
        // stays; the button follows through its attachment.
        if (! sidechain && userChoice && ! processor.isReplacingState() && isOn (P::PID_SC_MON))
            write (P::PID_SC_MON, 0.0f);
    }

    // With MIDI as the source, the sidechain input row is dimmed and takes no input.
    scInRow.setAlpha (source == sourceMidi ? dimmedAlpha : 1.0f);
    scInRow.setEnabled (source != sourceMidi);
}

//==============================================================================
juce::Colour LeftPanel::scMonPulseColour (double seconds) noexcept
{
    // k = 0.95 + 0.05 cos(2 pi t); 255 k and 31 k are expanded so that the ends of the
    // swing come out exactly (0.95 - 0.05 is not 0.9 in binary).
    const auto swing = std::cos (juce::MathConstants<double>::twoPi * std::fmod (seconds, 1.0));
    // Example: at each whole second swing is 1, which gives red 255 and green and blue 31; half a
    // second later swing is -1, which gives about 229.5 for red and 28 for green and blue. One
    // full cycle lasts a second.
    const auto red = juce::roundToInt (0.95 * 255.0 + 0.05 * 255.0 * swing);
    const auto greenBlue = juce::roundToInt (0.95 * 31.0 + 0.05 * 31.0 * swing);
    return juce::Colour ((juce::uint8) red, (juce::uint8) greenBlue, (juce::uint8) greenBlue, (juce::uint8) 0xff);
}

void LeftPanel::updateScMonVisuals()
{
    if (scMonButton == nullptr)
        return;

    const auto* raw = processor.apvts.getRawParameterValue (P::PID_SC_MON);
    const auto on = raw != nullptr && raw->load() > 0.5f;

    if (on)
    {
        // Recoloured on every tick while on, so the button pulses at the timer's rate.
        scMonButton->setColour (juce::TextButton::buttonOnColourId,
                                scMonPulseColour (juce::Time::getMillisecondCounterHiRes() * 0.001));
        scMonButton->repaint();
    }
    else
    {
        scMonButton->setColour (juce::TextButton::buttonOnColourId, scMonOffColour);
    }

    // "scMon" stays on with another source (a state that arrives keeps its own), but the
    // engine monitors the sidechain only while it is the source.
    const auto* source = processor.apvts.getRawParameterValue (P::PID_ONSET_SOURCE);
    const auto monitoring = on && source != nullptr && juce::roundToInt (source->load()) == sourceSidechain;

    // The callback runs only when the effective monitoring changes, not on every tick; lastScMonOn
    // is updated even when no callback is set.
    if (monitoring != lastScMonOn && onScMonChanged)
        onScMonChanged (monitoring);

    lastScMonOn = monitoring;
}

void LeftPanel::timerCallback()
{
    // The lights follow the source parameter on every tick rather than on change notices.
    colourOnsetLights();

    if (scMonButton != nullptr)
        updateScMonVisuals();

    // Finishes a reapply that was put off while a state replacement was still under way.
    reapplyAfterReplacement();
}

//==============================================================================
bool LeftPanel::fractionsAgree() const
{
    // Compares normalised values exactly; only agreeing channels let a stored fraction link be
    // shown linked without copying A over B.
    return normalisedValue (P::PID_NUM_INDEX) == normalisedValue (P::PID_NUM_INDEX_B)
        && normalisedValue (P::PID_DEN_INDEX) == normalisedValue (P::PID_DEN_INDEX_B);
}

void LeftPanel::copyFraction (const char* fromId, const char* toId)
{
    // A state arriving on another thread meanwhile brings its own channel B.
    if (! processor.isReplacingState())
        write (toId, normalisedValue (fromId));
}

void LeftPanel::setFracLinked (bool on)
{
    // wasLinked keeps a second link from overwriting the B values that the first link saved.
    const auto wasLinked = fracLinked;
    fracLinked = on;
    fracLinkButton.setToggleState (on, juce::dontSendNotification);

    // The guard is set while a stored or host-set link is being applied, so the link parameter is
    // not written back.
    if (! applyingFracLink)
        write (P::PID_FRAC_LINK, on ? 1.0f : 0.0f);

    if (on)
    {
        if (! wasLinked)
        {
            savedNumB = normalisedValue (P::PID_NUM_INDEX_B);
            savedDenB = normalisedValue (P::PID_DEN_INDEX_B);
        }

        // Example: with A at index 3 and B at 5, B's 5 is saved and B becomes 3; unlinking later
        // writes 5 back.
        write (P::PID_NUM_INDEX_B, normalisedValue (P::PID_NUM_INDEX));
        write (P::PID_DEN_INDEX_B, normalisedValue (P::PID_DEN_INDEX));
        numGridB.setVisible (false);
        denGridB.setVisible (false);
    }
    else
    {
        numGridB.setVisible (true);
        denGridB.setVisible (true);
        // Restores what B held when the link was made, even if B's parameters changed while
        // linked.
        write (P::PID_NUM_INDEX_B, savedNumB);
        write (P::PID_DEN_INDEX_B, savedDenB);
    }

    repaint(); // the channel captions depend on the link
}

// The fraction link re-applied without an edit: B's indices become the saved ones.
void LeftPanel::showFracLinked (bool on)
{
    // Unlike setFracLinked, writes nothing: B's current indices become the saved ones, so a later
    // unlink keeps B as the state brought it.
    fracLinked = on;
    fracLinkButton.setToggleState (on, juce::dontSendNotification);
    numGridB.setVisible (! on);
    denGridB.setVisible (! on);
    savedNumB = normalisedValue (P::PID_NUM_INDEX_B);
    savedDenB = normalisedValue (P::PID_DEN_INDEX_B);
    repaint();
}

//==============================================================================
template <typename Row>
void LeftPanel::applyStoredLink (Row& row, const char* linkId, bool& guard, bool afterReplacement)
{
    // While held, the guard keeps the row's onLinkChanged from writing the link parameter as the
    // row is shown.
    const juce::ScopedValueSetter<bool> guarding (guard, true);

    // Linking channels that differ would copy A over B's own values, and a state that
    // arrives is no edit: such a link is shown unlinked and its parameter keeps its on.
    const auto shown = isOn (linkId) && row.channelsAgree();

    // After a replacement every row is shown again; otherwise only a row whose shown link differs
    // is touched.
    if (afterReplacement || shown != row.linked)
        row.showLinked (shown);
}

void LeftPanel::applyLinks (bool afterReplacement)
{
    {
        const juce::ScopedValueSetter<bool> guarding (applyingFracLink, true);
        const auto shown = isOn (P::PID_FRAC_LINK) && fractionsAgree(); // as applyStoredLink shows a row

        if (afterReplacement || shown != fracLinked)
            showFracLinked (shown);
    }

    applyStoredLink (scInRow, P::PID_SC_GAIN_LINK, applyingScGainLink, afterReplacement);
    applyStoredLink (scFilterRow, P::PID_SC_FILTER_LINK, applyingScFilterLink, afterReplacement);
    applyStoredLink (sensitivityRow, P::PID_SENSITIVITY_LINK, applyingSensitivityLink, afterReplacement);

    // Stored nowhere: linked exactly when that copies nothing. Without a new state the
    // user's own choice stays.
    if (afterReplacement)
        minDelRow.showLinked (minDelRow.channelsAgree());

    // The snapshot lets followStoredLinks tell which link parameters have changed since.
    rememberStoredLinks();
}

void LeftPanel::rememberStoredLinks()
{
    // Index i follows the numbering that followStoredLinks uses: 0 fractions, 1 gain, 2 filter, 3
    // sensitivity.
    for (size_t i = 0; i < std::size (storedLinkIds); ++i)
        storedLinksSeen[i] = isOn (storedLinkIds[i]);
}

void LeftPanel::reapplyLinksFromState()
{
    const auto replacements = processor.getStateReplacementCount();
    // Without a new replacement, replaced is false and rows are corrected only where their shown
    // link differs.
    const auto replaced = replacements != replacementsSeen;
    replacementsSeen = replacements;
    reapplyPending = false;
    applyLinks (replaced);
}

void LeftPanel::reapplyAfterReplacement()
{
    // A replacement on another thread may still be on its way: wait for the whole state.
    if (! reapplyPending || processor.isReplacingState())
        return;

    // Cleared before the count is checked, so one replacement leads to one reapply.
    reapplyPending = false;

    if (processor.getStateReplacementCount() != replacementsSeen)
        reapplyLinksFromState();
}

// An edit of a stored link (host automation, the generic editor) links or unlinks once;
// the guards keep it from being written back. Only a link whose parameter changed is
// followed: one shown unlinked over differing channels stays so while other values move.
void LeftPanel::followStoredLinks()
{
    // A state still arriving is incomplete; the reapply after it handles the links instead.
    if (processor.isReplacingState())
        return;

    // Reports whether a link's stored flag changed since it was last seen, and records the new
    // flag, so that each change is followed once.
    const auto changed = [this] (size_t link)
    {
        const auto stored = isOn (storedLinkIds[link]);
        const auto wasSeen = storedLinksSeen[link];
        storedLinksSeen[link] = stored;
        return stored != wasSeen;
    };

    const auto storedFractions = isOn (P::PID_FRAC_LINK);

    // changed (0) runs first, so the snapshot is updated even when the panel already shows the
    // stored link.
    if (changed (0) && storedFractions != fracLinked)
    {
        // An unlink that comes from a parameter edit keeps B's current indices: they are saved
        // here just before setFracLinked writes the saved values back.
        if (! storedFractions)
        {
            savedNumB = normalisedValue (P::PID_NUM_INDEX_B);
            savedDenB = normalisedValue (P::PID_DEN_INDEX_B);
        }

        // The guard stops setFracLinked from writing back the link parameter that was just edited.
        const juce::ScopedValueSetter<bool> guarding (applyingFracLink, true);
        setFracLinked (storedFractions);
    }

    const auto follow = [this, &changed] (size_t link, auto& row, bool& guard)
    {
        const auto stored = isOn (storedLinkIds[link]);

        // changed (link) runs before the comparison, which keeps the snapshot current whatever the
        // row shows.
        if (changed (link) && stored != row.linked)
        {
            const juce::ScopedValueSetter<bool> guarding (guard, true);
            row.setLinked (stored);
        }
    };

    follow (1, scInRow, applyingScGainLink);
    follow (2, scFilterRow, applyingScFilterLink);
    follow (3, sensitivityRow, applyingSensitivityLink);
}

void LeftPanel::parametersChanged (ParameterWatcher::Changes changes)
{
    if (changes.stateReplaced)
    {
        // The flag lets the timer finish the reapply if the replacement is still under way now.
        reapplyPending = true;
        reapplyAfterReplacement();
    }
    else if (changes.edited)
    {
        // Plain edits only move rows whose link parameter has changed.
        followStoredLinks();
    }
}

//==============================================================================
void LeftPanel::showFafoControls (bool on)
{
    // captions() reads this to decide whether the FAFO-only captions are drawn.
    fafoShown = on;

    for (auto* row : { (juce::Component*) &scFilterRow, (juce::Component*) &sensitivityRow, (juce::Component*) &minDelRow })
        row->setVisible (on);

    resized();
    repaint(); // the captions "20Hz-20kHz" and "SENSOR" depend on the mode
}

void LeftPanel::resized()
{
    const auto w = getWidth();
    const auto sx = (float) w / designWidth;
    const auto sy = (float) getHeight() / designHeight;
    // Both scalers truncate toward zero; jmax (1, ...) keeps the sizes at least one pixel on a
    // tiny panel.
    const auto x = [sx] (float units) { return (int) (units * sx); };
    const auto y = [sy] (float units) { return (int) (units * sy); };
    // Example: at 313 by 401 both scales are 0.5, so scInRow sits at y 22 and is 25 high.
    const auto rowHeight = juce::jmax (1, y (50.0f));
    const auto gridHeight = juce::jmax (1, y (37.0f));
    const auto numeratorWidth = juce::jmax (1, x (481.0f));
    const auto denominatorWidth = juce::jmax (1, x (592.0f));

    scInRow.setBounds (0, y (44.0f), w, rowHeight);
    onsetSourceRow.setBounds (0, y (98.0f), w, juce::jmax (1, y (32.0f)));
    // The FAFO rows keep their bounds while hidden, so showing them needs no other layout.
    scFilterRow.setBounds (0, y (138.0f), w, rowHeight);
    sensitivityRow.setBounds (0, y (335.0f), w, rowHeight);
    minDelRow.setBounds (0, y (389.0f), w, rowHeight);

    numGridA.setBounds (x (10.0f), y (495.0f), numeratorWidth, gridHeight);
    denGridA.setBounds (x (10.0f), y (536.0f), denominatorWidth, gridHeight);
    numGridB.setBounds (x (10.0f), y (651.0f), numeratorWidth, gridHeight);
    denGridB.setBounds (x (10.0f), y (692.0f), denominatorWidth, gridHeight);

    // Beside channel A's numerators, and no higher than their row.
    const auto linkSize = juce::jmin (28, gridHeight);
    // Centred on design x 604 and on the numerator row's middle. Example: with gridHeight 37 the
    // button is 28 square and its top lies at y (495) + 18 - 14.
    fracLinkButton.setBounds (x (604.0f) - linkSize / 2, y (495.0f) + gridHeight / 2 - linkSize / 2, linkSize, linkSize);
}

std::vector<LeftPanel::Caption> LeftPanel::captions() const
{
    // The captions are rebuilt on every paint from the current size, mode and fraction link.
    const DesignScale design (*this, designWidth, designHeight);
    const auto w = getWidth();
    const auto m = design.x (18.0f);
    const auto titleFont = getAveriaFont (titleFontHeight);
    const auto captionFont = getAveriaFont (captionFontHeight);

    std::vector<Caption> list;
    const auto add = [&list] (const juce::String& text, juce::Rectangle<int> box, const juce::Font& font,
                              juce::Justification justification, juce::Colour colour = captionColour)
    {
        list.push_back ({ FittedText::inBox (text, box, font, justification), colour });
    };

    add ("PULSOT SIDE", design.band (m, 18.0f, w - m, 44.0f), titleFont, juce::Justification::centredLeft);

    if (fafoShown)
    {
        add ("20Hz-20kHz", design.band (0, 188.0f, design.x (580.0f), 203.0f), titleFont, juce::Justification::centredRight);
        add ("SENSOR", design.band (m, 311.0f, w - m, 335.0f), titleFont, juce::Justification::centredLeft);
    }

    add ("FRACTIONS", design.band (m, 469.0f, w - m, 495.0f), titleFont, juce::Justification::centredLeft);

    const auto gridColumnWidth = juce::jmax (1, design.x (481.0f));

    // Channel captions appear only while unlinked, when B's grids are shown.
    if (! fracLinked)
    {
        add ("Chan A", design.band (design.x (10.0f), 471.0f, gridColumnWidth, 495.0f), titleFont, juce::Justification::centredRight,
             channelCaptionColour);
        add ("Chan B", design.band (design.x (10.0f), 627.0f, gridColumnWidth, 651.0f), titleFont, juce::Justification::centredRight,
             channelCaptionColour);
    }

    // "prime" under the denominators' last four cells.
    const auto primeWidth = (int) (0.15f * (float) w);
    // Example: at width 626 the box is 93 wide, as 0.15 times 626 is 93.9 truncated, and it starts
    // at 528 - 46 = 482.
    const auto primeX = design.x (528.0f) - primeWidth / 2;
    const auto addPrime = [&] (float top, float bottom)
    {
        // At least captionHeight high, even where the design band is thinner.
        add ("prime", { primeX, design.y (top), primeWidth, juce::jmax (captionHeight, design.y (bottom) - design.y (top)) }, captionFont,
             juce::Justification::centred);
    };

    addPrime (577.0f, 591.0f);

    if (! fracLinked)
        addPrime (733.0f, 747.0f);

    const auto captionX = design.x (195.0f);
    const auto captionWidth = juce::jmax (1, design.x (120.0f));
    const auto addGridCaptions = [&] (const FractionGrid& numerators, const FractionGrid& denominators)
    {
        // Placed from the grids' current bounds, so these captions are right only once resized has
        // run.
        add ("numerator", { captionX, numerators.getY() - captionHeight, captionWidth, captionHeight }, captionFont,
             juce::Justification::centredLeft);
        add ("denominator", { captionX, denominators.getBottom() + 4, captionWidth, captionHeight }, captionFont,
             juce::Justification::centredLeft);
    };

    addGridCaptions (numGridA, denGridA);

    if (! fracLinked)
        addGridCaptions (numGridB, denGridB);

    return list;
}

void LeftPanel::paint (juce::Graphics& g)
{
    // Fills the corners that the rounded rectangle leaves, but only with an opaque backdrop.
    if (backdrop.isOpaque())
        g.fillAll (backdrop);

    const DesignScale design (*this, designWidth, designHeight);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f * design.sy);

    // Along the bottom of the cascade display the editor lays over the panels.
    if (design.x (445.0f) > 0)
    {
        g.setColour (dividerColour);
        // The divider's y is the sum of two scaled design values, 148 and 313, moved up 4 pixels,
        // and it is 2 pixels thick.
        g.fillRect (design.x (135.0f), design.y (148.0f) + design.y (313.0f) - 4, design.x (445.0f), 2);
    }

    for (const auto& caption : captions())
    {
        g.setColour (caption.colour);
        caption.text.draw (g);
    }
}
