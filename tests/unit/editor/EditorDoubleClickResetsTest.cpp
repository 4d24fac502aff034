// Every double-click reset of the editor, made as the mouse makes it (its two presses or
// clicks, then the double click): it resets what it says, and it is one edit, so the
// first Ctrl+Z brings back every value as it was before the reset and Ctrl+Y the reset.

#include "tests/unit/editor/EditorFixture.h"
#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterHitZones.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

using State = std::map<juce::String, float>;

/** The values that differ between two states, for the failure message. */
std::string differences (const State& expected, const State& actual)
{
    juce::String text;

    for (const auto& [id, value] : expected)
        if (actual.at (id) != value)
            text << id << " is " << actual.at (id) << " instead of " << value << "; ";

    return text.toStdString();
}

/** The two presses and releases of a double click at a point, as JUCE delivers them
    before the double-click event. */
void pressTwiceAt (juce::Component& component, juce::Point<float> at)
{
    for (int press = 0; press < 2; ++press)
    {
        component.mouseDown (mouseEventAt (component, at, leftButton, press + 1));
        component.mouseUp (mouseEventAt (component, at, {}, press + 1));
    }
}

void doubleClickAt (juce::Component& component, juce::Point<float> at)
{
    component.mouseDoubleClick (mouseEventAt (component, at, leftButton, 2));
}

/** A button's two presses and releases, as JUCE delivers them before its double-click
    event: each release clicks it. */
void pressButtonTwice (juce::Button& button)
{
    auto& component = static_cast<juce::Component&> (button);

    for (int press = 0; press < 2; ++press)
    {
        component.mouseDown (mouseEventAt (button, { 5.0f, 5.0f }, leftButton, press + 1));
        component.mouseUp (mouseEventAt (button, { 5.0f, 5.0f }, {}, press + 1));
    }

    runMessageLoop();
}

void doubleClickButton (juce::Button& button)
{
    button.mouseDoubleClick (mouseEventAt (button, { 5.0f, 5.0f }, leftButton, 2));
}

void pressKey (PulsotropeEditor& editor, char key)
{
    editor.keyPressed (juce::KeyPress (key, juce::ModifierKeys::ctrlModifier, 0));
    letEverythingArrive();
}

/** Where the shown channel's filter puts a point of the plot, in the row's coordinates. */
juce::Point<float> onThePlot (OutFilterRow& row, float frequency, float y)
{
    const OutFilterGeometry g (row.getWidth(), row.getHeight());
    return { (float) (int) g.freqToX (frequency), y };
}

juce::Point<float> handleOf (OutFilterRow& row, bool highPass)
{
    const OutFilterGeometry g (row.getWidth(), row.getHeight());
    const auto s = row.readSettings (row.getActiveChannel());
    return (highPass ? OutFilterHitZones::cutoffPixel (g, s.highPass, s.highPassQ)
                     : OutFilterHitZones::cutoffPixel (g, s.lowPass, s.lowPassQ)).toFloat();
}

juce::Point<float> thumbOf (PulsotSlider& slider)
{
    return { (float) slider.getPositionOfValue (slider.getValue()), (float) slider.getHeight() * 0.5f };
}

void unlinkOutFilter (PulsotropeEditor& e)
{
    click (e.rightPanel.outEqRow.linkButton);
    ASSERT_FALSE (e.rightPanel.outEqRow.linked);
}

using Values = std::vector<std::pair<const char*, float>>;
using Ids = std::vector<const char*>;
using Arrange = std::function<void (PulsotropeEditor&)>;

struct ResetCase
{
    const char* what;
    /** Plain values the user had set before (as gestures); a linked channel follows. */
    Values before;
    /** What comes before the values are set: links, the channel shown. */
    Arrange arrange;
    /** The presses or clicks that come before the double-click event. */
    std::function<void (PulsotropeEditor&)> clicks;
    /** The double-click event itself. */
    std::function<void (PulsotropeEditor&)> doubleClick;
    /** What it resets to the default. */
    Ids resets;
};

/** A double click of the mouse on a point of a component. */
ResetCase mouse (const char* what, Values before, Arrange arrange,
                        std::function<juce::Component& (PulsotropeEditor&)> target,
                        std::function<juce::Point<float> (PulsotropeEditor&)> at, Ids resets)
{
    return { what, std::move (before), std::move (arrange),
             [target, at] (PulsotropeEditor& e) { pressTwiceAt (target (e), at (e)); },
             [target, at] (PulsotropeEditor& e) { doubleClickAt (target (e), at (e)); }, std::move (resets) };
}

