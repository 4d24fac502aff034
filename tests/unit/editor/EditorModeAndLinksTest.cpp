// The editor's logic across the panels: the FAFO/SANE switch, "Link All" (click, second
// click, double click), Reset with the values it keeps, Ctrl+Z and Ctrl+Y, and the
// re-synchronisation after a new state arrives.

#include "tests/unit/controls/ParameterActivity.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

// Writes a normalised 0–1 value through setValueNotifyingHost, so the host and the parameter's
// listeners hear of it as they would of an automated change.
void setNormalised (PulsotropeProcessor& processor, const char* id, float value)
{
    parameter (processor, id).setValueNotifyingHost (value);
}

// Reads the parameter's normalised 0–1 value, the scale setNormalised writes, so the two compare
// directly.
float normalised (PulsotropeProcessor& processor, const char* id)
{
    return parameter (processor, id).getValue();
}

// Returns the text of the first ComboBox among the direct children of top, or an empty string if
// there is none; grandchildren are not searched.
juce::String sliderText (const juce::Component& top)
{
    for (auto* child : top.getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            return box->getText();

    return {};
}

//==============================================================================
/** The FAFO-only controls of the three panels; channel B's time buttons follow their links. */
std::vector<juce::Component*> fafoOnlyControls (PulsotropeEditor& e)
{
    auto& l = e.leftPanel;
    auto& r = e.rightPanel;
    // The const_cast only lets the logo join this list of non-const pointers; expectMode only
    // reads visibility from it.
    return { &l.scFilterRow, &l.sensitivityRow, &l.minDelRow, &e.centerPanel.clearButton, &e.centerPanel.lockButton,
             const_cast<juce::ImageComponent*> (&e.centerPanel.getInitialsLogo()), &r.xFeedbackRow, &r.fadeLinkButton,
             &r.inertiaRow, &r.slewThrowGrid, &r.slewThrowLinkButton, &r.momentumRow, &r.outEqRow, &r.panRow,
             &r.slewTimeButtonA, &r.fadeTimeButtonA };
}

// Controls that expectMode requires to be visible in both modes.
std::vector<juce::Component*> alwaysShownControls (PulsotropeEditor& e)
{
    auto& l = e.leftPanel;
    auto& c = e.centerPanel;
    auto& r = e.rightPanel;
    return { &l.scInRow, &l.onsetSourceRow, &l.numGridA, &l.denGridA, &l.fracLinkButton, &c.readoutA, &c.readoutB,
             &c.modeButton, &c.linkAllButton, &c.resetButton, &r.inRow, &r.feedbackRow, &r.atkRow, &r.decayRow,
             &r.dryRow, &r.wetRow, &r.msModeButton, &r.sendButton };
}

// Checks every mode-dependent piece at once, so one call after each switch catches a panel or
// meter left in the other mode.
void expectMode (PulsotropeEditor& e, bool fafo)
{
    EXPECT_EQ (e.fafoActive, fafo);
    EXPECT_EQ (e.centerPanel.modeButton.isFafo, fafo);
    // A hint fade of zero means no hint animation is left running once the mode has settled.
    EXPECT_EQ (e.centerPanel.modeButton.hintFade, 0.0f);
    EXPECT_EQ (e.cascadeMeter.noBackground, fafo);
    // The cascade meter fades itself to 0.3 in FAFO through its own opacity field, while its
    // component alpha stays at 1.
    EXPECT_FLOAT_EQ (e.cascadeMeter.opacity, fafo ? 0.3f : 1.0f);
    EXPECT_FLOAT_EQ (e.cascadeMeter.getAlpha(), 1.0f) << "drawn faint, not through a layer";
    EXPECT_EQ (e.makerLogo.isVisible(), ! fafo);

    // Streaming the control's name makes a failure say which control has the wrong visibility.
    for (auto* control : fafoOnlyControls (e))
        EXPECT_EQ (control->isVisible(), fafo) << control->getName();

    for (auto* control : alwaysShownControls (e))
        EXPECT_TRUE (control->isVisible()) << control->getName();

    // Channel B's time buttons only in FAFO, and only while their links are off.
    EXPECT_EQ (e.rightPanel.slewTimeButtonB.isVisible(), fafo && ! e.rightPanel.slewThrowLinked);
    EXPECT_EQ (e.rightPanel.fadeTimeButtonB.isVisible(), fafo && ! e.rightPanel.fadeLinked);
}

/** Counts the calls of the editor's switch, passing them on. */
int& countSwitches (PulsotropeEditor& e)
{
    // Static so that the returned reference and the capture-free lambda below stay valid after
    // return; each call resets it, so all editors share one counter.
    static int calls;
    calls = 0;
    // The previous switch is copied into the wrapper so the real mode change still happens; only
    // the count is added.
    auto original = e.fafoSwitch;
    e.fafoSwitch = [original] (bool on) { ++calls; original (on); };
    return calls;
}

TEST (FafoSwitch, TheModeButtonSwitchesEverythingBothWaysAndWritesTheMode)
{
    EditorFixture f;
    auto& editor = f.open();
    expectMode (editor, false);

    click (editor.centerPanel.modeButton);
    // A click must both switch the view and write the stored mode, 1 for FAFO and 0 for SANE.
    EXPECT_EQ (f.raw (P::PID_FAFO_MODE), 1.0f);
    expectMode (editor, true);

    click (editor.centerPanel.modeButton);
    EXPECT_EQ (f.raw (P::PID_FAFO_MODE), 0.0f);
    expectMode (editor, false);
}

TEST (FafoSwitch, FollowsHostAutomationAndIgnoresTheModeItAlreadyShows)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& calls = countSwitches (editor);

    // The write comes from another thread, as host automation does; letEverythingArrive lets the
    // asynchronous update reach the editor on the message thread.
    std::thread ([&f] { setPlain (f.processor, P::PID_FAFO_MODE, 1.0f); }).join();
    letEverythingArrive();
    expectMode (editor, true);
    EXPECT_EQ (calls, 1);

    // Writing the same value again, and even forcing a sync, must not call the switch a second
    // time: the count stays at 1.
    std::thread ([&f] { setPlain (f.processor, P::PID_FAFO_MODE, 1.0f); }).join();
    letEverythingArrive();
    // An explicit sync would still call the switch if it compared against the wrong mode.
    editor.syncManualControlsFromState();
    EXPECT_EQ (calls, 1);
}

