/*
 * Exercises PulsotSlider's value texts, tooltips, index picking, double-click reset, fine Shift
 * drag, wheel and key handling, and partial repaints, driving it with synthetic mouse events.
 * Several tests bind it to a ProcessorFixture parameter, through a SafeSliderAttachment or JUCE's
 * own SliderAttachment, and then check the tree's raw value, the gesture counts and the undo
 * steps. The repaint tests paint through a RepaintingWindow under the plugin's look and feel, and
 * bound the number of pixels painted.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/RepaintingWindow.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/controls/PulsotSlider.h"
#include "ui/controls/SafeParameterAttachments.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pulsotrope::testing;

namespace
{
// A plain left-button press, and the Shift plus left-button combination that starts a fine drag.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys shiftDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// Sets the range and value without notification, so no attachment or listener hears of the setup.
// The fixed height of 20 is what the tooltip and index-position cases rely on.
void placeSlider (juce::Slider& slider, double minimum, double maximum, double value, int width = 200)
{
    slider.setRange (minimum, maximum);
    slider.setValue (value, juce::dontSendNotification);
    slider.setBounds (0, 0, width, 20);
}
} // namespace

TEST (PulsotSlider, ValueTexts)
{
    struct Case
    {
        bool decibels, pan;
        double minimum, maximum, value;
        const char* expected;
    };

    // Decibel cases treat the value as linear gain: 1.0 gives 0 dB, 0.5 gives 20·log10(0.5) ≈ -6.0
    // dB and 2.0 gives +6.0 dB, while 0.001 must still read -inf dB. Pan cases scale the value by
    // 100: -0.004 is 0.4% and shows as 0.
    const Case cases[] = {
        { true, false, 0.0, 4.0, 0.001, "-inf dB" },
        { true, false, 0.0, 4.0, 0.0, "-inf dB" },
        { true, false, 0.0, 4.0, 1.0, "0.0 dB" },
        { true, false, 0.0, 4.0, 0.5, "-6.0 dB" },
        { true, false, 0.0, 4.0, 2.0, "6.0 dB" },
        { false, true, -1.0, 1.0, -0.004, "0" },
        { false, true, -1.0, 1.0, -0.005, "1% L" }, // halves round away from zero
        { false, true, -1.0, 1.0, 0.005, "1% R" },
        { false, true, -1.0, 1.0, -0.25, "25% L" },
        { false, true, -1.0, 1.0, 1.0, "100% R" },
        { false, false, 0.0, 1.0, 0.333, "0.33" },
        { false, false, 0.0, 1.0, 0.5, "0.50" },
    };

    for (const auto& c : cases)
    {
        PulsotSlider slider;
        placeSlider (slider, c.minimum, c.maximum, c.value);
        slider.showDecibels = c.decibels;
        slider.showPanPercent = c.pan;
        EXPECT_EQ (slider.getDragTooltip(), c.expected) << c.value;
    }
}

TEST (PulsotSlider, TextFunctionsTakePrecedence)
{
    PulsotSlider slider;
    placeSlider (slider, 0.0, 4.0, 1.0);
    slider.showDecibels = true;
    slider.valueTextFunction = [] { return juce::String ("25 ms"); };
    EXPECT_EQ (slider.getDragTooltip(), "25 ms");

    // The precedence runs relativeTextFunction over valueTextFunction over showDecibels.
    slider.relativeTextFunction = [] { return juce::String ("1/4 of the delay"); };
    EXPECT_EQ (slider.getDragTooltip(), "1/4 of the delay");
}

TEST (PulsotSlider, HoverTooltipShowsTheValueOnlyOverTheThumb)
{
    PulsotSlider slider;
    placeSlider (slider, 0.0, 1.0, 0.5);
    slider.setTooltip ("Feedback");
    // The thumb's pixel x for 0.5 on the 200-wide slider placeSlider made.
    const auto thumbX = slider.getPositionOfValue (0.5);

    // Without a value text rule the set tooltip shows everywhere, the plain value only
    // while dragged.
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX), "Feedback");

    slider.valueTextFunction = [] { return juce::String ("33 %"); };
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX), "33 %");
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX + 10.0f), "33 %");  // within half the height
    // Half the height of 20 is 10: 10.5 pixels left of the thumb falls just outside its zone, so
    // the set tooltip returns.
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX - 10.5f), "Feedback");
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX + 40.0f), "Feedback");

    slider.valueTextFunction = nullptr;
    // With no text rule, a press makes the plain value show at any x for as long as the drag
    // lasts.
    slider.mouseDown (mouseEventAt (slider, { thumbX, 10.0f }));
    EXPECT_TRUE (slider.isDraggingForTooltip());
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX + 80.0f), "0.50");

    slider.mouseUp (mouseEventAt (slider, { thumbX, 10.0f }));
    EXPECT_FALSE (slider.isDraggingForTooltip());
    EXPECT_EQ (slider.getTooltipForMouseX (thumbX), "Feedback");
}

TEST (PulsotSlider, IndexModePicksEvenlySpacedPositions)
{
    PulsotSlider slider;
    std::vector<int> picks;
    slider.onIndexPicked = [&] (int index) { picks.push_back (index); };
    slider.indexMode = true;

    struct Case
    {
        int width, count;
        float x;
        int expected;
    };

    // At height 20 the track runs from 10 to 211 on a 221-pixel slider and the thumb
    // (radius 8) is drawn at least 8 pixels inside it: index 0 at 18, index 22 at 203.
    const Case cases[] = {
        { 221, 23, 5.0f, 0 },
        { 221, 23, 100.0f, 10 },  // positions 10 + i * 201/22: 10 lies at 101.4
        { 221, 23, 110.5f, 11 },  // on index 11's own position
        { 221, 23, 18.0f, 0 },    // index 0's drawn thumb, not index 2 (22 * 18/221 = 1.8)
        { 221, 23, 203.0f, 22 },  // index 22's drawn thumb, not index 20
        { 221, 23, 300.0f, 22 },  // beyond the right end
        { 221, 23, -20.0f, 0 },
        { 200, 3, 58.0f, 0 },     // drawn thumbs at 18, 100 and 182
        { 200, 3, 60.0f, 1 },
        { 200, 3, 150.0f, 2 },
    };

    for (const auto& c : cases)
    {
        // Each case restores the value 0.25 and a new width, and index mode must leave the value
        // there.
        placeSlider (slider, 0.0, 1.0, 0.25, c.width);
        slider.indexCount = c.count;
        picks.clear();
        // Press, drag and release at the same x together must report the same index exactly twice.
        slider.mouseDown (mouseEventAt (slider, { c.x, 10.0f }));
        slider.mouseDrag (mouseEventAt (slider, { c.x, 10.0f }));
        slider.mouseUp (mouseEventAt (slider, { c.x, 10.0f }));
        EXPECT_EQ (picks, (std::vector<int> { c.expected, c.expected })) << c.x;
    }

    picks.clear();
    // A double click in index mode picks index 0 even at x = 200, near the right end, and leaves
    // the value untouched.
    slider.mouseDoubleClick (mouseEventAt (slider, { 200.0f, 10.0f }, leftButton, 2));
    EXPECT_EQ (picks, std::vector<int> { 0 });
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25); // index mode never moves the slider

    slider.onIndexPicked = nullptr;
    // Without a pick callback, a double click must still not reset the value.
    slider.mouseDoubleClick (mouseEventAt (slider, { 200.0f, 10.0f }, leftButton, 2));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
}

TEST (PulsotSlider, ZeroWidthIndexSliderIgnoresPressesButTracksTheDrag)
{
    PulsotSlider slider;
    // Width 0 leaves no track to map a press onto: no index is picked, but the dragging flag still
    // follows the press and the release.
    placeSlider (slider, 0.0, 1.0, 0.0, 0);
    slider.indexMode = true;
    int picks = 0;
    slider.onIndexPicked = [&] (int) { ++picks; };

    slider.mouseDown (mouseEventAt (slider, { 0.0f, 5.0f }));
    EXPECT_TRUE (slider.dragging);
    slider.mouseDrag (mouseEventAt (slider, { 3.0f, 5.0f }));
    slider.mouseUp (mouseEventAt (slider, { 3.0f, 5.0f }));
    EXPECT_FALSE (slider.dragging);
    EXPECT_EQ (picks, 0);
}

TEST (PulsotSlider, DoubleClickResetsTheAttachedParameterAtOnce)
{
    ProcessorFixture fixture;
    // Set before the attachment exists, so the slider starts at 0.8 from the parameter.
    fixture.setRaw ("feedbackA", 0.8f);

    PulsotSlider slider;
    slider.setBounds (0, 0, 200, 20);
    // JUCE's own attachment: the reset must reach the tree at once, without the message loop
    // running.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (fixture.tree, "feedbackA", slider);
    slider.resetValue = 0.33;
    ASSERT_NEAR (slider.getValue(), 0.8, 1e-6);

    // x = 20 is far from the thumb at 0.8; the double click resets to resetValue instead of
    // jumping to the mouse.
    slider.mouseDoubleClick (mouseEventAt (slider, { 20.0f, 10.0f }, leftButton, 2));

    EXPECT_NEAR (fixture.raw ("feedbackA"), 0.33f, 1e-6f);
    EXPECT_NEAR (slider.getValue(), 0.33, 1e-6);
}

TEST (PulsotSlider, ADoubleClickIsTheGestureOfItsFirstPressWhereverItLands)
{
    ProcessorFixture fixture;
    PulsotSlider slider;
    slider.setBounds (0, 0, 200, 20);
    SafeSliderAttachment attachment (fixture.tree, "feedbackA", slider);
    slider.resetValue = 0.33;

    struct Case
    {
        const char* what;
        float x;
        /** JUCE's events: press and release once, twice, then the double click. */
        int presses;
    };

    // A lambda, so the thumb position is taken after setBounds, for the 0.8 that each case
    // restores.
    const auto thumb = [&slider] { return slider.getPositionOfValue (0.8); };
    const Case cases[] = {
        { "away from the thumb", 20.0f, 2 },
        { "on the thumb", thumb(), 2 },
        { "beyond the thumb's end of the track", 199.0f, 2 },
        { "without its presses (a double-click event alone)", 20.0f, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case restores 0.8 and takes fresh gesture counters and a new undo baseline, so
        // nothing from earlier cases is counted.
        fixture.setRaw ("feedbackA", 0.8f);
        ParameterActivity activity (fixture.processor, { "feedbackA" });
        const auto undoSteps = fixture.processor.undoStack.size();

        // click is the click count JUCE would give each press, 1 and then 2, before the separate
        // double-click event.
        for (int click = 1; click <= c.presses; ++click)
        {
            slider.mouseDown (mouseEventAt (slider, { c.x, 10.0f }, leftButton, click));
            slider.mouseUp (mouseEventAt (slider, { c.x, 10.0f }, leftButton, click));
        }

        slider.mouseDoubleClick (mouseEventAt (slider, { c.x, 10.0f }, leftButton, 2));

        EXPECT_NEAR (fixture.raw ("feedbackA"), 0.33f, 1e-6f);
        EXPECT_EQ (activity.gesturesBegun, 1) << "one gesture: the first press's, or the reset's own";
        EXPECT_EQ (activity.gesturesEnded, 1);
        // The whole press, press and double-click sequence must add a single undo step.
        EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps + 1);
    }
}

