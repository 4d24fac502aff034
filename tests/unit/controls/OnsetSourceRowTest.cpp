// The onset source row: radio buttons over the source choice, the sidechain monitor
// toggle, and how both follow their parameters.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/controls/OnsetSourceRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace pulsotrope::testing;

namespace
{
// One call of onSourceChanged: the source passed in, whether it ran on the message thread, and
// whether the row was delivering a state replacement at that moment.
struct Report
{
    int source;
    bool onMessageThread, stateReplaced;
};

struct SourceRow
{
    explicit SourceRow (ProcessorFixture& f) : row (f.tree, "onsetSource", "scMon")
    {
        row.setSize (626, 32);
        // Both flags are sampled inside the callback, because they only mean something during the
        // call.
        row.onSourceChanged = [this] (int source)
        {
            reports.push_back ({ source, juce::MessageManager::existsAndIsCurrentThread(),
                                 row.isDeliveringStateReplacement() });
        };
    }

    // Joins the text of every toggled-on button, the monitor included, each followed by a
    // semicolon, so "Main;" means exactly one button is on.
    juce::String litButtons() const
    {
        juce::String lit;
        for (const auto* b : { &row.mainButton, &row.extScButton, &row.midiButton, &row.monitorButton })
            if (b->getToggleState())
                lit << b->getButtonText() << ";";
        return lit;
    }

    OnsetSourceRow row;
    std::vector<Report> reports;
};

// Pumps the message loop in 5 ms slices until the condition holds or 5 seconds pass; on timeout it
// returns quietly and leaves the failure to the assertions that follow.
void waitFor (const std::function<bool()>& done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

TEST (OnsetSourceRow, StartsFromTheStoredSourceWithoutReporting)
{
    struct Case
    {
        int stored;
        const char* lit;
    };

    const Case cases[] = { { 0, "Main;" }, { 1, "Ext SC;" }, { 2, "MIDI;" } };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        fixture.setRaw ("onsetSource", (float) c.stored);
        // Created before the row, so any write the row makes while it is being built is counted.
        ParameterActivity activity (fixture.processor);
        SourceRow r (fixture);
        // Pumping the loop lets anything the constructor queued arrive before the checks that
        // nothing was reported or written.
        runMessageLoop();

        EXPECT_EQ (r.litButtons(), c.lit) << c.stored;
        EXPECT_EQ (r.row.currentSource, c.stored);
        EXPECT_TRUE (r.reports.empty()) << c.stored;
        EXPECT_EQ (activity.totalWrites(), 0) << c.stored;
    }
}

TEST (OnsetSourceRow, ButtonsTextsColoursAndRadioGroup)
{
    ProcessorFixture fixture;
    SourceRow r (fixture);
    const juce::uint32 textOn[] = { 0xff50a0e0, 0xff3cc850, 0xffc83c3c };
    int i = 0;

    for (auto* b : { &r.row.mainButton, &r.row.extScButton, &r.row.midiButton })
    {
        // The three source buttons share one radio group, so clicking one turns the others off;
        // the monitor toggle stays outside it.
        EXPECT_EQ (b->getRadioGroupId(), 20547);
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOnId), juce::Colour (textOn[i++]));
    }

    EXPECT_EQ (r.row.monitorButton.getRadioGroupId(), 0);
    EXPECT_FALSE (r.row.monitorButton.isColourSpecified (juce::TextButton::textColourOnId));

    for (auto* b : { &r.row.mainButton, &r.row.extScButton, &r.row.midiButton, &r.row.monitorButton })
    {
        EXPECT_TRUE (b->getClickingTogglesState());
        EXPECT_EQ (b->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1a2628));
        EXPECT_EQ (b->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff285868));
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff90a8a0));
        EXPECT_EQ (b->getParentComponent(), &r.row);
    }

    // Child order puts the source buttons first and the monitor last.
    EXPECT_EQ (r.row.getIndexOfChildComponent (&r.row.mainButton), 0);
    EXPECT_EQ (r.row.getIndexOfChildComponent (&r.row.monitorButton), 3);
}

TEST (OnsetSourceRow, ASourceClickWritesWithoutAGestureAndReports)
{
    ProcessorFixture fixture;
    SourceRow r (fixture);
    ParameterActivity activity (fixture.processor, { "onsetSource" });
    // Taken before the click to show that a source change adds no undo step.
    const auto undoSteps = fixture.processor.undoStack.size();

    r.row.midiButton.triggerClick();
    runMessageLoop();
    EXPECT_FLOAT_EQ (fixture.raw ("onsetSource"), 2.0f);
    EXPECT_EQ (r.litButtons(), "MIDI;");
    EXPECT_EQ (r.row.currentSource, 2);
    EXPECT_EQ (activity.gesturesBegun, 0);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);

    // A different source: reported by the click and again by the parameter's change.
    ASSERT_EQ (r.reports.size(), 2u);
    // Report 0 comes from the click itself and report 1 from the parameter listener delivering the
    // new value; the second is not a state replacement.
    EXPECT_EQ (r.reports[0].source, 2);
    EXPECT_EQ (r.reports[1].source, 2);
    EXPECT_FALSE (r.reports[1].stateReplaced);

    // The source already selected: reported once, the value stays.
    r.reports.clear();
    // Clicking the lit radio button leaves it on and reports once, from the click; the parameter
    // does not change, so no second report follows.
    r.row.midiButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (r.reports.size(), 1u);
    EXPECT_EQ (r.litButtons(), "MIDI;");

    r.reports.clear();
    r.row.mainButton.triggerClick();
    runMessageLoop();
    EXPECT_FLOAT_EQ (fixture.raw ("onsetSource"), 0.0f);
    EXPECT_EQ (r.litButtons(), "Main;");
    EXPECT_EQ (r.reports.size(), 2u);
}