TEST (FafoSwitch, OpensInTheStoredModeWhenShownAndCallsTheSwitchOnlyForFafo)
{
    for (const auto fafo : { false, true })
    {
        EditorFixture f;
        setPlain (f.processor, P::PID_FAFO_MODE, fafo ? 1.0f : 0.0f);
        // Starting at -1 makes the later check fail if the callback given to open never ran,
        // because -1 matches neither 0 nor 1.
        int calls = -1;
        // The callback runs on the built editor before it is shown, so the wrapper counts only the
        // switch made when the editor is shown.
        f.open (PulsotropeEditor::defaultWidth, PulsotropeEditor::defaultHeight, [&calls] (PulsotropeEditor& e)
        {
            expectMode (e, false); // built in SANE, until the host shows it
            calls = 0;
            auto original = e.fafoSwitch;
            // calls is captured by reference; it lives in the loop body, which outlasts the
            // editor's use here.
            e.fafoSwitch = [original, &calls] (bool on) { ++calls; original (on); };
        });

        expectMode (*f.editor, fafo);
        // SANE is the mode the editor is built in, so only a stored FAFO needs the switch: 1 call
        // for FAFO, 0 for SANE.
        EXPECT_EQ (calls, fafo ? 1 : 0);
    }
}

TEST (SyncManualControls, RunsEachTimeTheEditorIsShown)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& row = editor.leftPanel.scInRow;
    // The sidechain gain link is on by default; the test needs it on, so that a stale off state is
    // visible.
    ASSERT_TRUE (row.linked);

    editor.setVisible (false);
    {
        // The toggle no longer says what "scGainLink" stores.
        const juce::ScopedValueSetter<bool> unwritten (editor.leftPanel.applyingScGainLink, true);
        // With applyingScGainLink held true, the row shows unlinked without writing
        // PID_SC_GAIN_LINK, which keeps 1; the setter restores the flag when the scope ends.
        row.showLinked (false);
    }
    // Hiding an editor that is already hidden must not trigger a sync either.
    editor.setVisible (false);
    EXPECT_FALSE (row.linked) << "hiding re-synchronises nothing";

    // Showing runs the sync, which rereads the stored 1 and links the row again.
    editor.setVisible (true);
    EXPECT_TRUE (row.linked);
    EXPECT_EQ (f.raw (P::PID_SC_GAIN_LINK), 1.0f);
}

