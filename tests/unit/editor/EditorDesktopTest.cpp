// The editor in a window of its own on a real (private, virtual) display, driven by mouse
// events as JUCE delivers them from the window system: hit-tested through the whole
// editor, with JUCE's own drag, wheel and tooltip handling.

#include "tests/helpers/ProcessorState.h"
#include "tests/helpers/X11TestWindow.h"
#include "tests/helpers/XvfbDisplay.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
/** The private X server and, before JUCE opens a window on it, an X error handler that
    records errors instead of exiting (X11TestWindow installs it). Both stay until the
    process ends, after JUCE has closed its connection. */
struct PrivateDisplay
{
    PrivateDisplay()
    {
        if (xvfb.isRunning())
        {
            ::setenv ("DISPLAY", xvfb.getName().c_str(), 1);
            errors = std::make_unique<X11TestWindow> (xvfb.getName(), 16, 16, 0);
        }
    }

    XvfbDisplay xvfb;
    std::unique_ptr<X11TestWindow> errors;
};

PrivateDisplay& display()
{
    static PrivateDisplay privateDisplay;
    return privateDisplay;
}

/** The mouse of the editor's window: each call is one event the window system reports,
    at a position in the editor's coordinates. */
class WindowMouse
{
public:
    explicit WindowMouse (juce::Component& windowIn) : window (windowIn) {}

    ~WindowMouse() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    void move (juce::Point<int> p) { send (p, {}); }

    void click (juce::Point<int> p)
    {
        move (p);
        send (p, leftButton());
        send (p, {});
    }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        move (from);
        send (from, leftButton());

        for (int step = 1; step <= 8; ++step)
            send (from + (to - from) * step / 8, leftButton());

        send (to, {});
    }

    void wheel (juce::Point<int> p, float deltaY)
    {
        move (p);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), now(), details);
    }

private:
    static juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::int64 now() { return juce::Time::currentTimeMillis(); }

    juce::ComponentPeer& peer() { return *window.getPeer(); }

    void send (juce::Point<int> p, juce::ModifierKeys buttons)
    {
        // As the window system's event handling does: the global state first, then the event.
        juce::ModifierKeys::currentModifiers = buttons;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now());
    }

    juce::Component& window;
};

/** The editor opened in a window of its own, as a host shows it. */
class EditorDesktopTest : public ::testing::Test
{
protected:
    // Before the editor is built: installing the look-and-feel makes JUCE open its display.
    static void SetUpTestSuite() { display(); }

    void SetUp() override
    {
        ASSERT_TRUE (display().xvfb.isRunning()) << display().xvfb.getError();
        editor = std::make_unique<PulsotropeEditor> (processor);
        // Away from the pointer of the X server, which sits in the middle of its screen.
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        letEverythingArrive();
        ASSERT_NE (editor->getPeer(), nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        runMessageLoop();
    }

    juce::Point<int> inEditor (juce::Component& c, float relativeX) const
    {
        const auto local = c.getLocalBounds().toFloat();
        return editor->getLocalPoint (&c, juce::Point<float> (local.getWidth() * relativeX, local.getCentreY()).roundToInt());
    }

    PulsotropeProcessor processor;
    std::unique_ptr<PulsotropeEditor> editor;
};
} // namespace

//==============================================================================
namespace
{
/** A control of the "Atk" and "Decay" rows, which the cascade display lies over. */
struct HiddenControl
{
    const char* what;
    juce::Component& control;
    bool isSlider; // a slider, or a curve circle
};

/** Those of them that are shown (channel B's only while the fade link is off). */
std::vector<HiddenControl> controlsUnderTheCascade (RightPanel& right)
{
    const HiddenControl all[] = {
        { "Atk A", right.atkRow.sliderA, true },       { "Atk B", right.atkRow.sliderB, true },
        { "Decay A", right.decayRow.sliderA, true },   { "Decay B", right.decayRow.sliderB, true },
        { "Atk curve A", *right.atkRow.curveA, false }, { "Atk curve B", *right.atkRow.curveB, false },
        { "Decay curve A", *right.decayRow.curveA, false }, { "Decay curve B", *right.decayRow.curveB, false },
    };

    std::vector<HiddenControl> shown;

    for (const auto& c : all)
        if (c.control.isShowing())
            shown.push_back (c);

    return shown;
}
} // namespace