/** A double click on a button: its two clicks, then the double-click event. */
ResetCase button (const char* what, Values before, Arrange arrange,
                         std::function<juce::Button& (PulsotropeEditor&)> target, Ids resets)
{
    return { what, std::move (before), std::move (arrange),
             [target] (PulsotropeEditor& e) { pressButtonTwice (target (e)); },
             [target] (PulsotropeEditor& e) { doubleClickButton (target (e)); }, std::move (resets) };
}

const std::vector<ResetCase>& doubleClickResets()
{
    using E = PulsotropeEditor&;
    const Arrange nothing = [] (E) {};
    const auto plot = [] (E e) -> juce::Component& { return e.rightPanel.outEqRow; };
    const auto row = [] (E e) -> OutFilterRow& { return e.rightPanel.outEqRow; };
    const auto at = [row] (float frequency, float y) { return [row, frequency, y] (E e) { return onThePlot (row (e), frequency, y); }; };
    const auto edge = [row] (bool left)
    {
        return [row, left] (E e)
        {
            const OutFilterGeometry g (row (e).getWidth(), row (e).getHeight());
            return juce::Point<float> ((float) (left ? g.x0 + 5 : g.x0 + g.w - 5), (float) g.centre);
        };
    };
    const auto thumb = [] (PulsotSlider& (*slider) (E)) { return [slider] (E e) { return thumbOf (slider (e)); }; };
    const auto filterSlider = [] (E e) -> PulsotSlider& { return e.rightPanel.feedbackRow.sliderA; };
    const auto glideSlider = [] (E e) -> PulsotSlider& { return e.rightPanel.inertiaRow.sliderA; };
    const auto tilt = std::pair { P::PID_OUT_FILT_EQ_MODE_X_A, 1.0f };

    static const std::vector<ResetCase> resets {
        mouse ("the filter plot, an empty spot",
               { { P::PID_OUT_FILT_MID_FREQ_A, 2000.0f }, { P::PID_OUT_FILT_MID_GAIN_A, 6.0f }, { P::PID_OUT_FILT_MID_Q_A, 3.0f } },
               nothing, plot, at (100.0f, 20.0f),
               { P::PID_OUT_FILT_MID_FREQ_A, P::PID_OUT_FILT_MID_GAIN_A, P::PID_OUT_FILT_MID_Q_A,
                 P::PID_OUT_FILT_MID_FREQ_B, P::PID_OUT_FILT_MID_GAIN_B, P::PID_OUT_FILT_MID_Q_B }),
        mouse ("the filter plot, an empty spot with channel B shown",
               { { P::PID_OUT_FILT_MID_FREQ_B, 3000.0f }, { P::PID_OUT_FILT_MID_GAIN_B, -5.0f } },
               [] (E e) { unlinkOutFilter (e); click (e.rightPanel.outEqRow.chanButtonB); }, plot, at (200.0f, 20.0f),
               { P::PID_OUT_FILT_MID_FREQ_B, P::PID_OUT_FILT_MID_GAIN_B }),
        mouse ("the filter plot, the high-pass handle", { { P::PID_OUT_FILT_HP_A, 200.0f }, { P::PID_OUT_FILT_HP_Q_A, 2.0f } },
               nothing, plot, [row] (E e) { return handleOf (row (e), true); },
               { P::PID_OUT_FILT_HP_A, P::PID_OUT_FILT_HP_Q_A, P::PID_OUT_FILT_HP_B, P::PID_OUT_FILT_HP_Q_B }),
        mouse ("the filter plot, the low-pass handle", { { P::PID_OUT_FILT_LP_A, 5000.0f }, { P::PID_OUT_FILT_LP_Q_A, 3.0f } },
               nothing, plot, [row] (E e) { return handleOf (row (e), false); },
               { P::PID_OUT_FILT_LP_A, P::PID_OUT_FILT_LP_Q_A }),
        mouse ("the tilt plot, the left edge", { tilt, { P::PID_OUT_FILT_BASS_TILT_GAIN_A, 5.0f } },
               nothing, plot, edge (true), { P::PID_OUT_FILT_BASS_TILT_GAIN_A, P::PID_OUT_FILT_BASS_TILT_GAIN_B }),
        mouse ("the tilt plot, the right edge", { tilt, { P::PID_OUT_FILT_TREB_TILT_GAIN_A, -4.0f } },
               nothing, plot, edge (false), { P::PID_OUT_FILT_TREB_TILT_GAIN_A }),
        mouse ("the tilt plot, a pivot",
               { tilt, { P::PID_OUT_FILT_BASS_TILT_FREQ_A, 150.0f }, { P::PID_OUT_FILT_TREB_TILT_FREQ_A, 4000.0f } },
               nothing, plot, at (150.0f, 14.0f), { P::PID_OUT_FILT_BASS_TILT_FREQ_A, P::PID_OUT_FILT_TREB_TILT_FREQ_A }),
        mouse ("the tilt plot, an empty spot", { tilt, { P::PID_OUT_FILT_MID_GAIN_A, -7.0f } },
               nothing, plot, at (5000.0f, 30.0f), { P::PID_OUT_FILT_MID_GAIN_A }),
        button ("the filter's channel button A",
                { { P::PID_OUT_FILT_HP_A, 300.0f }, { P::PID_OUT_FILT_MID_GAIN_A, 4.0f }, tilt },
                unlinkOutFilter, [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.chanButtonA; },
                { P::PID_OUT_FILT_HP_A, P::PID_OUT_FILT_MID_GAIN_A, P::PID_OUT_FILT_EQ_MODE_X_A }),
        button ("the filter's channel button B", { { P::PID_OUT_FILT_LP_B, 3000.0f }, { P::PID_OUT_FILT_TREB_TILT_GAIN_B, 6.0f } },
                unlinkOutFilter, [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.chanButtonB; },
                { P::PID_OUT_FILT_LP_B, P::PID_OUT_FILT_TREB_TILT_GAIN_B }),
        button ("the filter's link button", { { P::PID_OUT_FILT_MID_FREQ_A, 1500.0f }, { P::PID_OUT_FILT_LP_Q_A, 4.0f } },
                nothing, [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.linkButton; },
                { P::PID_OUT_FILT_MID_FREQ_A, P::PID_OUT_FILT_LP_Q_A, P::PID_OUT_FILT_MID_FREQ_B, P::PID_OUT_FILT_LP_Q_B }),
        // Its clicks linked and unlinked the row, and linking gave B A's route, delta and mode.
        button ("the filter's link button, unlinked over B's own route, delta and mode",
                { { P::PID_OUT_FILT_ROUTE_B, 1.0f }, { P::PID_OUT_FILT_DELTA_B, 2.0f }, { P::PID_OUT_FILT_EQ_MODE_X_B, 1.0f },
                  { P::PID_OUT_FILT_MID_FREQ_B, 3000.0f } },
                unlinkOutFilter, [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.linkButton; },
                { P::PID_OUT_FILT_MID_FREQ_B, P::PID_OUT_FILT_EQ_MODE_X_B }),
        // Its clicks cycled the state first.
        button ("the delta button of A", { { P::PID_OUT_FILT_DELTA_A, 2.0f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.deltaButtonA; },
                { P::PID_OUT_FILT_DELTA_A, P::PID_OUT_FILT_DELTA_B }),
        button ("the delta button of B", { { P::PID_OUT_FILT_DELTA_B, 1.0f } }, unlinkOutFilter,
                [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.deltaButtonB; }, { P::PID_OUT_FILT_DELTA_B }),
        button ("the link button of \"In\"", { { P::PID_IN_GAIN_A, 1.5f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.inRow.linkButton; }, { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B }),
        button ("the link button of \"Feedback\"", { { P::PID_FEEDBACK_A, 0.7f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.feedbackRow.linkButton; }, { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B }),
        button ("the link button of \"SC Filter\"", { { P::PID_SC_HP_A, 300.0f }, { P::PID_SC_LP_A, 5000.0f } }, nothing,
                [] (E e) -> juce::Button& { return e.leftPanel.scFilterRow.linkButton; },
                { P::PID_SC_HP_A, P::PID_SC_LP_A, P::PID_SC_HP_B, P::PID_SC_LP_B }),
        button ("the fraction link button", { { P::PID_NUM_INDEX, 4.0f }, { P::PID_DEN_INDEX, 6.0f } }, nothing,
                [] (E e) -> juce::Button& { return e.leftPanel.fracLinkButton; },
                { P::PID_NUM_INDEX, P::PID_DEN_INDEX, P::PID_NUM_INDEX_B, P::PID_DEN_INDEX_B }),
        button ("the fade link button", { { P::PID_FADE_MS_A, 300.0f }, { P::PID_SWELL_CURVE_A, 0.6f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.fadeLinkButton; },
                { P::PID_FADE_MS_A, P::PID_FADE_MS_B, P::PID_SWELL_CURVE_A, P::PID_SWELL_CURVE_B }),
        // Its first click linked, which gave B A's time mode.
        button ("the fade link button, unlinked over B's own time mode",
                { { P::PID_FADE_RELATIVE_A, 0.0f }, { P::PID_FADE_RELATIVE_B, 1.0f }, { P::PID_FADE_CURVE_B, -0.5f } },
                [] (E e) { click (e.rightPanel.fadeLinkButton); }, [] (E e) -> juce::Button& { return e.rightPanel.fadeLinkButton; },
                { P::PID_FADE_CURVE_B }),
        button ("the slew/throw link button",
                { { P::PID_SLEW_FRACTION_A, 6.0f }, { P::PID_THROW_FRACTION_A, 3.0f }, { P::PID_SLEW_RELATIVE_A, 0.0f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.slewThrowLinkButton; },
                { P::PID_SLEW_FRACTION_A, P::PID_THROW_FRACTION_A, P::PID_SLEW_RELATIVE_A, P::PID_SLEW_ON_A, P::PID_THROW_ON_A }),
        button ("the slew/throw link button, unlinked over B's own time mode",
                { { P::PID_SLEW_RELATIVE_A, 0.0f }, { P::PID_SLEW_RELATIVE_B, 1.0f }, { P::PID_SLEW_MS_B, 200.0f } },
                [] (E e) { click (e.rightPanel.slewThrowLinkButton); },
                [] (E e) -> juce::Button& { return e.rightPanel.slewThrowLinkButton; }, { P::PID_SLEW_MS_B }),
        mouse ("a slider", { { P::PID_FEEDBACK_A, 0.8f } }, nothing,
               [filterSlider] (E e) -> juce::Component& { return filterSlider (e); }, thumb (filterSlider),
               { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B }),
        // Both channels, as a linked row holds them.
        mouse ("a slider picking fractions", { { P::PID_SLEW_FRACTION_A, 9.0f }, { P::PID_SLEW_FRACTION_B, 9.0f } }, nothing,
               [glideSlider] (E e) -> juce::Component& { return glideSlider (e); }, thumb (glideSlider),
               { P::PID_SLEW_FRACTION_A }),
        mouse ("a curve circle", { { P::PID_FADE_CURVE_A, 0.5f } }, nothing,
               [] (E e) -> juce::Component& { return *e.rightPanel.decayRow.curveA; },
               [] (E) { return juce::Point<float> (1.0f, 1.0f); }, // off the ring: the presses turn nothing
               { P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B }),
    };
    return resets;
}

class DoubleClickReset : public ::testing::TestWithParam<size_t>
{
};

TEST_P (DoubleClickReset, IsOneUndoStepThatTheFirstCtrlZTakesBack)
{
    const auto& reset = doubleClickResets()[GetParam()];
    EditorFixture f;
    auto& editor = f.open();
    setPlain (f.processor, P::PID_FAFO_MODE, 1.0f);
    runMessageLoop();
    reset.arrange (editor);

    for (const auto& [id, value] : reset.before)
        dragTo (f.processor, id, value);

    runMessageLoop();

    // From before its clicks, which may write values of their own.
    const auto beforeReset = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();

    reset.clicks (editor);
    runMessageLoop();
    reset.doubleClick (editor);
    letEverythingArrive();
    const auto afterReset = allValues (f.processor);

    for (const auto* id : reset.resets)
    {
        auto& p = parameter (f.processor, id);
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << id;
    }

    ASSERT_NE (afterReset, beforeReset) << "the reset changed something";
    EXPECT_LE (f.processor.undoStack.size(), undoSteps + 1) << "one step at the most";

    pressKey (editor, 'z');
    EXPECT_EQ (allValues (f.processor), beforeReset) << "the first Ctrl+Z: " << differences (beforeReset, allValues (f.processor));

    pressKey (editor, 'y');
    EXPECT_EQ (allValues (f.processor), afterReset) << "Ctrl+Y";
}

// A double click on the delta button at "normal": its clicks cycle it to the monitor and
// the flip, the reset brings it back to normal. Nothing has changed, so there is no step
// whose undo would switch the flip on.
TEST (DoubleClickResetOfNothing, RecordsNoStep)
{
    EditorFixture f;
    auto& editor = f.open();
    setPlain (f.processor, P::PID_FAFO_MODE, 1.0f);
    runMessageLoop();
    const auto before = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();

    auto& delta = editor.rightPanel.outEqRow.deltaButtonA;
    pressButtonTwice (delta);
    doubleClickButton (delta);
    letEverythingArrive();

    EXPECT_EQ (allValues (f.processor), before) << differences (before, allValues (f.processor));
    EXPECT_EQ (f.processor.undoStack.size(), undoSteps);
}

// JUCE counts a press as the next click of a multiple click by where and when the mouse
// went down, whatever lay beneath: a click on another control and then one on the delta
// button make a double click of the button. Its step holds the state from before that
// press, not from the button's own press long before, so Ctrl+Z takes back only it.
TEST (DoubleClickResetAfterAClickElsewhere, UndoesOnlyItself)
{
    EditorFixture f;
    auto& editor = f.open();
    setPlain (f.processor, P::PID_FAFO_MODE, 1.0f);
    runMessageLoop();

    auto& delta = static_cast<juce::Component&> (editor.rightPanel.outEqRow.deltaButtonA);
    const auto press = [] (juce::Component& c, int clicks)
    {
        c.mouseDown (mouseEventAt (c, { 5.0f, 5.0f }, leftButton, clicks));
        c.mouseUp (mouseEventAt (c, { 5.0f, 5.0f }, {}, clicks));
        runMessageLoop();
    };

    press (delta, 1);
    juce::Thread::sleep (juce::MouseEvent::getDoubleClickTimeout() + 50);
    dragTo (f.processor, P::PID_FEEDBACK_A, 0.8f);
    runMessageLoop();

    press (editor.rightPanel.feedbackRow.linkButton, 1);
    const auto before = allValues (f.processor);
    press (delta, 2);
    doubleClickButton (editor.rightPanel.outEqRow.deltaButtonA);
    letEverythingArrive();
    ASSERT_EQ (parameter (f.processor, P::PID_OUT_FILT_DELTA_A).getValue(), 0.0f);

    pressKey (editor, 'z');
    EXPECT_EQ (allValues (f.processor), before) << differences (before, allValues (f.processor));
}

INSTANTIATE_TEST_SUITE_P (EveryOne, DoubleClickReset, ::testing::Range<size_t> (0, doubleClickResets().size()),
                          [] (const ::testing::TestParamInfo<size_t>& resetInfo)
                          {
                              auto name = juce::String (doubleClickResets()[resetInfo.param].what).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 /");
                              return name.replaceCharacters (" /", "__").toStdString();
                          });

//==============================================================================
// Sliders and curve circles are pressed before they are double-clicked: the first press
// already moves the thumb to the pointer (or bends the curve, or picks a fraction) and
// records the undo step, so the whole double click, wherever on the control it lands, is
// that one step. Single clicks and drags still record one step each.

/** A press and its release as JUCE delivers them; `clicks` is the count JUCE gives the press. */
void clickAt (juce::Component& component, juce::Point<float> at, int clicks)
{
    component.mouseDown (mouseEventAt (component, at, leftButton, clicks));
    component.mouseUp (mouseEventAt (component, at, leftButton, clicks));
}

/** JUCE marks the events of a press that moved a few pixels, or stayed down too long for a
    double click, as dragged, and counts the press as a single click from then on. */
juce::MouseEvent draggedEventAt (juce::Component& component, juce::Point<float> at, juce::Point<float> pressedAt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, leftButton,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, pressedAt, now, 1, true };
}

void dragFromTo (juce::Component& component, juce::Point<float> from, juce::Point<float> to, int clicks)
{
    component.mouseDown (mouseEventAt (component, from, leftButton, clicks));
    component.mouseDrag (draggedEventAt (component, to, from));
    component.mouseUp (draggedEventAt (component, to, from));
}

/** A press held down too long to be part of a double click, released where it went down. */
void longPressAt (juce::Component& component, juce::Point<float> at, int clicks)
{
    component.mouseDown (mouseEventAt (component, at, leftButton, clicks));
    component.mouseUp (draggedEventAt (component, at, at));
}

using Target = std::function<juce::Component& (PulsotropeEditor&)>;
using Where = std::function<juce::Point<float> (PulsotropeEditor&)>;

Target sliderTarget (PulsotSlider& (*slider) (PulsotropeEditor&))
{
    return [slider] (PulsotropeEditor& e) -> juce::Component& { return slider (e); };
}

/** A point a proportion of the way along a slider (or across a circle), at half its height. */
Where along (Target target, float proportion)
{
    return [target, proportion] (PulsotropeEditor& e)
    {
        auto& c = target (e);
        return juce::Point<float> ((float) c.getWidth() * proportion, (float) c.getHeight() * 0.5f);
    };
}

Where onTheThumb (PulsotSlider& (*slider) (PulsotropeEditor&))
{
    return [slider] (PulsotropeEditor& e) { return thumbOf (slider (e)); };
}

/** A point of a curve circle's diagonal, moved up (negative) or down from its middle. */
Where onTheDiagonal (Target circle, float dy)
{
    return [circle, dy] (PulsotropeEditor& e) { return circle (e).getLocalBounds().toFloat().getCentre().translated (0.0f, dy); };
}

void arrangeFafo (PulsotropeEditor& editor, PulsotropeProcessor& processor, const Arrange& arrange, const Values& before)
{
    setPlain (processor, P::PID_FAFO_MODE, 1.0f);
    runMessageLoop();
    arrange (editor);

    for (const auto& [id, value] : before)
        dragTo (processor, id, value);

    letEverythingArrive();
}

struct PressedReset
{
    const char* what;
    Values before;
    Arrange arrange;
    Target target;
    Where at;
    Ids resets;
};

const std::vector<PressedReset>& pressedResets()
{
    using E = PulsotropeEditor&;
    const Arrange nothing = [] (E) {};
    PulsotSlider& (*feedbackA) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.feedbackRow.sliderA; };
    PulsotSlider& (*feedbackB) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.feedbackRow.sliderB; };
    PulsotSlider& (*panB) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.panRow.sliderB; };
    PulsotSlider& (*sensitivityA) (E) = [] (E e) -> PulsotSlider& { return e.leftPanel.sensitivityRow.sliderA; };
    PulsotSlider& (*inertiaA) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.inertiaRow.sliderA; };
    PulsotSlider& (*inertiaB) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.inertiaRow.sliderB; };
    PulsotSlider& (*decayA) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.decayRow.sliderA; };
    const Target decayCurveA = [] (E e) -> juce::Component& { return *e.rightPanel.decayRow.curveA; };
    const Arrange unlinkFeedback = [] (E e) { click (e.rightPanel.feedbackRow.linkButton); };
    const Arrange unlinkSlewThrow = [] (E e) { click (e.rightPanel.slewThrowLinkButton); };
    // Both channels of the linked row: a pick copies A's index to B.
    const Values bothFractions { { P::PID_SLEW_FRACTION_A, 9.0f }, { P::PID_SLEW_FRACTION_B, 9.0f } };

    static const std::vector<PressedReset> resets {
        { "feedback A linked, left of its thumb", { { P::PID_FEEDBACK_A, 0.8f } }, nothing, sliderTarget (feedbackA),
          along (sliderTarget (feedbackA), 0.1f), { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B } },
        { "feedback A linked, right of its thumb", { { P::PID_FEEDBACK_A, 0.3f } }, nothing, sliderTarget (feedbackA),
          along (sliderTarget (feedbackA), 0.95f), { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B } },
        { "feedback A linked, on its thumb", { { P::PID_FEEDBACK_A, 0.8f } }, nothing, sliderTarget (feedbackA),
          onTheThumb (feedbackA), { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B } },
        { "feedback B unlinked, away from its thumb", { { P::PID_FEEDBACK_B, 0.7f } }, unlinkFeedback,
          sliderTarget (feedbackB), along (sliderTarget (feedbackB), 0.15f), { P::PID_FEEDBACK_B } },
        { "pan B, away from its thumb", { { P::PID_PAN_B, 0.6f } }, nothing, sliderTarget (panB),
          along (sliderTarget (panB), 0.2f), { P::PID_PAN_B } },
        { "sensitivity A, away from its thumb", { { P::PID_SENSITIVITY_A, 0.2f } }, nothing, sliderTarget (sensitivityA),
          along (sliderTarget (sensitivityA), 0.9f), { P::PID_SENSITIVITY_A, P::PID_SENSITIVITY_B } },
        { "inertia A picking fractions, away from its thumb", bothFractions, nothing,
          sliderTarget (inertiaA), along (sliderTarget (inertiaA), 0.9f), { P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B } },
        { "inertia A picking fractions, on its thumb", bothFractions, nothing,
          sliderTarget (inertiaA), onTheThumb (inertiaA), { P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B } },
        { "inertia B unlinked picking fractions, away from its thumb", { { P::PID_SLEW_FRACTION_B, 14.0f } },
          unlinkSlewThrow, sliderTarget (inertiaB), along (sliderTarget (inertiaB), 0.2f), { P::PID_SLEW_FRACTION_B } },
        { "decay A picking fractions of the delay, away from its thumb", { { P::PID_FADE_FRACTION_A, 12.0f } }, nothing,
          sliderTarget (decayA), along (sliderTarget (decayA), 0.15f), { P::PID_FADE_FRACTION_A } },
        { "the decay curve, above the middle of its diagonal", { { P::PID_FADE_CURVE_A, -0.5f } }, nothing, decayCurveA,
          onTheDiagonal (decayCurveA, -3.0f), { P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B } },
        { "the decay curve, on the middle of its diagonal", { { P::PID_FADE_CURVE_A, 0.5f } }, nothing, decayCurveA,
          onTheDiagonal (decayCurveA, 0.0f), { P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B } },
    };
    return resets;
}