TEST (FafoSwitch, ShowsChannelBsTimeButtonsOnlyWhileTheirLinksAreOff)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& r = editor.rightPanel;
    // In FAFO both links start on, so only channel A's time buttons appear.
    click (editor.centerPanel.modeButton);
    EXPECT_TRUE (r.slewTimeButtonA.isVisible());
    EXPECT_FALSE (r.slewTimeButtonB.isVisible());
    EXPECT_FALSE (r.fadeTimeButtonB.isVisible());

    r.setSlewThrowLinked (false);
    r.setFadeLinked (false);
    EXPECT_TRUE (r.slewTimeButtonB.isVisible());
    EXPECT_TRUE (r.fadeTimeButtonB.isVisible());

    // Back in SANE, B's buttons hide even with their links off, since they are FAFO-only.
    click (editor.centerPanel.modeButton);
    EXPECT_FALSE (r.slewTimeButtonB.isVisible());
    EXPECT_FALSE (r.fadeTimeButtonB.isVisible());
}

//==============================================================================
/** Every link "Link All" drives, in registry order, and the pan row it never touches. */
struct LinkEntry
{
    // Label used in failure messages.
    const char* name;
    // Reads whether this link is currently on in the given editor.
    std::function<bool (PulsotropeEditor&)> linked;
};

const std::vector<LinkEntry>& linkEntries()
{
    // Built once; its order fixes the index of each bool in linkStates and in every expected
    // vector passed to expectLinks.
    static const std::vector<LinkEntry> entries {
        { "SC In", [] (PulsotropeEditor& e) { return e.leftPanel.scInRow.linked; } },
        { "In", [] (PulsotropeEditor& e) { return e.rightPanel.inRow.linked; } },
        { "Feedback", [] (PulsotropeEditor& e) { return e.rightPanel.feedbackRow.linked; } },
        { "Dry", [] (PulsotropeEditor& e) { return e.rightPanel.dryRow.linked; } },
        { "Wet", [] (PulsotropeEditor& e) { return e.rightPanel.wetRow.linked; } },
        { "Sensitivity", [] (PulsotropeEditor& e) { return e.leftPanel.sensitivityRow.linked; } },
        { "Min Del", [] (PulsotropeEditor& e) { return e.leftPanel.minDelRow.linked; } },
        { "xFeedback", [] (PulsotropeEditor& e) { return e.rightPanel.xFeedbackRow.linked; } },
        { "Decay", [] (PulsotropeEditor& e) { return e.rightPanel.decayRow.linked; } },
        { "Atk", [] (PulsotropeEditor& e) { return e.rightPanel.atkRow.linked; } },
        { "SC Filter", [] (PulsotropeEditor& e) { return e.leftPanel.scFilterRow.linked; } },
        { "Out EQ", [] (PulsotropeEditor& e) { return e.rightPanel.outEqRow.linked; } },
        { "fractions", [] (PulsotropeEditor& e) { return e.leftPanel.fracLinked; } },
        { "slew/throw", [] (PulsotropeEditor& e) { return e.rightPanel.slewThrowLinked; } },
        { "fade", [] (PulsotropeEditor& e) { return e.rightPanel.fadeLinked; } },
    };
    return entries;
}

