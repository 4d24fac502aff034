/*
 * Drives the three buttons that hold back a single click the way a user would. A click is
 * triggerClick followed by a pass of the message loop. The single click only acts when the test
 * calls the button's 500 ms timer callback by hand. A double click is two clicks plus the
 * mouseDoubleClick event, which leaves no timer running. ClearHoldButton and LockButton sit on a
 * ProcessorFixture's parameter tree and are checked through raw parameter values, button text and
 * toggle state. BeforeAfterButton is checked through its owner's two callbacks. Display refreshes
 * are posted, so each check of text or toggle comes after a runMessageLoop.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/BeforeAfterButton.h"
#include "ui/controls/ClearHoldButton.h"
#include "ui/controls/LockButton.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pulsotrope::testing;

namespace
{
// Used as the modifiers of the synthesized double-click event, so it reads as a left-button double
// click.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

void click (juce::Button& button)
{
    // triggerClick delivers the click through the message queue, so the loop has to run before the
    // button has reacted and any check is meaningful.
    button.triggerClick();
    runMessageLoop();
}

/** Two clicks and the double-click event, as JUCE delivers a double click. */
void doubleClick (juce::Button& button)
{
    click (button);
    click (button);
    // Click count 2 at (2, 2), inside the button. Each of the two clicks above restarted the
    // single-click timer, and the tests expect this event to leave it stopped.
    button.mouseDoubleClick (mouseEventAt (button, { 2.0f, 2.0f }, leftButton, 2));
}

/** Ticks the pending single-click timer as if 500 ms had passed. */
void letTheSingleClickFire (ClickDeferringButton& button)
{
    // Stops the test if no single click is pending, so a test cannot pass by firing a timer that
    // was never started.
    ASSERT_TRUE (button.isTimerRunning());
    EXPECT_EQ (button.getTimerInterval(), 500);
    // Calling the callback directly stands in for the 500 ms wait. The timer must be stopped
    // afterwards, or the deferred action could run a second time.
    button.timerCallback();
    EXPECT_FALSE (button.isTimerRunning());
    runMessageLoop(); // the parameter listeners' refresh
}

