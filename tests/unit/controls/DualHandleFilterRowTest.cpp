// The sidechain range row: the two-thumb slider's geometry, mouse and texts, and the
// row's writes, link and following of its four parameters.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "ui/controls/DualHandleFilterRow.h"

#include <gtest/gtest.h>

#include <thread>

using namespace pulsotrope::testing;

namespace
{
// The four band parameter ids in the order the row's constructor takes them: channel A's high-pass
// and low-pass, then channel B's.
const juce::StringArray bandIds { "scHpA", "scLpA", "scHpB", "scLpB" };

/** A slider of the row's lane size at the editor's reference width: thumb radius 10,
    the scale from x 10 (20 Hz) to x 435 (20 kHz). */
struct Slider
{
    // The 445 by 25 size gives the thumb radius of 10 and the scale ends at x 10 and 435 that the
    // tests below compute with.
    Slider (double low, double high)
    {
        slider.setSize (445, 25);
        slider.setValues (low, high, juce::dontSendNotification);
    }

    // Every pointer event is at y 12, the lane's middle, so only x decides which thumb is hit.
    void press (float x) { slider.mouseDown (mouseEventAt (slider, { x, 12.0f })); }
    void drag (float x) { slider.mouseDrag (mouseEventAt (slider, { x, 12.0f })); }
    void release (float x) { slider.mouseUp (mouseEventAt (slider, { x, 12.0f })); }
    // Hover passes empty modifiers, so no button reads as held.
    void hover (float x) { slider.mouseMove (mouseEventAt (slider, { x, 12.0f }, juce::ModifierKeys())); }

    DualHandleSlider slider;
};

struct Row
{
    explicit Row (ProcessorFixture& f, int width = 626, int height = 50)
        : row ("SC Filter", f.tree, "scHpA", "scLpA", "scHpB", "scLpB")
    {
        row.setSize (width, height);
        // Records every link report in order. Tests can then check that building reports nothing
        // and that each setLinked or showLinked call reports, repeated ones included.
        row.onLinkChanged = [this] (bool on) { linkReports.push_back (on); };
    }

    DualHandleFilterRow row;
    std::vector<bool> linkReports;
};

// Sets the four band parameters in constructor order. Called before a row is built, it decides
// whether the row starts linked.
void setBand (ProcessorFixture& f, float hpA, float lpA, float hpB, float lpB)
{
    f.setRaw ("scHpA", hpA);
    f.setRaw ("scLpA", lpA);
    f.setRaw ("scHpB", hpB);
    f.setRaw ("scLpB", lpB);
}

// The 0.5 Hz tolerance covers the rounding to whole hertz in the expected values the drag test
// computes.
void expectBand (ProcessorFixture& f, float hpA, float lpA, float hpB, float lpB, const char* what)
{
    EXPECT_NEAR (f.raw ("scHpA"), hpA, 0.5f) << what;
    EXPECT_NEAR (f.raw ("scLpA"), lpA, 0.5f) << what;
    EXPECT_NEAR (f.raw ("scHpB"), hpB, 0.5f) << what;
    EXPECT_NEAR (f.raw ("scLpB"), lpB, 0.5f) << what;
}
} // namespace

//==============================================================================
TEST (DualHandleSlider, MapsValuesLogarithmicallyBetweenTheThumbRadii)
{
    Slider s (20.0, 20000.0);
    EXPECT_EQ (s.slider.getThumbRadius(), 10);
    EXPECT_FLOAT_EQ (s.slider.valToX (20.0), 10.0f);
    EXPECT_FLOAT_EQ (s.slider.valToX (20000.0), 435.0f);
    // Log mapping: the middle x, (10 + 435) / 2 = 222.5, maps to sqrt(20 × 20000) ≈ 632.456.
    EXPECT_NEAR (s.slider.valToX (632.456), 222.5f, 0.01f); // the geometric middle
    EXPECT_NEAR (s.slider.xToVal (222.5f), 632.456, 0.01);
    // An x outside the scale clamps to the range ends, so xToVal stays within 20 to 20000.
    EXPECT_DOUBLE_EQ (s.slider.xToVal (-50.0f), 20.0);
    EXPECT_DOUBLE_EQ (s.slider.xToVal (500.0f), 20000.0);

    s.slider.setSize (100, 8); // the radius never falls below 4
    EXPECT_EQ (s.slider.getThumbRadius(), 4);

    // With logScale off the mapping is linear, so the middle value (20 + 20000) / 2 = 10010 lands
    // at 222.5.
    s.slider.logScale = false;
    s.slider.setSize (445, 25);
    EXPECT_NEAR (s.slider.valToX (10010.0), 222.5f, 0.01f);
}