// One bool per entry, in linkEntries order, so vectors taken at different times can be compared
// whole.
std::vector<bool> linkStates (PulsotropeEditor& e)
{
    std::vector<bool> states;

    for (const auto& entry : linkEntries())
        states.push_back (entry.linked (e));

    return states;
}

void expectLinks (PulsotropeEditor& e, const std::vector<bool>& expected, const char* when)
{
    const auto states = linkStates (e);

    // expected must hold at least as many bools as linkEntries; the index also picks the name
    // reported on failure.
    for (size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ (states[i], expected[i]) << when << ": " << linkEntries()[i].name;
}

/** Unlinks a mixture of links by the user's operations and moves channel B of some of
    them away from A. */
void unlinkAMixture (EditorFixture& f)
{
    // Five links are turned off by the editor's own setters, then B of three of them is moved away
    // from A.
    auto& e = *f.editor;
    e.leftPanel.scInRow.setLinked (false);
    e.rightPanel.feedbackRow.setLinked (false);
    e.rightPanel.setFadeLinked (false);
    e.leftPanel.setFracLinked (false);
    e.rightPanel.outEqRow.setLinked (false);
    // 0.8 and 0.9 are normalised values, while the numerator index 5 is written as a plain value,
    // and is checked later through raw.
    setNormalised (f.processor, P::PID_SC_GAIN_B, 0.8f);
    setNormalised (f.processor, P::PID_FEEDBACK_B, 0.9f);
    setPlain (f.processor, P::PID_NUM_INDEX_B, 5.0f);
    letEverythingArrive();
}

TEST (LinkAll, ClickLinksEverythingSecondClickRestoresTheMixtureDoubleClickUnlinksAll)
{
    EditorFixture f;
    auto& editor = f.open();
    unlinkAMixture (f);
    // The mixture is captured only after letEverythingArrive, so it holds what the editor shows.
    const auto mixture = linkStates (editor);
    const std::vector<bool> all (mixture.size(), true), none (mixture.size(), false);
    // If the mixture were all linked, the first click would change nothing and the test would
    // prove nothing.
    ASSERT_NE (mixture, all);

    // The pan row's state, the undo depth and a write counter are all taken now, so later checks
    // see only what Link All does.
    const auto panLinked = editor.rightPanel.panRow.linked;
    const auto undoSteps = f.processor.undoStack.size();
    ParameterActivity activity (f.processor);
    auto& button = editor.centerPanel.linkAllButton;

    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::vector<bool> links;
        bool buttonOn;
        float linkAllParameter;
    };

    // Each pair of clicks is done twice to show the remembered mixture survives a restore; the
    // double click is sent with a click count of 2 at (5, 5).
    const Step steps[] = {
        { "first click", [&button] { click (button); }, all, true, 1.0f },
        { "second click", [&button] { click (button); }, mixture, false, 0.0f },
        { "click on again", [&button] { click (button); }, all, true, 1.0f },
        { "click off again", [&button] { click (button); }, mixture, false, 0.0f },
        { "double click", [&button] { button.mouseDoubleClick (mouseEventAt (button, { 5.0f, 5.0f }, {}, 2)); }, none, false, 0.0f },
    };

    for (const auto& step : steps)
    {
        step.act();
        letEverythingArrive();
        expectLinks (editor, step.links, step.what);
        EXPECT_EQ (button.getToggleState(), step.buttonOn) << step.what;
        EXPECT_EQ (f.raw (P::PID_LINK_ALL), step.linkAllParameter) << step.what;
        EXPECT_EQ (editor.rightPanel.panRow.linked, panLinked) << step.what;

        // Linking copies A onto B: feedback B matches A's normalised value and the numerator index
        // matches.
        if (step.links == all)
        {
            EXPECT_EQ (normalised (f.processor, P::PID_FEEDBACK_B), normalised (f.processor, P::PID_FEEDBACK_A));
            EXPECT_EQ (f.raw (P::PID_NUM_INDEX_B), f.raw (P::PID_NUM_INDEX));
            EXPECT_EQ (f.raw (P::PID_SC_GAIN_LINK), 1.0f);
        }
        else if (step.links == mixture)
        {
            EXPECT_FLOAT_EQ (normalised (f.processor, P::PID_FEEDBACK_B), 0.9f) << "B's own value back";
            EXPECT_FLOAT_EQ (normalised (f.processor, P::PID_SC_GAIN_B), 0.8f);
            EXPECT_EQ (f.raw (P::PID_NUM_INDEX_B), 5.0f);
            EXPECT_EQ (f.raw (P::PID_SC_GAIN_LINK), 0.0f);
        }
    }

    // Link All writes without begin/end gestures and records nothing on the undo stack.
    EXPECT_EQ (activity.gesturesBegun, 0) << "plain host-notifying writes";
    EXPECT_EQ (f.processor.undoStack.size(), undoSteps);
}

