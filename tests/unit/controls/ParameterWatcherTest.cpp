// Components follow parameters through ParameterWatcher: deliveries on the message
// thread only, from changes on any thread, marked when they came with a replacement of
// the whole state.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/ParameterWatcher.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace pulsotrope::testing;

// Keeps every delivery the watcher's callback receives and whether all of them ran on the message
// thread. The callback captures this, so a Recorder must outlive any watcher that holds its
// callback.
struct Recorder
{
    std::vector<ParameterWatcher::Changes> deliveries;
    bool allOnMessageThread = true;

    ParameterWatcher::Callback callback()
    {
        return [this] (ParameterWatcher::Changes c)
        {
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
            deliveries.push_back (c);
        };
    }
};

// Pumps the message loop in 5 ms slices until a delivery arrives or about 5 seconds pass. This
// gives a cross-thread change time to reach the poll without the test hanging for ever.
void waitForDeliveries (const Recorder& recorder)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (recorder.deliveries.empty() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

TEST (ParameterWatcher, AnEditOnTheMessageThreadArrivesOnceAsAnEdit)
{
    ProcessorFixture fixture;
    Recorder recorder;
    ParameterWatcher watcher (fixture.tree, { "feedbackA", "feedbackB" }, recorder.callback());

    // Two watched edits in a row: nothing may be delivered from inside the parameter listener, and
    // after the loop runs both must be folded into a single delivery.
    setPlain (fixture.processor, "feedbackA", 0.5f);
    setPlain (fixture.processor, "feedbackB", 0.6f);
    EXPECT_TRUE (recorder.deliveries.empty()) << "delivered from inside the listener";

    runMessageLoop();
    ASSERT_EQ (recorder.deliveries.size(), 1u);
    EXPECT_TRUE (recorder.deliveries[0].edited);
    EXPECT_FALSE (recorder.deliveries[0].stateReplaced);

    setPlain (fixture.processor, "feedbackA", 0.5f); // no change, no delivery
    setPlain (fixture.processor, "xFadeMs", 300.0f); // not watched
    runMessageLoop();
    EXPECT_EQ (recorder.deliveries.size(), 1u);
}

TEST (ParameterWatcher, AChangeOnAnotherThreadIsPickedUpByThePollClock)
{
    ProcessorFixture fixture;
    Recorder recorder;
    ParameterWatcher watcher (fixture.tree, { "feedbackA" }, recorder.callback());

    // The write happens off the message thread. Joining before pumping makes sure the value is in
    // place when the poll clock next asks.
    std::thread automation ([&] { setPlain (fixture.processor, "feedbackA", 0.8f); });
    automation.join();

    // The poll clock ticks on the message thread, so the callback must run there, which
    // allMessageThread checks.
    waitForDeliveries (recorder);
    ASSERT_EQ (recorder.deliveries.size(), 1u);
    EXPECT_TRUE (recorder.deliveries[0].edited);
    EXPECT_TRUE (recorder.allOnMessageThread);
}

// The CLAP wrapper applies host automation on the audio thread to the parameter and the
// tree's raw value at once, and calls the parameter's listeners on the main thread later:
// by then the tree itself sees nothing new, the watcher must.
TEST (ParameterWatcher, AValueTheTreeHeldBeforeTheListenersRanStillArrives)
{
    ProcessorFixture fixture;
    Recorder recorder;
    ParameterWatcher watcher (fixture.tree, { "feedbackA" }, recorder.callback());

    auto& p = parameter (fixture.processor, "feedbackA");
    // Reproduces the wrapper's order by hand: set the parameter without notifying, store the same
    // plain value into the tree's raw atomic, and only then call the listeners.
    p.setValue (0.7f);
    fixture.tree.getRawParameterValue ("feedbackA")->store (p.convertFrom0to1 (p.getValue()));
    p.sendValueChangedMessageToListeners (p.getValue());

    // The tree already held 0.7 before the listeners ran, yet the watcher must still report the
    // change as an edit.
    runMessageLoop();
    ASSERT_EQ (recorder.deliveries.size(), 1u);
    EXPECT_TRUE (recorder.deliveries[0].edited);
}

TEST (ParameterWatcher, AMoveWithinOneStepOfASteppedParameterIsNoChange)
{
    ProcessorFixture fixture;
    Recorder recorder;
    ParameterWatcher watcher (fixture.tree, { "numeratorIndex" }, recorder.callback());

    auto& p = parameter (fixture.processor, "numeratorIndex");
    // The width of one step in normalised units for an integer range: with start 0 and end 4 it is
    // 1 / (4 - 0) = 0.25. A move of 0.3 of that must not count as a change, while a full step
    // must.
    const auto step = 1.0f / (p.getNormalisableRange().end - p.getNormalisableRange().start);
    p.setValueNotifyingHost (p.getValue() + 0.3f * step);
    runMessageLoop();
    EXPECT_TRUE (recorder.deliveries.empty());

    p.setValueNotifyingHost (p.getValue() + step);
    runMessageLoop();
    EXPECT_EQ (recorder.deliveries.size(), 1u);
}

TEST (ParameterWatcher, ChangesThatComeWithAReplacementOfTheStateAreMarked)
{
    ProcessorFixture fixture;
    Recorder recorder;
    ParameterWatcher watcher (fixture.tree, { "feedbackA" }, recorder.callback());

    // An edit made first, with its delivery thrown away, so that only the undo's delivery is
    // counted below.
    dragTo (fixture.processor, "feedbackA", 0.93f);
    runMessageLoop();
    recorder.deliveries.clear();

    fixture.processor.undo();
    runMessageLoop();
    ASSERT_EQ (recorder.deliveries.size(), 1u);
    EXPECT_TRUE (recorder.deliveries[0].stateReplaced);
    EXPECT_FALSE (recorder.deliveries[0].edited);
}

TEST (ParameterWatcher, NothingArrivesOnceTheWatcherIsGone)
{
    ProcessorFixture fixture;
    Recorder recorder;

    {
        // The watcher is destroyed before the message loop runs, so the change it saw must never
        // reach the recorder.
        ParameterWatcher watcher (fixture.tree, { "feedbackA" }, recorder.callback());
        setPlain (fixture.processor, "feedbackA", 0.4f);
    }

    runMessageLoop();
    EXPECT_TRUE (recorder.deliveries.empty());
}
