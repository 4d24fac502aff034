// Controls bound to parameters through the attachments that never post from the audio
// thread: values both ways, gestures, and changes made on another thread.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/SafeParameterAttachments.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
using namespace pulsotrope::testing;

// Counts gesture begins and ends on one parameter and ignores value changes. It must be destroyed
// before the fixture that owns the parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter& p) : watched (p) { watched.addListener (this); }
    ~GestureCounter() override { watched.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

    juce::AudioProcessorParameter& watched;
    int begun = 0, ended = 0;
};

// Pumps the message loop in 5 ms slices until done returns true or about 5 seconds pass; done is
// checked before each slice.
void runMessageLoopUntil (const std::function<bool()>& done)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (! done() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

TEST (SafeSliderAttachment, TakesTheParametersRangeAndFollowsItBothWays)
{
    ProcessorFixture fixture;
    juce::Slider slider;
    // Built from the parameter itself rather than from the tree and an ID; the slider must take
    // the parameter's plain range.
    SafeSliderAttachment attachment (parameter (fixture.processor, "minDelA"), slider);

    EXPECT_DOUBLE_EQ (slider.getMinimum(), parameter (fixture.processor, "minDelA").getNormalisableRange().start);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), parameter (fixture.processor, "minDelA").getNormalisableRange().end);
    EXPECT_NEAR (slider.getValue(), fixture.raw ("minDelA"), 1e-4);

    setPlain (fixture.processor, "minDelA", 80.0f);
    EXPECT_NEAR (slider.getValue(), 80.0, 1e-3) << "a change on the message thread applies at once";

    // sendNotificationSync runs the slider's listeners now, so the write reaches the tree before
    // the check.
    slider.setValue (120.0, juce::sendNotificationSync);
    EXPECT_NEAR (fixture.raw ("minDelA"), 120.0f, 1e-3);
}

TEST (SafeSliderAttachment, ADragIsOneGestureAndOneUndoStep)
{
    ProcessorFixture fixture;
    juce::Slider slider;
    SafeSliderAttachment attachment (parameter (fixture.processor, "feedbackA"), slider);
    // Created after the attachment, so it counts only the drag's gestures.
    GestureCounter gestures (parameter (fixture.processor, "feedbackA"));
    const auto undoSteps = fixture.processor.undoStack.size();

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (0, 0, 200, 20);
    // Pressing at 50 and dragging to 100 on a 200-wide slider ends near 0.5, so past 0.4, through
    // one begin and one end.
    slider.mouseDown (mouseEventAt (slider, { 50.0f, 10.0f }));
    slider.mouseDrag (mouseEventAt (slider, { 80.0f, 10.0f }));
    slider.mouseDrag (mouseEventAt (slider, { 100.0f, 10.0f }));
    slider.mouseUp (mouseEventAt (slider, { 100.0f, 10.0f }));

    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
    EXPECT_NEAR (fixture.raw ("feedbackA"), (float) slider.getValue(), 1e-6);
    EXPECT_GT (slider.getValue(), 0.4);
}