TEST (LinkAll, ASecondClickBeforeAnyFirstRestoresTheStatesOfRegistration)
{
    EditorFixture f;
    // Written before open, so the registration records the fractions as unlinked and B's numerator
    // index as 3.
    setPlain (f.processor, P::PID_FRAC_LINK, 0.0f);
    setPlain (f.processor, P::PID_NUM_INDEX_B, 3.0f);
    auto& editor = f.open();

    const auto& logic = editor.linkAllLogic;
    // 10 rows, 1 dual row and 4 link getters make 15, the number of entries in linkEntries.
    EXPECT_EQ (logic.rows.size(), 10u);
    EXPECT_EQ (logic.dualRows.size(), 1u);
    EXPECT_EQ (logic.linkGetters.size(), 4u);
    EXPECT_FALSE (logic.linkDefaults[1]) << "the fractions start as stored";
    // Before any click, the remembered states are the registration defaults.
    EXPECT_EQ (logic.rowRemembered, logic.rowDefaults);
    EXPECT_EQ (logic.linkRemembered, logic.linkDefaults);

    // Turned off without having been on: the registration states come back.
    editor.leftPanel.setFracLinked (true);
    // The button is made to look on without a first click running, so the click below acts as a
    // second click with nothing remembered since registration.
    editor.centerPanel.linkAllButton.setToggleState (true, juce::dontSendNotification);
    click (editor.centerPanel.linkAllButton);
    // The fractions go back to their registered off state, and B's numerator keeps 3.
    EXPECT_FALSE (editor.leftPanel.fracLinked);
    EXPECT_EQ (f.raw (P::PID_NUM_INDEX_B), 3.0f);
}

//==============================================================================
/** Some edits, FAFO, "Link All" on and then some links off with B apart. */
void changeALot (EditorFixture& f)
{
    auto& e = *f.editor;
    // The feedback drag is made first, then FAFO and Link All, then four links off with B moved in
    // each, so Reset has every kind of state to undo.
    dragTo (f.processor, P::PID_FEEDBACK_A, 0.7f);
    click (e.centerPanel.modeButton);
    click (e.centerPanel.linkAllButton);
    e.rightPanel.feedbackRow.setLinked (false);
    e.rightPanel.setSlewThrowLinked (false);
    e.rightPanel.outEqRow.setLinked (false);
    e.leftPanel.minDelRow.setLinked (false);
    setNormalised (f.processor, P::PID_FEEDBACK_B, 0.2f);
    setPlain (f.processor, P::PID_SLEW_FRACTION_B, 4.0f);
    setPlain (f.processor, P::PID_OUT_FILT_HP_B, 400.0f);
    setPlain (f.processor, P::PID_MIN_DEL_B, 80.0f);
    letEverythingArrive();
}

// Clicks Reset and lets its asynchronous updates reach the editor.
void pressReset (PulsotropeEditor& e)
{
    click (e.centerPanel.resetButton);
    letEverythingArrive();
}