class PressedDoubleClickReset : public ::testing::TestWithParam<size_t>
{
};

TEST_P (PressedDoubleClickReset, IsOneUndoStepFromBeforeItsFirstPress)
{
    const auto& reset = pressedResets()[GetParam()];
    EditorFixture f;
    auto& editor = f.open();
    arrangeFafo (editor, f.processor, reset.arrange, reset.before);

    auto& target = reset.target (editor);
    const auto at = reset.at (editor);
    const auto beforeDoubleClick = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();

    // As JUCE delivers a double click: press, release, press (its second click),
    // release, then the double click.
    clickAt (target, at, 1);
    clickAt (target, at, 2);
    doubleClickAt (target, at);
    letEverythingArrive();
    const auto afterReset = allValues (f.processor);

    for (const auto* id : reset.resets)
    {
        auto& p = parameter (f.processor, id);
        EXPECT_EQ (p.getValue(), p.getDefaultValue()) << id;
    }

    ASSERT_NE (afterReset, beforeDoubleClick);
    EXPECT_EQ (f.processor.undoStack.size(), undoSteps + 1) << "one step for the whole double click";

    pressKey (editor, 'z');
    EXPECT_EQ (allValues (f.processor), beforeDoubleClick)
        << "the first Ctrl+Z: " << differences (beforeDoubleClick, allValues (f.processor));

    pressKey (editor, 'y');
    EXPECT_EQ (allValues (f.processor), afterReset) << "Ctrl+Y: " << differences (afterReset, allValues (f.processor));
}

