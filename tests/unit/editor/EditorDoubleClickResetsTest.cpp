// Every double-click reset of the editor, made as the mouse makes it (its two presses or
// clicks, then the double click): it resets what it says, and it is one edit, so the
// first Ctrl+Z brings back every value as it was before the reset and Ctrl+Y the reset.

#include "tests/unit/editor/EditorFixture.h"
#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterHitZones.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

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

/** A button's two clicks, as JUCE delivers them, before its double-click event. */
void clickTwice (juce::Button& button)
{
    button.triggerClick();
    button.triggerClick();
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
             [target] (PulsotropeEditor& e) { clickTwice (target (e)); },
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
        button ("the delta button of A", {}, nothing, [] (E e) -> juce::Button& { return e.rightPanel.outEqRow.deltaButtonA; },
                { P::PID_OUT_FILT_DELTA_A, P::PID_OUT_FILT_DELTA_B }),
        button ("the delta button of B", {}, unlinkOutFilter,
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
        button ("the slew/throw link button",
                { { P::PID_SLEW_FRACTION_A, 6.0f }, { P::PID_THROW_FRACTION_A, 3.0f }, { P::PID_SLEW_RELATIVE_A, 0.0f } }, nothing,
                [] (E e) -> juce::Button& { return e.rightPanel.slewThrowLinkButton; },
                { P::PID_SLEW_FRACTION_A, P::PID_THROW_FRACTION_A, P::PID_SLEW_RELATIVE_A, P::PID_SLEW_ON_A, P::PID_THROW_ON_A }),
        mouse ("a slider", { { P::PID_FEEDBACK_A, 0.8f } }, nothing,
               [filterSlider] (E e) -> juce::Component& { return filterSlider (e); }, thumb (filterSlider),
               { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B }),
        mouse ("a slider picking fractions", { { P::PID_SLEW_FRACTION_A, 9.0f } }, nothing,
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
    reset.clicks (editor);
    runMessageLoop();

    const auto beforeReset = allValues (f.processor);
    const auto undoSteps = f.processor.undoStack.size();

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
    EXPECT_EQ (allValues (f.processor), beforeReset) << "the first Ctrl+Z";

    pressKey (editor, 'y');
    EXPECT_EQ (allValues (f.processor), afterReset) << "Ctrl+Y";
}

INSTANTIATE_TEST_SUITE_P (EveryOne, DoubleClickReset, ::testing::Range<size_t> (0, doubleClickResets().size()),
                          [] (const ::testing::TestParamInfo<size_t>& resetInfo)
                          {
                              auto name = juce::String (doubleClickResets()[resetInfo.param].what).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 /");
                              return name.replaceCharacters (" /", "__").toStdString();
                          });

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