TEST (Reset, RecordsOneStepRelinksTurnsLinkAllOffAndCtrlZTakesEverythingBack)
{
    EditorFixture f;
    auto& editor = f.open();
    changeALot (f);
    ASSERT_FALSE (editor.rightPanel.feedbackRow.linked);
    const auto before = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();
    ParameterActivity activity (f.processor);

    pressReset (editor);

    // The whole reset is one undo step, and it clears the redo stack.
    EXPECT_EQ (f.processor.undoStack.size(), undoSteps + 1);
    EXPECT_TRUE (f.processor.redoStack.empty());
    EXPECT_EQ (activity.gesturesBegun, 0);
    expectLinks (editor, std::vector<bool> (linkEntries().size(), true), "after Reset");
    EXPECT_FALSE (editor.centerPanel.linkAllButton.getToggleState());
    EXPECT_EQ (f.raw (P::PID_LINK_ALL), 0.0f);
    expectMode (editor, false);
    // 0.33 is the feedback both channels return to, replacing 0.7 on A and 0.2 on B.
    EXPECT_FLOAT_EQ (f.raw (P::PID_FEEDBACK_A), 0.33f);
    EXPECT_FLOAT_EQ (f.raw (P::PID_FEEDBACK_B), 0.33f);
    EXPECT_FALSE (f.processor.isPresetModified());
    // Reset also forgets the mixture Link All remembered, so a later second click restores the
    // defaults.
    EXPECT_EQ (editor.linkAllLogic.rowRemembered, editor.linkAllLogic.rowDefaults);
    EXPECT_EQ (editor.linkAllLogic.linkRemembered, editor.linkAllLogic.linkDefaults);

    // One Ctrl+Z restores every value, FAFO, and the links that were off.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    letEverythingArrive();
    EXPECT_EQ (allValues (f.processor), before);
    expectMode (editor, true);
    EXPECT_FALSE (editor.rightPanel.feedbackRow.linked);
    EXPECT_FALSE (editor.rightPanel.slewThrowLinked);
}

TEST (Reset, LeavesALinkOfTheEditorUnlinkedWhileAValueTheResetKeepsDiffers)
{
    // The reset leaves the fixed glide and throw times alone: linking would copy A's.
    EditorFixture f;
    auto& editor = f.open();
    editor.rightPanel.setSlewThrowLinked (false);
    setPlain (f.processor, P::PID_SLEW_MS_B, 300.0f);
    letEverythingArrive();

    // After the reset, the kept 300 ms on B still differs from A, so the slew/throw link stays
    // off, while feedback, reset to agreeing values, is linked.
    pressReset (editor);
    EXPECT_FALSE (editor.rightPanel.slewThrowLinked);
    EXPECT_FLOAT_EQ (f.raw (P::PID_SLEW_MS_B), 300.0f);
    EXPECT_TRUE (editor.rightPanel.feedbackRow.linked);
}

struct ResetCase
{
    const char* what;
    // Sets the processor's stickyScGain before the reset.
    bool stickyScGain;
    bool scInLinkedAfter; // the sidechain gains reset when not sticky, and then agree
};

// Empty fixture that only lets ResetCase drive the parameterised test.
class ResetKeeps : public ::testing::TestWithParam<ResetCase> {};

