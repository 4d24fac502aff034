/*
 * Tests a tooltip window that, while a mouse button is held, gives the live drag text of a dragged
 * control instead of its static tooltip. Each test builds an editor, a slider with a static
 * tooltip and the window, sets the global button state through a scoped guard, and calls getTipFor
 * directly. The tests check three rules. With buttons held, only a control that is being dragged
 * gives text, and any other gives an empty string. With no button held, the result equals a plain
 * juce::TooltipWindow's. A huge delay before tips appear switches tips off even during a drag.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/CurveCircle.h"
#include "ui/controls/DragAwareTooltipWindow.h"
#include "ui/controls/PulsotSlider.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pulsotrope::testing;

namespace
{
/** Sets the global mouse-button state that JUCE's tooltip code reads. */
struct ScopedMouseButtons
{
    // Keeps the current global modifiers so the destructor can put them back. Nested guards
    // therefore restore in last-in, first-out order.
    explicit ScopedMouseButtons (int flags) : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
    }

    ~ScopedMouseButtons() { juce::ModifierKeys::currentModifiers = saved; }

    juce::ModifierKeys saved;
};

// The window is never shown here: its own timer, which follows the real mouse, is not
// run (no message loop), so getTipFor is asked directly.
struct TooltipFixture
{
    TooltipFixture()
    {
        editor.setBounds (0, 0, 400, 300);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.25, juce::dontSendNotification);
        slider.setBounds (10, 10, 200, 20);
        slider.setTooltip ("Feedback");
        editor.addAndMakeVisible (slider);
    }

    juce::Component editor;
    PulsotSlider slider;
    // The second argument is the delay in milliseconds before a tip appears. The switched-off test
    // restores the same 700, so its second half matches a freshly built window.
    DragAwareTooltipWindow window { &editor, 700 };
};
} // namespace

TEST (DragAwareTooltipWindow, HeldButtonsAskTheDraggedControl)
{
    TooltipFixture f;
    // Pressing the slider puts it into its drag state, which is what makes getDragTooltip
    // non-empty. The press point lies inside its 200 by 20 bounds.
    f.slider.mouseDown (mouseEventAt (f.slider, { 50.0f, 10.0f }));
    const auto liveText = f.slider.getDragTooltip();
    ASSERT_FALSE (liveText.isEmpty());

    // JUCE 7 knows the left, right and middle buttons.
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
                               juce::ModifierKeys::middleButtonModifier })
    {
        // The guard is scoped to each iteration, so each button is checked on its own and the
        // state is restored before the next.
        ScopedMouseButtons held (button);
        EXPECT_EQ (f.window.getTipFor (f.slider), liveText) << button;
    }

    // The text follows the value during the drag.
    f.slider.setValue (0.75, juce::dontSendNotification);
    {
        ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
        // With the range 0 to 1, the drag text is the plain value, so 0.75 reads "0.75".
        EXPECT_EQ (f.window.getTipFor (f.slider), "0.75");
    }

    f.slider.mouseUp (mouseEventAt (f.slider, { 50.0f, 10.0f }));
    ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
    // After mouseUp the slider is no longer dragging. Even with the left button reported held, the
    // window gives an empty tip rather than falling back to "Feedback".
    EXPECT_EQ (f.window.getTipFor (f.slider), ""); // released, button still down elsewhere
}

TEST (DragAwareTooltipWindow, HeldButtonOverOtherControlsShowsNothing)
{
    TooltipFixture f;
    juce::TextButton plain ("Clear");
    plain.setTooltip ("Clears the echoes");
    CurveCircle circle (0);
    circle.setBounds (0, 0, 30, 30);
    circle.mouseDown (mouseEventAt (circle, { 22.0f, 8.0f })); // away from the diagonal

    ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (f.window.getTipFor (plain), "");
    EXPECT_EQ (f.window.getTipFor (circle), "");
    EXPECT_EQ (f.window.getTipFor (f.slider), ""); // a provider that is not being dragged
}

TEST (DragAwareTooltipWindow, WithoutButtonsJUCEsRuleApplies)
{
    TooltipFixture f;
    // A stock window with no parent is the reference. With no buttons held, the drag-aware window
    // must give exactly what it gives, for both a plain button and the slider.
    juce::TooltipWindow plainWindow (nullptr, 700);
    juce::TextButton plain ("Clear");
    plain.setTooltip ("Clears the echoes");

    ScopedMouseButtons none (0);
    EXPECT_EQ (f.window.getTipFor (plain), plainWindow.getTipFor (plain));
    EXPECT_EQ (f.window.getTipFor (f.slider), plainWindow.getTipFor (f.slider));
}

TEST (DragAwareTooltipWindow, SwitchedOffShowsNoTipEvenDuringADrag)
{
    TooltipFixture f;
    f.slider.mouseDown (mouseEventAt (f.slider, { 50.0f, 10.0f }));

    // The largest int as the delay acts as the off switch. No tip is given, although the slider is
    // pressed and the left button held.
    f.window.setMillisecondsBeforeTipAppears (std::numeric_limits<int>::max());
    {
        ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (f.window.getTipFor (f.slider), "");
    }

    f.window.setMillisecondsBeforeTipAppears (700);
    ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
    // Restoring the delay brings the live text back without a new press, so the switch is read at
    // each call rather than latched.
    EXPECT_EQ (f.window.getTipFor (f.slider), f.slider.getDragTooltip());
    f.slider.mouseUp (mouseEventAt (f.slider, { 50.0f, 10.0f }));
}