TEST (SafeParameterAttachment, GoingAwayInTheMiddleOfAGestureEndsIt)
{
    ProcessorFixture fixture;
    GestureCounter gestures (parameter (fixture.processor, "feedbackA"));

    {
        // No control callback is needed when the gesture is driven by hand.
        SafeParameterAttachment attachment (parameter (fixture.processor, "feedbackA"), nullptr);
        attachment.beginGesture();
        // The scope closes with the gesture still open, and destroying the attachment must end it.
        attachment.setValueAsPartOfGesture (0.6f);
    }

    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST (SafeParameterAttachment, ACompleteGestureWritesOnlyAChange)
{
    ProcessorFixture fixture;
    GestureCounter gestures (parameter (fixture.processor, "feedbackA"));
    SafeParameterAttachment attachment (parameter (fixture.processor, "feedbackA"), nullptr);

    // Writing the value the tree already holds is no change, so no gesture may begin.
    attachment.setValueAsCompleteGesture (fixture.raw ("feedbackA"));
    EXPECT_EQ (gestures.begun, 0);

    attachment.setValueAsCompleteGesture (0.25f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_NEAR (fixture.raw ("feedbackA"), 0.25f, 1e-6);
}

TEST (SafeParameterAttachment, AChangeOnAnotherThreadReachesTheControlThroughThePollClock)
{
    ProcessorFixture fixture;
    std::vector<float> delivered;
    bool onMessageThread = true;
    SafeParameterAttachment attachment (parameter (fixture.processor, "feedbackA"), [&] (float v)
    {
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        delivered.push_back (v);
    });

    // The write happens off the message thread, so the callback must not run until the loop polls.
    std::thread automation ([&] { setPlain (fixture.processor, "feedbackA", 0.7f); });
    automation.join();
    EXPECT_TRUE (delivered.empty());

    runMessageLoopUntil ([&] { return ! delivered.empty(); });
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_NEAR (delivered[0], 0.7f, 1e-6);
    EXPECT_TRUE (onMessageThread);
}

TEST (SafeButtonAttachment, TheToggleFollowsTheSwitchAndAClickWritesIt)
{
    ProcessorFixture fixture;
    juce::ToggleButton button;
    // At its default the switch leaves the button off.
    SafeButtonAttachment attachment (parameter (fixture.processor, "msMode"), button);
    EXPECT_FALSE (button.getToggleState());

    setPlain (fixture.processor, "msMode", 1.0f);
    EXPECT_TRUE (button.getToggleState());

    const auto undoSteps = fixture.processor.undoStack.size();
    // The click reaches the attachment through the message loop, hence the loop run before the
    // checks.
    button.triggerClick();
    runMessageLoop();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_LT (fixture.raw ("msMode"), 0.5f);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
}

// JUCE's VST3 client passes a host's NaN on to the listeners as it comes, from the
// message thread (the edit controller) or the audio thread (the process data); the
// parameters keep their values, and so do the controls.
TEST (SafeParameterAttachment, ANanFromTheHostLeavesTheControlsAsTheyAre)
{
    ProcessorFixture fixture;
    juce::Slider slider;
    juce::ToggleButton button;
    SafeSliderAttachment sliderAttachment (parameter (fixture.processor, "feedbackA"), slider);
    SafeButtonAttachment buttonAttachment (parameter (fixture.processor, "msMode"), button);
    std::vector<float> sources;
    SafeParameterAttachment sourceAttachment (parameter (fixture.processor, "onsetSource"), [&] (float v) { sources.push_back (v); });

    setPlain (fixture.processor, "feedbackA", 0.6f);
    setPlain (fixture.processor, "msMode", 1.0f);
    setPlain (fixture.processor, "onsetSource", 2.0f);
    sources.clear();

    // Sends NaN to all three parameters, so each kind of attachment meets it.
    const auto setNan = [&fixture]
    {
        for (const auto* id : { "feedbackA", "msMode", "onsetSource" })
            parameter (fixture.processor, id).setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    };

    // On the message thread the controls hear of it at once. (A slider given NaN would
    // post updates to itself for ever: nothing below could run.)
    setNan();
    ASSERT_NEAR (slider.getValue(), 0.6, 1e-6);
    ASSERT_TRUE (button.getToggleState());
    ASSERT_FALSE (sources.empty());

    // The same from a non-message thread; whatever that leaves for the poll clock is delivered by
    // runMessageLoop.
    std::thread audio (setNan);
    audio.join();
    runMessageLoop();

    EXPECT_NEAR (slider.getValue(), 0.6, 1e-6);
    EXPECT_TRUE (button.getToggleState());

    // Every value the callback received, from either thread, must be the earlier 2.0 and never
    // NaN.
    for (const auto v : sources)
        EXPECT_EQ (v, 2.0f);
}

TEST (SafeSliderAttachment, TellsTheControlWhenAValueCameWithAReplacementOfTheWholeState)
{
    ProcessorFixture fixture;
    juce::Slider slider;
    SafeSliderAttachment attachment (fixture.tree, "feedbackA", slider);
    std::vector<bool> marks;
    // Records, at each slider change, whether the attachment was delivering a state replacement at
    // that moment.
    slider.onValueChange = [&] { marks.push_back (attachment.getAttachment().isDeliveringStateReplacement()); };

    // A plain set and a drag count as edits; only the undo counts as a replacement.
    setPlain (fixture.processor, "feedbackA", 0.4f);
    dragTo (fixture.processor, "feedbackA", 0.6f);
    fixture.processor.undo();
    ASSERT_EQ (marks, (std::vector<bool> { false, false, true }));

    // A host restoring the state on its own thread: the value reaches the slider through
    // the poll clock, still marked.
    PulsotropeProcessor other;
    // A second processor supplies a saved state whose feedbackA is 0.05.
    setPlain (other, "feedbackA", 0.05f);
    juce::MemoryBlock block;
    other.getStateInformation (block);
    marks.clear();

    // The state is restored on another thread, so nothing reaches the slider until the message
    // loop polls.
    std::thread host ([&] { fixture.processor.setStateInformation (block.getData(), (int) block.getSize()); });
    host.join();
    runMessageLoopUntil ([&] { return ! marks.empty(); });
    ASSERT_EQ (marks, (std::vector<bool> { true }));
    EXPECT_NEAR (slider.getValue(), 0.05, 1e-6);
}