TEST_P (ResetKeeps, ThePreservedAndStickyValuesOfBothChannelsAndShowsTheirRowsUnlinked)
{
    const auto& c = GetParam();
    EditorFixture f;
    auto& editor = f.open();
    // Set before the reset, so it decides whether the sidechain gains survive it.
    f.processor.stickyScGain = c.stickyScGain;

    // Input gains 1.2 and 0.5, wet B 0.3 against its A, and sidechain gains 1.5 and 0.25 are all
    // left apart with their links off.
    editor.rightPanel.inRow.setLinked (false);
    editor.rightPanel.wetRow.setLinked (false);
    editor.leftPanel.scInRow.setLinked (false);
    setPlain (f.processor, P::PID_IN_GAIN_A, 1.2f);
    setPlain (f.processor, P::PID_IN_GAIN_B, 0.5f);
    setPlain (f.processor, P::PID_WET_GAIN_B, 0.3f);
    setPlain (f.processor, P::PID_SC_GAIN_A, 1.5f);
    setPlain (f.processor, P::PID_SC_GAIN_B, 0.25f);
    letEverythingArrive();

    const auto before = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();
    ParameterActivity activity (f.processor);

    pressReset (editor);
    EXPECT_EQ (f.processor.undoStack.size(), undoSteps + 1);
    EXPECT_EQ (activity.gesturesBegun, 0);

    // Input and wet gains come through the reset unchanged in both channels; nothing is copied
    // from A to B.
    for (const auto* id : { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B })
        EXPECT_EQ (f.raw (id), before.at (id)) << id << ": kept, nothing copied over it";

    EXPECT_FALSE (editor.rightPanel.inRow.linked);
    EXPECT_FALSE (editor.rightPanel.wetRow.linked);
    EXPECT_TRUE (editor.rightPanel.inRow.sliderB.isVisible());
    // Each link parameter is rewritten to match what its row shows after the reset: 0 where the
    // kept gains differ, 1 for dry, whose gains agree.
    EXPECT_EQ (f.raw (P::PID_IN_GAIN_LINK), 0.0f) << "the parameter says what the row shows";
    EXPECT_EQ (f.raw (P::PID_WET_GAIN_LINK), 0.0f);
    EXPECT_TRUE (editor.rightPanel.dryRow.linked) << "its gains agree";
    EXPECT_EQ (f.raw (P::PID_DRY_GAIN_LINK), 1.0f);

    // Sticky: 1.5 and 0.25 are kept and differ, so the row stays unlinked. Not sticky: both become
    // 1.0 and agree, so it links.
    EXPECT_EQ (editor.leftPanel.scInRow.linked, c.scInLinkedAfter);
    EXPECT_EQ (f.raw (P::PID_SC_GAIN_LINK), c.scInLinkedAfter ? 1.0f : 0.0f);

    if (c.stickyScGain)
    {
        EXPECT_FLOAT_EQ (f.raw (P::PID_SC_GAIN_A), 1.5f);
        EXPECT_FLOAT_EQ (f.raw (P::PID_SC_GAIN_B), 0.25f);
    }
    else
    {
        EXPECT_EQ (f.raw (P::PID_SC_GAIN_A), 1.0f);
        EXPECT_EQ (f.raw (P::PID_SC_GAIN_B), 1.0f);
    }

    EXPECT_FALSE (f.processor.isPresetModified()) << "the reset state is the clean one";

    // The editor's follow-up re-applies nothing differently.
    const auto afterReset = allValues (f.processor);
    // The sync must find every parameter already matching the editor and write nothing.
    editor.syncManualControlsFromState();
    letEverythingArrive();
    EXPECT_EQ (allValues (f.processor), afterReset);

    // The single undo step restores the values from before the reset, the sticky case included.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    letEverythingArrive();
    EXPECT_EQ (allValues (f.processor), before);
}

// Gives each instance a readable suffix; the case's what field is not used for the name.
std::string resetCaseName (const ::testing::TestParamInfo<ResetCase>& info)
{
    return info.param.stickyScGain ? "StickySidechainGain" : "SidechainGainNotSticky";
}

// The two cases differ only in stickiness, which decides whether the sidechain row ends linked.
INSTANTIATE_TEST_SUITE_P (Sticky, ResetKeeps,
                          ::testing::Values (ResetCase { "sticky", true, false }, ResetCase { "not sticky", false, true }),
                          resetCaseName);