TEST (DualHandleSlider, ValueTexts)
{
    struct Case
    {
        double hertz;
        const char* text;
    };

    // Below 1 kHz the text is whole hertz, truncated (999.9 reads 999 Hz). From 1 kHz on it is
    // kilohertz with one decimal, so 20000 reads 20.0 kHz.
    const Case cases[] = {
        { 20.0, "20 Hz" }, { 440.0, "440 Hz" }, { 999.9, "999 Hz" },
        { 1000.0, "1.0 kHz" }, { 2500.0, "2.5 kHz" }, { 20000.0, "20.0 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DualHandleSlider::valueText (c.hertz), c.text) << c.hertz;
}

TEST (DualHandleSlider, APressMovesTheThumbThatCanFollowThePointer)
{
    struct Case
    {
        const char* what;
        double low, high;
        float pressX;
        int thumb;
    };

    // A press picks the nearer thumb, and an exact tie goes to the low one. When the thumbs sit
    // together, the side of the press picks the thumb, also at either end of the range.
    const Case cases[] = {
        { "nearer the low thumb", 100.0, 10000.0, 60.0f, DualHandleSlider::lowThumb },
        { "nearer the high thumb", 100.0, 10000.0, 400.0f, DualHandleSlider::highThumb },
        { "exactly between: the low thumb", 200.0, 2000.0, 0.0f, DualHandleSlider::lowThumb },
        { "together, pressed to the right", 1000.0, 1000.0, 400.0f, DualHandleSlider::highThumb },
        { "together, pressed to the left", 1000.0, 1000.0, 40.0f, DualHandleSlider::lowThumb },
        { "together at the top, pressed to the left", 20000.0, 20000.0, 200.0f, DualHandleSlider::lowThumb },
        { "together at the bottom, pressed to the right", 20.0, 20.0, 200.0f, DualHandleSlider::highThumb },
    };

    for (const auto& c : cases)
    {
        Slider s (c.low, c.high);
        int lowCalls = 0, highCalls = 0;
        s.slider.onLowChange = [&] { ++lowCalls; };
        s.slider.onHighChange = [&] { ++highCalls; };

        // pressX 0 marks the tie case: the press is put midway in x between the two thumbs.
        const auto x = c.pressX != 0.0f ? c.pressX : 0.5f * (s.slider.valToX (c.low) + s.slider.valToX (c.high));
        s.press (x);

        EXPECT_EQ (s.slider.dragThumb, c.thumb) << c.what;
        const auto moved = c.thumb == DualHandleSlider::lowThumb ? s.slider.lowValue : s.slider.highValue;
        const auto kept = c.thumb == DualHandleSlider::lowThumb ? s.slider.highValue : s.slider.lowValue;
        // The picked thumb jumps to the press at once. The other thumb keeps its value, and only
        // the picked thumb's callback fires, once.
        EXPECT_NEAR (moved, s.slider.xToVal (x), 1e-6) << c.what << ": jumps to the press at once";
        EXPECT_DOUBLE_EQ (kept, c.thumb == DualHandleSlider::lowThumb ? c.high : c.low) << c.what;
        EXPECT_EQ (lowCalls, c.thumb == DualHandleSlider::lowThumb ? 1 : 0) << c.what;
        EXPECT_EQ (highCalls, c.thumb == DualHandleSlider::highThumb ? 1 : 0) << c.what;
    }
}

TEST (DualHandleSlider, ADraggedThumbStopsAtTheOtherOne)
{
    Slider s (100.0, 1000.0);
    s.press (s.slider.valToX (100.0));
    // Dragging the low thumb past the high one pins it at the high value, 1000, rather than
    // swapping thumbs.
    s.drag (420.0f);
    EXPECT_DOUBLE_EQ (s.slider.lowValue, 1000.0);
    EXPECT_DOUBLE_EQ (s.slider.highValue, 1000.0);

    s.drag (30.0f); // and goes back
    EXPECT_NEAR (s.slider.lowValue, s.slider.xToVal (30.0f), 1e-6);
    s.release (30.0f);
    // Release clears dragThumb to noThumb, so the next press picks afresh.
    EXPECT_EQ (s.slider.dragThumb, DualHandleSlider::noThumb);

    // From there the high thumb cannot pass below the low one either.
    s.press (s.slider.valToX (1000.0));
    // Dragged to x 0, the high thumb stops at the low value, not at 20 Hz.
    s.drag (0.0f);
    EXPECT_DOUBLE_EQ (s.slider.highValue, s.slider.lowValue);
}

TEST (DualHandleSlider, TooltipsShowTheHoveredOrDraggedThumb)
{
    Slider s (440.0, 2500.0);
    s.slider.setTooltip ("Filter sidechain signal to feed the onset detector what you want it to detect.");

    struct Case
    {
        float x;
        const char* tooltip;
    };

    // Hovering within the 10 px radius of a thumb shows that thumb's value text. Forty pixels
    // away, off both thumbs, the static tooltip comes back.
    const Case cases[] = {
        { s.slider.valToX (440.0) + 9.0f, "440 Hz" },   // within the radius
        { s.slider.valToX (2500.0) - 9.0f, "2.5 kHz" },
        { s.slider.valToX (440.0) + 40.0f, "Filter sidechain signal to feed the onset detector what you want it to detect." },
    };

    for (const auto& c : cases)
    {
        s.hover (c.x);
        EXPECT_EQ (s.slider.getTooltip(), c.tooltip) << c.x;
    }

    EXPECT_FALSE (s.slider.isDraggingForTooltip());
    EXPECT_EQ (s.slider.getDragTooltip(), "");
    // This press clamps to 20 kHz and is nearer the high thumb, so the drag text is the high
    // thumb's new value. The slider reports dragging until release.
    s.press (s.slider.valToX (1000.0) + 300.0f);
    EXPECT_TRUE (s.slider.isDraggingForTooltip());
    EXPECT_EQ (s.slider.getDragTooltip(), DualHandleSlider::valueText (s.slider.highValue));
    s.release (0.0f);
    EXPECT_FALSE (s.slider.isDraggingForTooltip());
}

TEST (DualHandleSlider, SetValuesClampsOrdersAndNotifiesLowThenHigh)
{
    struct Case
    {
        double low, high, expectedLow, expectedHigh;
    };

    // Values clamp to 20 to 20000. A low above the high collapses both to the high value: 5000 and
    // 1000 give 1000 and 1000.
    const Case cases[] = {
        { 5.0, 30000.0, 20.0, 20000.0 },
        { 5000.0, 1000.0, 1000.0, 1000.0 },
        { 300.0, 3000.0, 300.0, 3000.0 },
    };

    for (const auto& c : cases)
    {
        Slider s (20.0, 20000.0);
        juce::String calls;
        s.slider.onLowChange = [&] { calls << "low "; };
        s.slider.onHighChange = [&] { calls << "high"; };

        s.slider.setValues (c.low, c.high, juce::dontSendNotification);
        EXPECT_EQ (calls, "");
        // The third case sets values equal to those already set, yet sync notification still fires
        // both callbacks, low before high.
        s.slider.setValues (c.low, c.high, juce::sendNotificationSync);
        EXPECT_EQ (calls, "low high");
        EXPECT_DOUBLE_EQ (s.slider.lowValue, c.expectedLow);
        EXPECT_DOUBLE_EQ (s.slider.highValue, c.expectedHigh);
    }
}

TEST (DualHandleSlider, PaintsTheTrackTheRangeAndBothThumbsInEitherPalette)
{
    for (const auto amber : { false, true })
    {
        Slider s (200.0, 2000.0);
        s.slider.applyFafoColors (amber);
        const auto image = paintToImage (s.slider);
        // The palettes differ only in colour. Thumbs are sampled at their centres, the range
        // midway between them as a half-and-half blend of track and thumb, and x 400, outside the
        // range, as plain track.
        const juce::Colour thumb (amber ? 0xff8a7030 : 0xff4a8a8a), track (amber ? 0xff3e3418 : 0xff2c4450);

        const auto xl = (int) s.slider.valToX (200.0), xh = (int) s.slider.valToX (2000.0);
        EXPECT_TRUE (closeTo (image.getPixelAt (xl, 12), thumb, 2)) << amber;
        EXPECT_TRUE (closeTo (image.getPixelAt (xh, 12), thumb, 2)) << amber;
        EXPECT_TRUE (closeTo (image.getPixelAt ((xl + xh) / 2, 12), track.interpolatedWith (thumb, 0.5f), 3)) << amber;
        EXPECT_TRUE (closeTo (image.getPixelAt (400, 12), track, 2)) << amber << ": outside the range";
        // The track fills 0.6 of the 25 px height centred, so y 2 lies above it and stays
        // transparent.
        EXPECT_EQ (image.getPixelAt (300, 2).getAlpha(), 0) << "the track is 0.6 of the height";
    }
}

//==============================================================================
TEST (DualHandleFilterRow, BuildingWritesNothingAndLinksOnlyAgreeingBands)
{
    struct Case
    {
        const char* what;
        float hpA, lpA, hpB, lpB;
        bool linked;
    };

    // The row starts linked only when both high-passes and both low-passes are equal, so a 1 Hz
    // difference is enough to leave it unlinked.
    const Case cases[] = {
        { "bands agree", 120.0f, 6000.0f, 120.0f, 6000.0f, true },
        { "high-passes differ", 120.0f, 6000.0f, 121.0f, 6000.0f, false },
        { "low-passes differ", 120.0f, 6000.0f, 120.0f, 9000.0f, false },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        setBand (fixture, c.hpA, c.lpA, c.hpB, c.lpB);
        ParameterActivity activity (fixture.processor);

        Row r (fixture);
        // Runs the message loop so that anything the row queues while being built has happened
        // before the counts are read.
        runMessageLoop();

        EXPECT_EQ (activity.totalWrites(), 0) << c.what;
        EXPECT_EQ (r.row.linked, c.linked) << c.what;
        EXPECT_EQ (r.row.channelsAgree(), c.linked) << c.what;
        EXPECT_EQ (r.row.linkButton.getToggleState(), c.linked) << c.what;
        EXPECT_EQ (r.row.sliderB.isVisible(), ! c.linked) << c.what;
        EXPECT_TRUE (r.linkReports.empty()) << c.what;
        EXPECT_DOUBLE_EQ (r.row.sliderA.lowValue, c.hpA) << c.what;
        EXPECT_DOUBLE_EQ (r.row.sliderB.highValue, c.lpB) << c.what;
        // B's band is saved when the row is built, linked or not, so a later unlink has a band to
        // restore.
        EXPECT_FLOAT_EQ (r.row.savedBLow, c.hpB) << c.what;
        EXPECT_FLOAT_EQ (r.row.savedBHigh, c.lpB) << c.what;
    }
}

TEST (DualHandleFilterRow, DraggingWritesDirectlyAndALinkedDragMovesBothChannels)
{
    ProcessorFixture fixture;
    Row r (fixture); // defaults: both bands 20 Hz to 20 kHz, linked
    ASSERT_TRUE (r.row.linked);
    ParameterActivity activity (fixture.processor, bandIds);
    const auto undoSteps = fixture.processor.undoStack.size();

    auto& a = r.row.sliderA;
    // Pressing 2 px right of the 20 Hz position picks A's low thumb. The drag then takes it to x
    // 150.
    a.mouseDown (mouseEventAt (a, { a.valToX (20.0) + 2.0f, 12.0f }));
    a.mouseDrag (mouseEventAt (a, { 150.0f, 12.0f }));
    a.mouseUp (mouseEventAt (a, { 150.0f, 12.0f }));
    // The expected value is xToVal at x 150, rounded to whole hertz.
    const auto low = (float) std::round (a.xToVal (150.0f));

    expectBand (fixture, low, 20000.0f, low, 20000.0f, "linked drag of A's low thumb");
    EXPECT_GT (activity.writesTo ("scHpB"), 0);
    EXPECT_EQ (activity.gesturesBegun, 0) << "host-notifying writes outside gestures";
    // No undo step either: the stack has the size it had before the drag.
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);

    r.row.setLinked (false); // B gets its saved band (the defaults) back
    activity.clear();
    auto& b = r.row.sliderB;
    // A press alone moves a thumb. x 300 is nearer B's high thumb at 435 than its low thumb at 10.
    b.mouseDown (mouseEventAt (b, { 300.0f, 12.0f }));
    const auto high = (float) std::round (b.xToVal (300.0f));
    expectBand (fixture, low, 20000.0f, 20.0f, high, "unlinked drag of B's high thumb");
    // Unlinked, B's writes leave A's parameters untouched.
    EXPECT_EQ (activity.writesTo ("scHpA") + activity.writesTo ("scLpA"), 0);
}

TEST (DualHandleFilterRow, LinkingSavesBAndUnlinkingRestoresIt)
{
    ProcessorFixture fixture;
    setBand (fixture, 100.0f, 5000.0f, 300.0f, 8000.0f);
    Row r (fixture);
    ASSERT_FALSE (r.row.linked);
    ParameterActivity activity (fixture.processor, bandIds);
    const auto undoSteps = fixture.processor.undoStack.size();

    // Linking copies A's band onto B and saves B's own band, 300 to 8000.
    r.row.setLinked (true);
    expectBand (fixture, 100.0f, 5000.0f, 100.0f, 5000.0f, "linked");
    EXPECT_FALSE (r.row.sliderB.isVisible());
    EXPECT_TRUE (r.row.linkButton.getToggleState());

    r.row.setLinked (true); // again: copies once more and keeps what was saved
    // A's low-pass changes outside the row. After the message loop has run, linking once more
    // copies the new 7000 to B.
    fixture.setRaw ("scLpA", 7000.0f);
    runMessageLoop();
    r.row.setLinked (true);
    expectBand (fixture, 100.0f, 7000.0f, 100.0f, 7000.0f, "linked again after A moved");

    r.row.setLinked (false);
    // Unlinking restores the band saved by the first link, not the copies made by the later calls.
    expectBand (fixture, 100.0f, 7000.0f, 300.0f, 8000.0f, "unlinked");
    EXPECT_TRUE (r.row.sliderB.isVisible());
    EXPECT_FALSE (r.row.linkButton.getToggleState());
    // One report per setLinked call, the repeated true ones included.
    EXPECT_EQ (r.linkReports, (std::vector<bool> { true, true, true, false }));

    EXPECT_EQ (activity.gesturesBegun, 0);
    EXPECT_EQ (fixture.processor.undoStack.size(), undoSteps);
}

TEST (DualHandleFilterRow, ShowLinkedOnlyShowsTheLinkAndWritesNothing)
{
    ProcessorFixture fixture;
    setBand (fixture, 100.0f, 5000.0f, 300.0f, 8000.0f);
    Row r (fixture);
    ParameterActivity activity (fixture.processor);

    r.row.showLinked (true);
    EXPECT_TRUE (r.row.linked);
    EXPECT_TRUE (r.row.linkButton.getToggleState());
    EXPECT_FALSE (r.row.sliderB.isVisible());

    // B's band changes while linked (a state replacement, say); showing the link again
    // takes it as the band to restore.
    fixture.setRaw ("scHpB", 400.0f);
    runMessageLoop();
    activity.clear();
    r.row.showLinked (true);
    // Showing the link again re-reads B's current band, 400 to 8000, as the band to restore.
    // Neither call writes, since showLinked only changes what is shown.
    r.row.showLinked (false);
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_TRUE (r.row.sliderB.isVisible());
    EXPECT_FLOAT_EQ (r.row.savedBLow, 400.0f);
    EXPECT_FLOAT_EQ (r.row.savedBHigh, 8000.0f);
    // showLinked reports through onLinkChanged as setLinked does, one entry per call.
    EXPECT_EQ (r.linkReports, (std::vector<bool> { true, true, false }));

    r.row.setLinked (true);
    r.row.setLinked (false);
    // The setLinked pair copies A onto B and then restores the 400 Hz band saved by showLinked.
    expectBand (fixture, 100.0f, 5000.0f, 400.0f, 8000.0f, "unlinked after the shown link");
}

TEST (DualHandleFilterRow, ChangesMadeElsewhereMoveTheThumbsAndWriteNothingBack)
{
    ProcessorFixture fixture;
    Row r (fixture);
    ASSERT_TRUE (r.row.linked);
    ParameterActivity activity (fixture.processor, bandIds);

    // Host automation on its own thread.
    std::thread automation ([&] { fixture.setRaw ("scHpA", 250.0f); });
    automation.join();
    // The update from another thread reaches the slider through the message loop, so it is polled
    // in 5 ms slices for up to 5 s.
    const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
    while (r.row.sliderA.lowValue != 250.0 && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_DOUBLE_EQ (r.row.sliderA.lowValue, 250.0);
    // Even while linked, a change from elsewhere is not copied to B.
    EXPECT_EQ (activity.totalWrites(), 1) << "the host's own write only: nothing copied to B";
    EXPECT_DOUBLE_EQ (r.row.sliderB.lowValue, 20.0);

    // Undo moves them back.
    dragTo (fixture.processor, "scLpB", 3000.0f);
    runMessageLoop();
    EXPECT_DOUBLE_EQ (r.row.sliderB.highValue, 3000.0);
    fixture.processor.undo();
    runMessageLoop();
    EXPECT_DOUBLE_EQ (r.row.sliderB.highValue, 20000.0);
    EXPECT_DOUBLE_EQ (r.row.sliderA.lowValue, 250.0);

    // A link works from the values as they are now.
    r.row.setLinked (false);
    r.row.setLinked (true);
    // A link copies A's current band, including the 250 set from the other thread.
    expectBand (fixture, 250.0f, 20000.0f, 250.0f, 20000.0f, "relinked");
}

TEST (DualHandleFilterRow, TheLinkButtonLinksAndItsDoubleClickResetsTheBands)
{
    ProcessorFixture fixture;
    setBand (fixture, 100.0f, 5000.0f, 300.0f, 8000.0f);
    Row r (fixture);
    auto& button = r.row.linkButton;
    EXPECT_EQ (button.getButtonText(), "L");
    EXPECT_EQ (button.getTooltip(), "on: link channels. off: restore previous. double click reset just these to their default");
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff5e806c));

    // A click on the button links as setLinked (true) does, copying A onto B.
    button.triggerClick();
    runMessageLoop();
    EXPECT_TRUE (r.row.linked);
    expectBand (fixture, 100.0f, 5000.0f, 100.0f, 5000.0f, "clicked on");

    // A double click: two clicks (off, on) and then the reset.
    button.triggerClick();
    runMessageLoop();
    button.triggerClick();
    runMessageLoop();
    // The double click arrives after its two clicks have left the row linked. It then resets all
    // four parameters to 20 Hz and 20 kHz, and both sliders follow.
    button.mouseDoubleClick (mouseEventAt (button, { 4.0f, 4.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
    runMessageLoop();

    EXPECT_TRUE (r.row.linked);
    expectBand (fixture, 20.0f, 20000.0f, 20.0f, 20000.0f, "reset");
    EXPECT_DOUBLE_EQ (r.row.sliderA.lowValue, 20.0);
    EXPECT_DOUBLE_EQ (r.row.sliderB.highValue, 20000.0);
}

TEST (DualHandleFilterRow, LaysOutOnTheRowGridAndLabelsChannelA)
{
    ProcessorFixture fixture;
    setBand (fixture, 100.0f, 5000.0f, 300.0f, 8000.0f); // unlinked: both sliders shown
    Row r (fixture, 313, 40);

    // The sliders split the 40 px height into two 20 px lanes. The 28 px button is centred
    // vertically, at 6 = (40 − 28) / 2.
    EXPECT_EQ (r.row.sliderA.getBounds(), juce::Rectangle<int> (67, 0, 222, 20));
    EXPECT_EQ (r.row.sliderB.getBounds(), juce::Rectangle<int> (67, 20, 222, 20));
    EXPECT_EQ (r.row.linkButton.getBounds(), juce::Rectangle<int> (288, 6, 28, 28));

    // The label, right-aligned beside channel A's slider, in the upper lane only.
    ScopedPulsotLookAndFeel lookAndFeel;
    Row wide (fixture, 626, 50);
    const auto image = paintToImage (wide.row);
    // Only the left 135 px of the 626 by 50 row are searched for pixels within 60 of the label
    // colour.
    const auto label = boundsOfPixels (image.getClippedImage ({ 0, 0, 135, 50 }), isColour (juce::Colour (0xfff0f5f0), 60));
    ASSERT_FALSE (label.isEmpty());
    EXPECT_GE (label.getX(), 4);
    EXPECT_LE (label.getRight(), 131) << "the box is (4, 0, 127, 25)";
    EXPECT_GE (label.getRight(), 125) << "right-aligned";
    // A bottom of at most 25, half of 50, keeps the label in channel A's lane.
    EXPECT_LE (label.getBottom(), 25);
}