TEST (OnsetSourceRow, FollowsTheSourceOnTheMessageThreadOncePerChange)
{
    ProcessorFixture fixture;
    SourceRow r (fixture);

    // The value is set on another thread; the row must post the change and report it later on the
    // message thread, never inside the host's call.
    std::thread host ([&] { fixture.setRaw ("onsetSource", 1.0f); });
    host.join();
    EXPECT_TRUE (r.reports.empty()) << "nothing from inside the host's thread";
    waitFor ([&] { return ! r.reports.empty(); });

    ASSERT_EQ (r.reports.size(), 1u);
    EXPECT_EQ (r.reports[0].source, 1);
    EXPECT_TRUE (r.reports[0].onMessageThread);
    EXPECT_FALSE (r.reports[0].stateReplaced);
    EXPECT_EQ (r.litButtons(), "Ext SC;");

    // Undo is a replacement of the whole state, and says so.
    dragTo (fixture.processor, "onsetSource", 2.0f);
    runMessageLoop();
    r.reports.clear();
    fixture.processor.undo();
    runMessageLoop();
    ASSERT_EQ (r.reports.size(), 1u);
    EXPECT_EQ (r.reports[0].source, 1);
    EXPECT_TRUE (r.reports[0].stateReplaced);
    EXPECT_EQ (r.row.currentSource, 1);
    // The flag is set only for the duration of the callback.
    EXPECT_FALSE (r.row.isDeliveringStateReplacement()) << "only while it reports";
}

TEST (OnsetSourceRow, AnScMonClickIsOneCompleteGestureAndTheToggleFollowsTheSwitch)
{
    ProcessorFixture fixture;
    SourceRow r (fixture);
    ParameterActivity activity (fixture.processor, { "scMon" });
    const auto undoSteps = fixture.processor.undoStack.size();

    // Unlike a source click, the monitor toggle writes inside a begun and ended gesture, and so
    // adds one undo step.
    r.row.monitorButton.triggerClick();
    runMessageLoop();
    EXPECT_GT (fixture.raw ("scMon"), 0.5f);
    EXPECT_EQ (activity.gesturesBegun, 1);
    EXPECT_EQ (activity.gesturesEnded, 1);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
    EXPECT_TRUE (r.reports.empty()) << "not a source change";

    // Set on the message thread, the toggle updates at once: no loop pump comes before the check.
    fixture.setRaw ("scMon", 0.0f);
    EXPECT_FALSE (r.row.monitorButton.getToggleState());
    EXPECT_EQ (r.litButtons(), "Main;");
}

TEST (OnsetSourceRow, APendingUpdateDoesNothingOnceTheRowIsGone)
{
    ProcessorFixture fixture;
    int reports = 0;

    {
        OnsetSourceRow row (fixture.tree, "onsetSource", "scMon");
        row.onSourceChanged = [&] (int) { ++reports; };
        // The first change is made on the message thread and the second on a host thread; the row
        // is destroyed at the end of the block before either reaches it.
        fixture.setRaw ("onsetSource", 2.0f); // posted, not yet delivered
        std::thread host ([&] { fixture.setRaw ("onsetSource", 1.0f); });
        host.join();
    }

    runMessageLoop();
    // Running the loop for 80 ms gives any pending delivery and the next poll a chance to run;
    // none may call the destroyed row's callback.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80); // past the poll interval
    EXPECT_EQ (reports, 0);
}

TEST (OnsetSourceRow, WithoutItsParametersTheButtonsStillWork)
{
    ProcessorFixture fixture;
    ParameterActivity activity (fixture.processor);
    // Parameter IDs that are not in the tree: the buttons still toggle and report clicks, but
    // nothing is written.
    OnsetSourceRow row (fixture.tree, "noSource", "noMonitor");
    std::vector<int> reports;
    row.onSourceChanged = [&] (int source) { reports.push_back (source); };

    row.extScButton.triggerClick();
    runMessageLoop();
    EXPECT_EQ (reports, (std::vector<int> { 1 }));
    EXPECT_TRUE (row.extScButton.getToggleState());
    EXPECT_EQ (activity.totalWrites(), 0);
}

TEST (OnsetSourceRow, LaysOutOnTheRowGrid)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> main, extSc, midi, monitor;
    };

    // Worked for width 558: s ≈ 0.891, so the first button's x of 147 becomes 131, width 84
    // becomes 74 (84 × s ≈ 74.9), and the monitor's x of 484 becomes 431; each button fills the
    // full row height.
    const Case cases[] = {
        { 626, 32, { 147, 0, 84, 32 }, { 235, 0, 84, 32 }, { 323, 0, 84, 32 }, { 484, 0, 84, 32 } },
        // The onset side at the editor's default size: s = 558 / 626, h = 29.
        { 558, 29, { 131, 0, 74, 29 }, { 208, 0, 74, 29 }, { 285, 0, 74, 29 }, { 431, 0, 74, 29 } },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        OnsetSourceRow row (fixture.tree, "onsetSource", "scMon");
        row.setSize (c.width, c.height);
        EXPECT_EQ (row.mainButton.getBounds(), c.main) << c.width;
        EXPECT_EQ (row.extScButton.getBounds(), c.extSc) << c.width;
        EXPECT_EQ (row.midiButton.getBounds(), c.midi) << c.width;
        EXPECT_EQ (row.monitorButton.getBounds(), c.monitor) << c.width;
    }
}