TEST (PulsotSlider, ShiftDragMovesAtATenthOfTheVelocityRate)
{
    // The framework's velocity drag at sensitivity 1 is the reference.
    juce::Slider reference (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    placeSlider (reference, 0.0, 1.0, 0.5);
    reference.setVelocityBasedMode (true);
    // Sensitivity 1, threshold 1 pixel, offset 0, with the user allowed to swap modes through the
    // given keys. The 10-pixel drag below measures one reference step.
    reference.setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    reference.mouseDown (mouseEventAt (reference, { 100.0f, 10.0f }));
    reference.mouseDrag (mouseEventAt (reference, { 110.0f, 10.0f }));
    const auto referenceStep = reference.getValue() - 0.5;
    ASSERT_GT (referenceStep, 0.0);

    PulsotSlider slider;
    placeSlider (slider, 0.0, 1.0, 0.5);
    // Shift held at the press starts fine mode, and the value must not jump to x = 100.
    slider.mouseDown (mouseEventAt (slider, { 100.0f, 10.0f }, shiftDrag));
    EXPECT_DOUBLE_EQ (slider.getValue(), 0.5); // a fine press does not jump to the mouse
    slider.mouseDrag (mouseEventAt (slider, { 110.0f, 10.0f }, shiftDrag));
    // A 10-pixel Shift drag must move one tenth of the reference step.
    EXPECT_NEAR (slider.getValue() - 0.5, 0.1 * referenceStep, 1e-9);

    // Releasing Shift keeps the value where the fine drag left it; the ordinary drag
    // goes on from there, pixel for pixel, instead of jumping to the pointer.
    const auto fineValue = slider.getValue();
    // Going from 110 to 150 without Shift re-anchors at the pointer, so the value stays where it
    // was.
    slider.mouseDrag (mouseEventAt (slider, { 150.0f, 10.0f }, leftButton));
    EXPECT_NEAR (slider.getValue(), fineValue, 1e-6);
    const auto thumbAfterRelease = slider.getPositionOfValue (slider.getValue());
    slider.mouseDrag (mouseEventAt (slider, { 170.0f, 10.0f }, leftButton));
    // From there, 20 more pixels must move the thumb by 20 pixels, within 0.01.
    EXPECT_NEAR (slider.getPositionOfValue (slider.getValue()), thumbAfterRelease + 20.0f, 0.01f);

    // Shift again: fine once more, from the value reached.
    const auto beforeSecondFine = slider.getValue();
    // 10 more pixels with Shift, from 170 to 180, must again move one tenth of the reference step.
    slider.mouseDrag (mouseEventAt (slider, { 180.0f, 10.0f }, shiftDrag));
    EXPECT_NEAR (slider.getValue() - beforeSecondFine, 0.1 * referenceStep, 1e-9);

    // Dropping Shift while jumping back to x = 60 re-anchors once more, so the fine result stays.
    slider.mouseDrag (mouseEventAt (slider, { 60.0f, 10.0f }, leftButton));
    EXPECT_NEAR (slider.getValue(), beforeSecondFine + 0.1 * referenceStep, 1e-6);
    slider.mouseUp (mouseEventAt (slider, { 60.0f, 10.0f }, leftButton));
}

TEST (PulsotSlider, WheelAndKeysLeaveTheValueAloneInIndexMode)
{
    ProcessorFixture fixture;
    PulsotSlider slider;
    slider.setBounds (0, 0, 200, 20);
    SafeSliderAttachment attachment (fixture.tree, "slewSpeedA", slider);
    // Set after the attachment, so the slider picks up the plain value 1000 through it.
    fixture.setRaw ("slewSpeedA", 1000.0f);

    const juce::ModifierKeys noButtons;
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    // A positive, non-smooth vertical wheel step, which moves an ordinary slider upward.
    wheel.deltaY = 0.5f;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;

    slider.indexMode = true;
    slider.mouseWheelMove (mouseEventAt (slider, { 50.0f, 10.0f }, noButtons), wheel);
    // A false return lets the key go on to other handlers.
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FLOAT_EQ (fixture.raw ("slewSpeedA"), 1000.0f);

    // Outside index mode both move it, as in JUCE.
    slider.indexMode = false;
    EXPECT_TRUE (slider.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_GT (fixture.raw ("slewSpeedA"), 1000.0f);
    const auto afterKey = fixture.raw ("slewSpeedA");
    slider.mouseWheelMove (mouseEventAt (slider, { 50.0f, 10.0f }, noButtons), wheel);
    EXPECT_GT (fixture.raw ("slewSpeedA"), afterKey);
}

TEST (PulsotSlider, PlainPressJumpsToTheMouse)
{
    PulsotSlider slider;
    placeSlider (slider, 0.0, 1.0, 0.5);
    // Without Shift, the press puts the thumb under the pointer, to within half a pixel.
    slider.mouseDown (mouseEventAt (slider, { 40.0f, 10.0f }));
    EXPECT_NEAR (slider.getPositionOfValue (slider.getValue()), 40.0f, 0.5f);
    slider.mouseUp (mouseEventAt (slider, { 40.0f, 10.0f }));
}

// Host automation moves a slider many times a second: only the stretch its thumb and the
// end of its fill pass through is repainted, and every pixel that changed lies in it.
TEST (PulsotSlider, AMoveOfTheValueRepaintsOnlyWhereTheThumbAndTheFillPassed)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    constexpr int width = 396, height = 22; // a row's slider at the editor's default size

    struct Case
    {
        double from, to;
        float marker;
    };

    const Case cases[] = {
        { 0.50, 0.52, -1.0f }, { 0.20, 0.80, -1.0f }, { 0.80, 0.20, -1.0f },
        { 0.00, 0.03, -1.0f }, { 0.03, 0.00, -1.0f }, // the fill shorter than its rounded ends
        { 0.97, 1.00, -1.0f }, { 0.00, 1.00, -1.0f },
        { 0.45, 0.55, 0.5f },                          // over the unity marker
    };

    for (const auto& c : cases)
    {
        PulsotSlider slider;
        placeSlider (slider, 0.0, 1.0, c.from, width);
        // Overrides placeSlider's height of 20 with the row height of 22 that the bound below
        // uses.
        slider.setSize (width, height);
        slider.markerValue = c.marker;
        pulsotrope::testing::RepaintingWindow window (slider);
        auto frame = window.makeFrame();
        // The first paint takes up the initial whole-component repaint, so only the move's region
        // is counted next.
        window.paintWhatWasRepainted (frame);

        slider.setValue (c.to, juce::sendNotificationSync);
        const auto pixels = window.paintWhatWasRepainted (frame);

        // Nothing the move changed may be left unpainted by the partial repaint.
        EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0) << c.from << " to " << c.to;

        // The way the thumb went, plus its width and the fill's rounded end, plus the edges.
        const auto travel = std::abs (c.to - c.from) * width;
        // For 0.20 to 0.80: travel is 0.6 × 396 = 237.6, plus 22 × 1.4 = 30.8, plus 8, which
        // truncates to 276 columns; 276 × 22 rows = 6072 pixels at most.
        EXPECT_LE (pixels, (int) (travel + height * (0.8 + 0.6) + 8) * height) << c.from << " to " << c.to;
        EXPECT_GT (pixels, 0);
    }
}