//==============================================================================
TEST (EditorKeys, CtrlZUndoesAndCtrlYRedoesInEitherCaseAndNothingElseIsUsed)
{
    EditorFixture f;
    auto& editor = f.open();
    // Moves feedback A from 0.33 to 0.8 as one undo step; the keys below move it between these two
    // values.
    dragTo (f.processor, P::PID_FEEDBACK_A, 0.8f);

    struct Case
    {
        juce::KeyPress key;
        bool used;
        float feedbackAfter;
    };

    using M = juce::ModifierKeys;
    // Shift, Alt and a plain z are declined and change nothing; then Ctrl with either case
    // alternates undo and redo, so the one step goes back to 0.33 and forward to 0.8 twice.
    const Case cases[] = {
        { juce::KeyPress ('z', M::ctrlModifier | M::shiftModifier, 0), false, 0.8f },
        { juce::KeyPress ('z', M::altModifier, 0), false, 0.8f },
        { juce::KeyPress ('z', 0, 'z'), false, 0.8f },
        { juce::KeyPress ('Z', M::ctrlModifier, 0), true, 0.33f },
        { juce::KeyPress ('Y', M::ctrlModifier, 0), true, 0.8f },
        { juce::KeyPress ('z', M::ctrlModifier, 0), true, 0.33f },
        { juce::KeyPress ('y', M::ctrlModifier, 0), true, 0.8f },
    };

    for (const auto& c : cases)
    {
        // keyPressed returns whether the editor used the key; letEverythingArrive lets an undo or
        // redo reach the parameter.
        EXPECT_EQ (editor.keyPressed (c.key), c.used) << c.key.getTextDescription();
        letEverythingArrive();
        EXPECT_FLOAT_EQ (f.raw (P::PID_FEEDBACK_A), c.feedbackAfter) << c.key.getTextDescription();
    }
}

TEST (EditorKeys, CtrlZWithNothingToUndoChangesNothingNotEvenTheModifiedMarker)
{
    EditorFixture f;
    auto& editor = f.open();
    // With an empty undo stack, Ctrl+Z has nothing to act on.
    ASSERT_TRUE (f.processor.undoStack.empty());

    // A change the top bar has not marked yet (it looks every 250 ms).
    setPlain (f.processor, P::PID_FEEDBACK_B, 0.9f);
    // The values and the top bar's combo box text are taken before the keys, so any change either
    // key makes can be seen.
    const auto values = allValues (f.processor);
    const auto shown = sliderText (editor.topPanel);
    ParameterActivity activity (f.processor);

    // Both keys are still reported as used, although no parameter is written and nothing is marked
    // modified.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('y', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (sliderText (editor.topPanel), shown);
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (allValues (f.processor), values);
}

//==============================================================================
TEST (SyncManualControls, AfterAHostRestoreShowsTheStoredLinksFadeModesAndModeWritingNothing)
{
    // The state a host restores: sidechain gains apart with their link off, FAFO,
    // channel B's fade in milliseconds, feedback apart.
    PulsotropeProcessor source;
    // The state is built in a separate processor, so stateOf captures it without an editor
    // involved.
    setPlain (source, P::PID_SC_GAIN_LINK, 0.0f);
    setPlain (source, P::PID_SC_GAIN_A, 1.5f);
    setPlain (source, P::PID_SC_GAIN_B, 0.5f);
    setPlain (source, P::PID_FAFO_MODE, 1.0f);
    setPlain (source, P::PID_FADE_RELATIVE_B, 0.0f);
    setPlain (source, P::PID_FEEDBACK_B, 0.6f);
    const auto state = stateOf (source);

    EditorFixture f;
    auto& editor = f.open();
    // The restore happens with the editor already open, as a host's does.
    restore (f.processor, state);

    // The counter starts after the restore, so it counts only what the sync writes.
    ParameterActivity activity (f.processor);
    editor.syncManualControlsFromState();
    letEverythingArrive();

    // The sync only shows the restored state: no writes, and every value equals the source's.
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (allValues (f.processor), allValues (source));
    EXPECT_FALSE (editor.leftPanel.scInRow.linked);
    EXPECT_TRUE (editor.leftPanel.scInRow.sliderB.isVisible());
    EXPECT_FALSE (editor.rightPanel.feedbackRow.linked);
    // B's fade button follows the stored PID_FADE_RELATIVE_B of 0, while A's stays on.
    EXPECT_TRUE (editor.rightPanel.fadeTimeButtonA.getToggleState());
    EXPECT_FALSE (editor.rightPanel.fadeTimeButtonB.getToggleState());
    EXPECT_FALSE (editor.rightPanel.fadeLinked);
    EXPECT_TRUE (editor.rightPanel.fadeTimeButtonB.isVisible());
    // The restored FAFO mode is shown, and with the fade link off B's fade button is visible.
    expectMode (editor, true);
}
} // namespace