TEST_F (EditorDesktopTest, InSaneTheCascadeBoxKeepsTheMouseFromTheRowsItHides)
{
    // Fade and swell in milliseconds, where the sliders take the wheel too (as fractions
    // of the delay they leave it to the row).
    for (const auto* id : { PulsotropeProcessor::PID_FADE_RELATIVE_A, PulsotropeProcessor::PID_FADE_RELATIVE_B })
        setPlain (processor, id, 0.0f);

    letEverythingArrive();
    ASSERT_FALSE (editor->rightPanel.atkRow.sliderA.indexMode);

    const auto controls = controlsUnderTheCascade (editor->rightPanel);

    // A slider gets a click, a drag and a turn of the wheel; a curve circle a drag up
    // from its diagonal. Each is followed by a pause beyond a double click's time.
    using Gesture = std::function<void (WindowMouse&)>;

    const auto gesturesOn = [this] (const HiddenControl& c)
    {
        auto& control = c.control;
        std::vector<std::pair<const char*, Gesture>> gestures;

        if (c.isSlider)
        {
            gestures.push_back ({ "a click", [&] (WindowMouse& m) { m.click (inEditor (control, 0.2f)); } });
            gestures.push_back ({ "a drag", [&] (WindowMouse& m) { m.drag (inEditor (control, 0.35f), inEditor (control, 0.9f)); } });
            gestures.push_back ({ "the wheel", [&] (WindowMouse& m) { m.wheel (inEditor (control, 0.5f), -0.5f); } });
        }
        else
        {
            gestures.push_back ({ "a drag", [&] (WindowMouse& m)
                                  {
                                      const auto centre = inEditor (control, 0.5f);
                                      m.drag (centre, centre - juce::Point<int> (0, control.getHeight() / 3));
                                  } });
        }

        return gestures;
    };

    ASSERT_FALSE (editor->fafoActive);
    ASSERT_GE (controls.size(), 4u);

    for (const auto& c : controls)
    {
        ASSERT_TRUE (editor->cascadeMeter.getBounds().contains (editor->getLocalArea (&c.control, c.control.getLocalBounds())))
            << c.what << " lies under the cascade display";
    }

    const auto before = allValues (processor);
    const auto undoSteps = processor.undoStack.size();

    for (const auto& c : controls)
    {
        for (const auto& [what, gesture] : gesturesOn (c))
        {
            WindowMouse mouse (*editor);
            gesture (mouse);
            runMessageLoopFor (600);
            EXPECT_EQ (allValues (processor), before) << c.what << ": " << what;
        }
    }

    EXPECT_EQ (processor.undoStack.size(), undoSteps) << "no gesture began";

    // FAFO: the display is see-through, and the rows beneath it take the mouse.
    click (editor->centerPanel.modeButton);
    ASSERT_TRUE (editor->fafoActive);

    for (const auto& c : controls)
    {
        for (const auto& [what, gesture] : gesturesOn (c))
        {
            const auto start = allValues (processor);
            WindowMouse mouse (*editor);
            gesture (mouse);
            runMessageLoopFor (600);
            EXPECT_NE (allValues (processor), start) << c.what << ": " << what;
        }
    }
}

TEST_F (EditorDesktopTest, InSaneTheControlsTheCascadeBoxHidesShowNoTooltip)
{
    // JUCE shows plain tooltips only while the process is the active one.
    editor->getPeer()->grabFocus();
    letEverythingArrive();
    ASSERT_TRUE (juce::Process::isForegroundProcess());

    // Hovered, a curve circle tells how to shape its curve.
    struct Case
    {
        const char* what;
        juce::Point<int> over;
    };

    const Case cases[] = { { "Atk curve A", inEditor (*editor->rightPanel.atkRow.curveA, 0.4f) },
                           { "Decay curve A", inEditor (*editor->rightPanel.decayRow.curveA, 0.4f) } };

    // Waits on the tooltip window's own timer well beyond its delay.
    const auto tipShownAfterHovering = [&] (juce::Point<int> p)
    {
        WindowMouse mouse (*editor);
        mouse.move ({ 5, 5 });
        runMessageLoopFor (300);
        mouse.move (p);
        runMessageLoopFor (PulsotropeEditor::tooltipDelayMs + 800);
        const auto shown = editor->tooltipWindow.isVisible();
        mouse.move ({ 5, 5 });
        runMessageLoopFor (600);
        return shown;
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (editor->cascadeMeter.getBounds().contains (c.over)) << c.what;
        EXPECT_FALSE (tipShownAfterHovering (c.over)) << c.what << " in SANE";
    }

    click (editor->centerPanel.modeButton);
    ASSERT_TRUE (editor->fafoActive);

    for (const auto& c : cases)
        EXPECT_TRUE (tipShownAfterHovering (c.over)) << c.what << " in FAFO";
}