INSTANTIATE_TEST_SUITE_P (EveryKind, PressedDoubleClickReset, ::testing::Range<size_t> (0, pressedResets().size()),
                          [] (const ::testing::TestParamInfo<size_t>& resetInfo)
                          {
                              auto name = juce::String (pressedResets()[resetInfo.param].what).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacters (" ", "_").toStdString();
                          });

/** What the user does with one press: `clicks` is the count JUCE gives it. */
struct Press
{
    enum Kind
    {
        click,
        drag,
        longPress,
        /** The whole double click as JUCE delivers it (clicks 1 and 2, then the double click). */
        doubleClick
    } kind;
    Where from, to;
    int clicks;
};

struct PressSequence
{
    const char* what;
    Target target;
    std::vector<Press> presses;
};

TEST (SliderPresses, ClicksAndDragsRecordOneStepEachAndADoubleClickOne)
{
    using E = PulsotropeEditor&;
    PulsotSlider& (*feedbackA) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.feedbackRow.sliderA; };
    PulsotSlider& (*inertiaA) (E) = [] (E e) -> PulsotSlider& { return e.rightPanel.inertiaRow.sliderA; };
    const auto feedback = sliderTarget (feedbackA), inertia = sliderTarget (inertiaA);
    const Target curve = [] (E e) -> juce::Component& { return *e.rightPanel.decayRow.curveA; };
    const auto left = along (feedback, 0.2f), right = along (feedback, 0.7f);
    const auto up = onTheDiagonal (curve, -3.0f), down = onTheDiagonal (curve, 3.0f);

    const PressSequence sequences[] = {
        { "a click away from the thumb", feedback, { { Press::click, left, left, 1 } } },
        { "a drag", feedback, { { Press::drag, left, right, 1 } } },
        { "a click, then a second press that drags", feedback,
          { { Press::click, left, left, 1 }, { Press::drag, left, right, 2 } } },
        { "a click, then a second press held too long for a double click", feedback,
          { { Press::click, right, right, 1 }, { Press::longPress, right, right, 2 } } },
        { "a double click, then a third press that drags", feedback,
          { { Press::doubleClick, right, right, 1 }, { Press::drag, right, left, 3 } } },
        { "a click picking a fraction", inertia, { { Press::click, along (inertia, 0.9f), along (inertia, 0.9f), 1 } } },
        { "a fraction picked, then a second press that drags", inertia,
          { { Press::click, along (inertia, 0.9f), along (inertia, 0.9f), 1 },
            { Press::drag, along (inertia, 0.9f), along (inertia, 0.1f), 2 } } },
        { "a drag of a curve", curve, { { Press::drag, down, up, 1 } } },
        { "a curve pressed, then pressed again and dragged", curve,
          { { Press::click, down, down, 1 }, { Press::drag, down, up, 2 } } },
    };

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what);
        EditorFixture f;
        auto& editor = f.open();
        // A fraction already picked has switched the glide on: picks switch nothing more.
        arrangeFafo (editor, f.processor, [] (E) {},
                     { { P::PID_FEEDBACK_A, 0.5f }, { P::PID_FADE_CURVE_A, 0.2f }, { P::PID_SLEW_FRACTION_A, 5.0f } });
        auto& target = sequence.target (editor);
        const auto undoSteps = f.processor.undoStack.size();
        std::vector<State> beforeEachPress;

        for (const auto& press : sequence.presses)
        {
            beforeEachPress.push_back (allValues (f.processor));
            const auto from = press.from (editor), to = press.to (editor);

            if (press.kind == Press::click)
                clickAt (target, from, press.clicks);
            else if (press.kind == Press::drag)
                dragFromTo (target, from, to, press.clicks);
            else if (press.kind == Press::longPress)
                longPressAt (target, from, press.clicks);
            else
            {
                clickAt (target, from, 1);
                clickAt (target, from, 2);
                doubleClickAt (target, from);
            }

            letEverythingArrive();
        }

        EXPECT_EQ (f.processor.undoStack.size(), undoSteps + sequence.presses.size());
        EXPECT_NE (allValues (f.processor), beforeEachPress.front()) << "the presses set a value";

        // Each Ctrl+Z takes back one press, the last first.
        for (auto state = beforeEachPress.rbegin(); state != beforeEachPress.rend(); ++state)
        {
            pressKey (editor, 'z');
            EXPECT_EQ (allValues (f.processor), *state) << differences (*state, allValues (f.processor));
        }
    }
}

TEST (DoubleClickResets, OneThatChangesNothingRecordsNoStep)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& row = editor.rightPanel.outEqRow;
    const auto undoSteps = f.processor.undoStack.size();

    pressTwiceAt (row, onThePlot (row, 100.0f, 20.0f));
    doubleClickAt (row, onThePlot (row, 100.0f, 20.0f));
    doubleClickButton (row.linkButton);
    doubleClickButton (editor.rightPanel.fadeLinkButton);
    letEverythingArrive();

    EXPECT_EQ (f.processor.undoStack.size(), undoSteps);
}
} // namespace