/** Counts change gestures on the parameters it watches. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Both the begin and the end of a gesture land here, so one complete gesture adds 2.
    void parameterGestureChanged (int, bool) override { ++gestures; }
    int gestures = 0;
};
} // namespace

TEST (ClearHoldButton, HoldOffSingleClickClearsLate)
{
    ProcessorFixture fixture;
    ClearHoldButton button (fixture.tree, "holdMode");
    int clears = 0;
    button.onClear = [&] { ++clears; };

    EXPECT_EQ (button.getButtonText(), "Clear");
    EXPECT_EQ (button.getTooltip(), juce::String::fromUTF8 ("Click: clear the delay and start over.\n"
                                                            "Double-click: hold \xe2\x80\x94 clear at each onset (click to release)."));

    click (button);
    EXPECT_EQ (clears, 0); // held back
    // Only the timer's firing performs the clear, so exactly one clear follows.
    letTheSingleClickFire (button);
    EXPECT_EQ (clears, 1);
    EXPECT_FALSE (button.getToggleState()); // clicks never toggle it
    // A single click with hold off clears the delay but leaves holdMode untouched.
    EXPECT_FLOAT_EQ (fixture.raw ("holdMode"), 0.0f);
}

TEST (ClearHoldButton, DoubleClickSwitchesHoldOnWithoutClearing)
{
    ProcessorFixture fixture;
    ClearHoldButton button (fixture.tree, "holdMode");
    int clears = 0;
    button.onClear = [&] { ++clears; };

    GestureCounter gestures;
    fixture.tree.getParameter ("holdMode")->addListener (&gestures);

    doubleClick (button);
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FLOAT_EQ (fixture.raw ("holdMode"), 1.0f);
    EXPECT_EQ (gestures.gestures, 0); // a host-notifying write outside any gesture

    runMessageLoop();
    EXPECT_EQ (button.getButtonText(), "Hold");
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clears, 0);

    fixture.tree.getParameter ("holdMode")->removeListener (&gestures);
}

TEST (ClearHoldButton, HoldOnReleasesOnSingleAndDoubleClick)
{
    // Runs the same release check for both paths, each time with a fresh fixture whose holdMode
    // starts at 1.
    for (const bool useDoubleClick : { false, true })
    {
        ProcessorFixture fixture;
        fixture.setRaw ("holdMode", 1.0f);
        ClearHoldButton button (fixture.tree, "holdMode");
        int clears = 0;
        button.onClear = [&] { ++clears; };
        EXPECT_EQ (button.getButtonText(), "Hold");

        if (useDoubleClick)
            doubleClick (button);
        else
        {
            click (button);
            letTheSingleClickFire (button);
        }

        runMessageLoop();
        // Streaming the flag labels a failure with the path that caused it.
        EXPECT_FLOAT_EQ (fixture.raw ("holdMode"), 0.0f) << useDoubleClick;
        EXPECT_EQ (button.getButtonText(), "Clear");
        // Releasing hold never calls onClear, although a single click with hold off does.
        EXPECT_EQ (clears, 0);
    }
}

TEST (ClearHoldButton, TwoSeparateClicksActOnceAfterTheSecond)
{
    ProcessorFixture fixture;
    ClearHoldButton button (fixture.tree, "holdMode");
    int clears = 0;
    button.onClear = [&] { ++clears; };

    click (button);
    click (button); // restarts the timer: no double-click event followed
    letTheSingleClickFire (button);
    // Two clicks without the double-click event give one clear, not two, because both share the
    // one pending timer.
    EXPECT_EQ (clears, 1);
}

TEST (ClearHoldButton, FollowsTheParameterFromAnywhere)
{
    ProcessorFixture fixture;
    ClearHoldButton button (fixture.tree, "holdMode");

    fixture.setRaw ("holdMode", 1.0f); // host automation, a preset, undo
    EXPECT_EQ (button.getButtonText(), "Clear"); // only posted
    runMessageLoop();
    EXPECT_EQ (button.getButtonText(), "Hold");
    EXPECT_TRUE (button.getToggleState());
}

//==============================================================================
TEST (LockButton, CyclesThroughItsThreeStates)
{
    ProcessorFixture fixture;
    LockButton button (fixture.tree, "lockDelay", "lockAudio");
    EXPECT_EQ (button.getButtonText(), "Lock");
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff285868u);
    EXPECT_EQ (button.getTooltip(), "Off: single = Lock Time, double = Freeze\nActive: single swaps mode, double releases");

    struct Step
    {
        bool doubleClick;
        const char* text;
        float delay, audio;
    };

    // Each row is the input followed by the expected text and raw values. From Lock, a single
    // click gives Lock Time (delay 1, audio 0), and further single clicks swap Lock Time and
    // Freeze. A double click goes from Lock to Freeze, and from either active state back to Lock.
    const Step steps[] = {
        { false, "Lock Time", 1.0f, 0.0f },
        { false, "Freeze", 1.0f, 1.0f },
        { false, "Lock Time", 1.0f, 0.0f },
        { true, "Lock", 0.0f, 0.0f },
        { true, "Freeze", 1.0f, 1.0f },
        { true, "Lock", 0.0f, 0.0f },
        { false, "Lock Time", 1.0f, 0.0f },
        { true, "Lock", 0.0f, 0.0f },
    };

    for (const auto& step : steps)
    {
        if (step.doubleClick)
            doubleClick (button);
        else
        {
            click (button);
            letTheSingleClickFire (button);
        }

        runMessageLoop();
        EXPECT_EQ (button.getButtonText(), step.text);
        // The toggle follows lockDelay alone, so it is on for both Lock Time and Freeze.
        EXPECT_EQ (button.getToggleState(), step.delay > 0.5f);
        EXPECT_FLOAT_EQ (fixture.raw ("lockDelay"), step.delay) << step.text;
        EXPECT_FLOAT_EQ (fixture.raw ("lockAudio"), step.audio) << step.text;
    }
}

TEST (LockButton, AnAudioLockWithoutATimeLockIsUndone)
{
    ProcessorFixture fixture;
    LockButton button (fixture.tree, "lockDelay", "lockAudio");

    fixture.setRaw ("lockAudio", 1.0f); // from the host while the time is not locked
    // Run twice, so that a write made in reaction to the first delivery is itself delivered before
    // the checks.
    runMessageLoop();
    runMessageLoop();

    EXPECT_FLOAT_EQ (fixture.raw ("lockDelay"), 0.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("lockAudio"), 0.0f);
    EXPECT_EQ (button.getButtonText(), "Lock");
    EXPECT_EQ (button.getMode(), LockButton::LockMode::Off);
}

TEST (LockButton, KeepsAStoredAudioOnlyLock)
{
    // The engine freezes the audio on "lockAudio" alone, so a state that stores it must
    // stay as stored: neither building the button nor a restore of the state undoes it.
    ProcessorFixture source;
    source.setRaw ("lockAudio", 1.0f);
    // The stored state has lockAudio at 1 and lockDelay at 0, the combination that must survive a
    // restore.
    const auto stored = stateOf (source.processor);

    ProcessorFixture fixture;
    fixture.setRaw ("lockAudio", 1.0f);
    LockButton button (fixture.tree, "lockDelay", "lockAudio");
    runMessageLoop();
    EXPECT_FLOAT_EQ (fixture.raw ("lockAudio"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("lockDelay"), 0.0f);
    EXPECT_EQ (button.getButtonText(), "Lock");

    // Clearing lockAudio first gives the restore below a change to deliver.
    fixture.setRaw ("lockAudio", 0.0f);
    runMessageLoop();
    fixture.processor.setStateInformation (stored.getData(), (int) stored.getSize());
    runMessageLoop();
    runMessageLoop();
    EXPECT_FLOAT_EQ (fixture.raw ("lockAudio"), 1.0f);
    EXPECT_FLOAT_EQ (fixture.raw ("lockDelay"), 0.0f);
    // The mode stays Off with audio locked, which matches the "Lock" text shown after
    // construction.
    EXPECT_EQ (button.getMode(), LockButton::LockMode::Off);
}

TEST (LockButton, ConstructionShowsTheStoredState)
{
    ProcessorFixture fixture;
    fixture.setRaw ("lockDelay", 1.0f);
    fixture.setRaw ("lockAudio", 1.0f);

    LockButton button (fixture.tree, "lockDelay", "lockAudio");
    // Construction reads the current values directly, so the text is right without any loop pass.
    EXPECT_EQ (button.getButtonText(), "Freeze");
    EXPECT_TRUE (button.getToggleState());
}

TEST (ClickDeferringButtons, ChangesAfterTheButtonIsGoneDoNothing)
{
    ProcessorFixture fixture;
    auto lock = std::make_unique<LockButton> (fixture.tree, "lockDelay", "lockAudio");
    auto clear = std::make_unique<ClearHoldButton> (fixture.tree, "holdMode");

    fixture.setRaw ("lockAudio", 1.0f);
    fixture.setRaw ("holdMode", 1.0f);
    // Both buttons are destroyed before the posted notifications run, so the loop pass finds no
    // one to react and lockAudio keeps its value.
    lock.reset();
    clear.reset();
    runMessageLoop();

    // Nobody was left to undo the audio-only lock.
    EXPECT_FLOAT_EQ (fixture.raw ("lockAudio"), 1.0f);
}

//==============================================================================
TEST (BeforeAfterButton, RunsItsOwnersActions)
{
    BeforeAfterButton button;
    EXPECT_EQ (button.getButtonText(), "");
    int singles = 0, doubles = 0;

    click (button); // no functions yet: nothing happens
    // The timer still runs with no callbacks set, and firing it must simply do nothing.
    letTheSingleClickFire (button);

    button.onSingleClick = [&] { ++singles; };
    button.onDoubleClick = [&] { ++doubles; };

    click (button);
    letTheSingleClickFire (button);
    EXPECT_EQ (singles, 1);

    doubleClick (button);
    EXPECT_EQ (doubles, 1);
    // The double click cancels the single click that its first click queued, so singles stays at
    // 1.
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_EQ (singles, 1);
}