TEST (PulsotSlider, AnythingButAMoveOfTheValueRepaintsItWholeAndATransparentOneNothing)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    PulsotSlider slider;
    placeSlider (slider, 0.0, 1.0, 0.3);
    pulsotrope::testing::RepaintingWindow window (slider);
    auto frame = window.makeFrame();
    window.paintWhatWasRepainted (frame);
    // 200 × 20 = 4000 pixels for a full repaint.
    const auto whole = slider.getWidth() * slider.getHeight();

    slider.setColour (juce::Slider::trackColourId, juce::Colours::orange);
    EXPECT_EQ (window.paintWhatWasRepainted (frame), whole) << "a new colour";

    // Moved while hidden: shown again, it is drawn whole.
    slider.setVisible (false);
    // Takes up the repaint from hiding, so the next count starts from nothing pending.
    window.paintWhatWasRepainted (frame);
    slider.setValue (0.6, juce::sendNotificationSync);
    slider.setVisible (true);
    EXPECT_EQ (window.paintWhatWasRepainted (frame), whole);
    EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0);

    // Moved and recoloured at once: whole.
    slider.setValue (0.7, juce::sendNotificationSync);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    EXPECT_EQ (window.paintWhatWasRepainted (frame), whole);

    // The output filter's value holders are sliders nobody sees.
    slider.setAlpha (0.0f);
    // Takes up the repaint from the alpha change, so only the value move is measured.
    window.paintWhatWasRepainted (frame);
    slider.setValue (0.1, juce::sendNotificationSync);
    // A fully transparent slider must repaint nothing when its value moves.
    EXPECT_EQ (window.paintWhatWasRepainted (frame), 0);
    EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0);
}
