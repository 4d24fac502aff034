// The echo-side panel on a real processor: its layout at the editor's sizes, the SANE and
// FAFO sets, the stored links in both directions and the links of its own, the send-mode
// memory, M/S, the slew/throw cells and their parameters, and that neither building it
// nor a replacement of the whole state changes, forces or remembers a value.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "tests/unit/editor/SlewThrowClicks.h"
#include "ui/editor/RightPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

// The colour the pixel checks treat as bare panel: a pixel within 10 of it counts as no ink.
const juce::Colour panelColour { 0xff121b20 };

/** Lets every delivery arrive: posted ones and those the 33 ms timers pick up. */
void letEverythingArrive()
{
    // Posted messages first, then 120 ms (over three periods of a 33 ms timer), then once more for
    // anything those timers posted.
    runMessageLoop();
    runMessageLoopFor (120);
    runMessageLoop();
}

// The work runs on a thread of its own and is joined, so a call comes from off the message thread
// as a host's would and has finished before the test goes on; the panel's reaction still waits for
// the message loop.
void onAnotherThread (const std::function<void()>& work)
{
    std::thread thread (work);
    thread.join();
}

void click (juce::Button& button)
{
    // triggerClick delivers the click through the message loop, so the loop must run before its
    // effect can be checked.
    button.triggerClick();
    letEverythingArrive();
}

/** A look-and-feel installed as the desktop default, a processor, and (once built) a panel. */
struct PanelFixture
{
    // The flags are atomics and are cleared before any panel is built.
    PanelFixture()
    {
        // Loads bring every value of their slot.
        for (auto* flag : { &processor().stickyScSelect, &processor().stickySend, &processor().stickyScGain,
                            &processor().stickyScFilter, &processor().stickyScSensitivity })
            flag->store (false);
    }

    // The default size is the panel's size in the editor at its default size. The new panel is
    // made before the old one is released, so two panels on one processor exist for a moment.
    RightPanel& build (int width = 558, int height = 727)
    {
        panel = std::make_unique<RightPanel> (fixture.processor);
        panel->setSize (width, height);
        return *panel;
    }

    PulsotropeProcessor& processor() { return fixture.processor; }
    float raw (const char* id) const { return fixture.raw (id); }
    void setRaw (const char* id, float value) { fixture.setRaw (id, value); }
    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            fixture.setRaw (id, value);
    }

    // Declared in this order so the panel is destroyed first, then the processor, and the
    // look-and-feel last, after everything that drew with it.
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    std::unique_ptr<RightPanel> panel;
};

/** Every parameter the slider rows, the grid and the filter of the panel show, with a
    second value for channel B (the first is channel A's). */
struct Pair
{
    const char* a;
    const char* b;
    float valueA, valueB;
};

const std::vector<Pair>& channelPairs()
{
    // Built once for all tests. Every B value differs from its A except slew "after", which is 0
    // on both channels.
    static const std::vector<Pair> pairs {
        { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B, 0.9f, 0.5f },
        { P::PID_FEEDBACK_A, P::PID_FEEDBACK_B, 0.4f, 0.7f },
        { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B, 0.8f, 0.3f },
        { P::PID_WET_GAIN_A, P::PID_WET_GAIN_B, 0.6f, 0.2f },
        { P::PID_XFEEDBACK_A, P::PID_XFEEDBACK_B, 0.1f, 0.5f },
        { P::PID_FADE_MS_A, P::PID_FADE_MS_B, 200.0f, 900.0f },
        { P::PID_SWELL_MS_A, P::PID_SWELL_MS_B, 30.0f, 400.0f },
        { P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B, 0.5f, -0.5f },
        { P::PID_SWELL_CURVE_A, P::PID_SWELL_CURVE_B, -0.3f, 0.6f },
        { P::PID_FADE_FRACTION_A, P::PID_FADE_FRACTION_B, 4.0f, 9.0f },
        { P::PID_SWELL_FRACTION_A, P::PID_SWELL_FRACTION_B, 2.0f, 6.0f },
        { P::PID_FADE_RELATIVE_A, P::PID_FADE_RELATIVE_B, 1.0f, 0.0f },
        { P::PID_SLEW_MS_A, P::PID_SLEW_MS_B, 150.0f, 600.0f },
        { P::PID_THROW_MS_A, P::PID_THROW_MS_B, 40.0f, 300.0f },
        { P::PID_SLEW_FRACTION_A, P::PID_SLEW_FRACTION_B, 5.0f, 11.0f },
        { P::PID_THROW_FRACTION_A, P::PID_THROW_FRACTION_B, 3.0f, 0.0f },
        { P::PID_SLEW_RELATIVE_A, P::PID_SLEW_RELATIVE_B, 0.0f, 1.0f },
        { P::PID_SLEW_ON_A, P::PID_SLEW_ON_B, 1.0f, 0.0f },
        { P::PID_THROW_ON_A, P::PID_THROW_ON_B, 0.0f, 1.0f },
        { P::PID_SLEW_BEFORE_A, P::PID_SLEW_BEFORE_B, 1.0f, 0.0f },
        { P::PID_SLEW_AFTER_A, P::PID_SLEW_AFTER_B, 0.0f, 0.0f }, // B: neither order
        { P::PID_PAN_A, P::PID_PAN_B, -0.3f, 0.4f },
        { P::PID_OUT_FILT_HP_A, P::PID_OUT_FILT_HP_B, 80.0f, 300.0f },
        { P::PID_OUT_FILT_MID_GAIN_A, P::PID_OUT_FILT_MID_GAIN_B, 4.0f, -6.0f },
        { P::PID_OUT_FILT_ROUTE_A, P::PID_OUT_FILT_ROUTE_B, 1.0f, 0.0f },
    };
    return pairs;
}

/** Every channel A apart from its B, the stored links as given, and the send mode on
    with M/S (so a panel that forced anything would write). */
void makeChannelsDiffer (PanelFixture& f, bool storedLinksOn)
{
    // Raw writes of plain values, straight to the parameters.
    for (const auto& pair : channelPairs())
    {
        f.setRaw (pair.a, pair.valueA);
        f.setRaw (pair.b, pair.valueB);
    }

    // The three stored gain links are set together, all on or all off.
    for (const auto* link : { P::PID_IN_GAIN_LINK, P::PID_DRY_GAIN_LINK, P::PID_WET_GAIN_LINK })
        f.setRaw (link, storedLinksOn ? 1.0f : 0.0f);

    f.set ({ { P::PID_SEND_MODE, 1.0f }, { P::PID_MS_MODE, 1.0f }, { P::PID_FRAC_LINK, 1.0f } });
}

// Compares every parameter against the expected map, except the ids listed. An id the map lacks
// makes at() throw, which the test reports as a failure.
void expectSameValues (const std::map<juce::String, float>& expected, PulsotropeProcessor& processor,
                       const std::string& what, const juce::StringArray& except = {})
{
    for (const auto& [id, value] : allValues (processor))
    {
        if (except.contains (id))
            continue;

        EXPECT_EQ (value, expected.at (id)) << what << ": " << id;
    }
}

// Names for the layout check; the map's size must equal the expected bounds', so a child missing
// from either fails.
std::map<juce::String, juce::Component*> childrenByName (RightPanel& panel)
{
    return {
        { "inRow", &panel.inRow }, { "feedbackRow", &panel.feedbackRow }, { "xFeedbackRow", &panel.xFeedbackRow },
        { "atkRow", &panel.atkRow }, { "decayRow", &panel.decayRow }, { "fadeTimeButtonA", &panel.fadeTimeButtonA },
        { "fadeTimeButtonB", &panel.fadeTimeButtonB }, { "fadeLinkButton", &panel.fadeLinkButton },
        { "inertiaRow", &panel.inertiaRow }, { "slewTimeButtonA", &panel.slewTimeButtonA },
        { "slewTimeButtonB", &panel.slewTimeButtonB }, { "slewThrowGrid", &panel.slewThrowGrid },
        { "slewThrowLinkButton", &panel.slewThrowLinkButton }, { "momentumRow", &panel.momentumRow },
        { "outEqRow", &panel.outEqRow }, { "panRow", &panel.panRow }, { "dryRow", &panel.dryRow },
        { "wetRow", &panel.wetRow }, { "sendButton", &panel.sendButton }, { "msModeButton", &panel.msModeButton },
    };
}

// Row 0 is channel A and row 1 channel B; columns follow gridIds.
juce::Button& cell (RightPanel& panel, int row, int column)
{
    return *panel.slewThrowGrid.cells[(size_t) row][(size_t) column];
}

// Columns in the order of the letters I, M, B and A that gridParams and gridCells use.
const char* const gridIds[2][4] = {
    { P::PID_SLEW_ON_A, P::PID_THROW_ON_A, P::PID_SLEW_BEFORE_A, P::PID_SLEW_AFTER_A },
    { P::PID_SLEW_ON_B, P::PID_THROW_ON_B, P::PID_SLEW_BEFORE_B, P::PID_SLEW_AFTER_B },
};

/** A row's four grid parameters as "IMBA" letters of those that are on, "-" for off. */
std::string gridParams (PanelFixture& f, int row)
{
    // A parameter above 0.5 counts as on; slew on 1, throw on 0, before 1 and after 0 give "I-B-".
    std::string state;
    const char letters[] = "IMBA";

    for (int column = 0; column < 4; ++column)
        state += f.raw (gridIds[row][column]) > 0.5f ? letters[column] : '-';

    return state;
}

// Any character other than '-' writes 1, so "IMB-" and "x-x-" set the same cells; the string needs
// its four characters.
void setGridParams (PanelFixture& f, int row, const std::string& state)
{
    for (int column = 0; column < 4; ++column)
        f.setRaw (gridIds[row][column], state[(size_t) column] != '-' ? 1.0f : 0.0f);
}

std::string gridCells (RightPanel& panel, int row)
{
    // The cells' own toggles in the same letter form, so what is shown compares directly with what
    // is stored.
    return cellStates (panel.slewThrowGrid, row);
}

/** A press on the slider's track, as the mouse makes it: the attachment opens a gesture. */
void pressOn (PulsotSlider& slider)
{
    // Only the press; the release is left to the test, so a gesture stays open until something
    // ends it.
    slider.mouseDown (mouseEventAt (slider, { (float) slider.getWidth() * 0.5f, (float) slider.getHeight() * 0.5f }));
}
} // namespace

//==============================================================================
TEST (RightPanel, LaysItsChildrenOutAtTheEditorsSizes)
{
    using R = juce::Rectangle<int>;

    // A named panel size, the expected bounds of each child at it, and two measures the rows scale
    // with it.
    struct Case
    {
        const char* size;
        int width, height;
        std::map<juce::String, R> bounds;
        int circleX, labelPad;
    };

    // The panel's sizes in the editor at 1340 x 875 (default), 900 x 574 (minimum) and
    // 2800 x 1640 (maximum).
    const Case cases[] = {
        { "default", 558, 727,
          { { "inRow", { 0, 39, 558, 45 } }, { "feedbackRow", { 0, 88, 558, 45 } }, { "xFeedbackRow", { 0, 134, 558, 45 } },
            { "atkRow", { 0, 201, 558, 45 } }, { "decayRow", { 0, 250, 558, 45 } },
            { "fadeTimeButtonA", { 94, 200, 24, 24 } }, { "fadeTimeButtonB", { 94, 222, 24, 24 } },
            { "fadeLinkButton", { 524, 234, 28, 28 } }, { "inertiaRow", { 0, 310, 558, 45 } },
            { "slewTimeButtonA", { 94, 309, 24, 24 } }, { "slewTimeButtonB", { 94, 331, 24, 24 } },
            { "slewThrowGrid", { 0, 358, 558, 54 } }, { "slewThrowLinkButton", { 524, 372, 28, 28 } },
            { "momentumRow", { 0, 416, 558, 45 } }, { "outEqRow", { 0, 475, 558, 111 } }, { "panRow", { 0, 587, 558, 45 } },
            { "dryRow", { 0, 635, 558, 36 } }, { "wetRow", { 0, 671, 558, 36 } }, { "sendButton", { 94, 668, 24, 24 } },
            { "msModeButton", { 68, 60, 48, 24 } } },
          16, 25 },
        { "minimum", 376, 470,
          { { "inRow", { 0, 25, 376, 29 } }, { "feedbackRow", { 0, 57, 376, 29 } }, { "xFeedbackRow", { 0, 86, 376, 29 } },
            { "atkRow", { 0, 130, 376, 29 } }, { "decayRow", { 0, 161, 376, 29 } },
            { "fadeTimeButtonA", { 64, 130, 15, 15 } }, { "fadeTimeButtonB", { 64, 144, 15, 15 } },
            { "fadeLinkButton", { 348, 146, 28, 28 } }, { "inertiaRow", { 0, 200, 376, 29 } },
            { "slewTimeButtonA", { 64, 200, 15, 15 } }, { "slewTimeButtonB", { 64, 214, 15, 15 } },
            { "slewThrowGrid", { 0, 232, 376, 35 } }, { "slewThrowLinkButton", { 348, 235, 28, 28 } },
            { "momentumRow", { 0, 269, 376, 29 } }, { "outEqRow", { 0, 302, 376, 77 } }, { "panRow", { 0, 379, 376, 29 } },
            { "dryRow", { 0, 410, 376, 23 } }, { "wetRow", { 0, 436, 376, 23 } }, { "sendButton", { 64, 434, 15, 15 } },
            { "msModeButton", { 47, 39, 30, 15 } } },
          10, 17 },
        { "maximum", 1167, 1343,
          { { "inRow", { 0, 73, 1167, 83 } }, { "feedbackRow", { 0, 164, 1167, 83 } }, { "xFeedbackRow", { 0, 247, 1167, 83 } },
            { "atkRow", { 0, 371, 1167, 83 } }, { "decayRow", { 0, 462, 1167, 83 } },
            { "fadeTimeButtonA", { 205, 369, 45, 45 } }, { "fadeTimeButtonB", { 205, 410, 45, 45 } },
            { "fadeLinkButton", { 1111, 444, 28, 28 } }, { "inertiaRow", { 0, 572, 1167, 83 } },
            { "slewTimeButtonA", { 205, 570, 45, 45 } }, { "slewTimeButtonB", { 205, 611, 45, 45 } },
            { "slewThrowGrid", { 0, 663, 1167, 100 } }, { "slewThrowLinkButton", { 1111, 699, 28, 28 } },
            { "momentumRow", { 0, 770, 1167, 83 } }, { "outEqRow", { 0, 890, 1167, 194 } },
            { "panRow", { 0, 1085, 1167, 83 } }, { "dryRow", { 0, 1173, 1167, 66 } }, { "wetRow", { 0, 1242, 1167, 66 } },
            { "sendButton", { 205, 1236, 45, 45 } }, { "msModeButton", { 157, 112, 90, 45 } } },
          33, 44 },
    };

    // A fresh fixture per size with FAFO shown, so the FAFO rows are laid out too.
    for (const auto& c : cases)
    {
        PanelFixture f;
        auto& panel = f.build (c.width, c.height);
        panel.showFafoControls (true);
        const auto children = childrenByName (panel);
        ASSERT_EQ (children.size(), c.bounds.size());

        for (const auto& [name, bounds] : c.bounds)
            EXPECT_EQ (children.at (name)->getBounds(), bounds) << c.size << ": " << name;

        EXPECT_EQ (panel.atkRow.circleX, c.circleX) << c.size;
        EXPECT_EQ (panel.wetRow.labelPad, c.labelPad) << c.size;

        // Top to bottom the rows and the filter editor do not overlap.
        const juce::Component* column[] = { &panel.inRow, &panel.feedbackRow, &panel.xFeedbackRow, &panel.atkRow,
                                            &panel.decayRow, &panel.inertiaRow, &panel.slewThrowGrid,
                                            &panel.momentumRow, &panel.outEqRow, &panel.panRow, &panel.dryRow,
                                            &panel.wetRow };

        // Each child's bottom is at or above the next child's top: at the default size the
        // cross-feedback row ends at 179 and the attack row starts at 201.
        for (size_t i = 1; i < std::size (column); ++i)
            EXPECT_LE (column[i - 1]->getBottom(), column[i]->getY()) << c.size << ": child " << i;
    }
}

TEST (RightPanel, ShowsTheSaneSetAndInFafoEveryControlWithBsTimeButtonsWhileUnlinked)
{
    PanelFixture f;
    auto& panel = f.build();

    // Shown in SANE and FAFO alike.
    const juce::Component* alwaysShown[] = { &panel.inRow, &panel.feedbackRow, &panel.atkRow, &panel.decayRow,
                                             &panel.dryRow, &panel.wetRow, &panel.msModeButton, &panel.sendButton };
    // FAFO only, A's time buttons among them; B's time buttons are checked apart since they also
    // hide while their link is on.
    const juce::Component* fafoOnly[] = { &panel.xFeedbackRow, &panel.fadeLinkButton, &panel.inertiaRow,
                                          &panel.slewThrowGrid, &panel.slewThrowLinkButton, &panel.momentumRow,
                                          &panel.outEqRow, &panel.panRow, &panel.slewTimeButtonA, &panel.fadeTimeButtonA };

    const auto expectSet = [&] (bool fafo, bool slewLinked, bool fadeLinked, const char* what)
    {
        EXPECT_EQ (panel.fafoShown, fafo) << what;

        for (const auto* child : alwaysShown)
            EXPECT_TRUE (child->isVisible()) << what;

        for (const auto* child : fafoOnly)
            EXPECT_EQ (child->isVisible(), fafo) << what;

        EXPECT_EQ (panel.slewTimeButtonB.isVisible(), fafo && ! slewLinked) << what;
        EXPECT_EQ (panel.fadeTimeButtonB.isVisible(), fafo && ! fadeLinked) << what;

        // isVisible reads a cell's own flag, not its parents', so row 0 cells stay true while the
        // hidden grid hides them. Row 1 cells show only while unlinked.
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_TRUE (cell (panel, 0, column).isVisible()) << what;
            EXPECT_EQ (cell (panel, 1, column).isVisible(), ! slewLinked) << what;
        }
    };

    // A new panel starts in SANE with both links on.
    expectSet (false, true, true, "built");
    panel.showFafoControls (true);
    expectSet (true, true, true, "FAFO, linked");
    panel.setSlewThrowLinked (false);
    expectSet (true, false, true, "FAFO, slew/throw unlinked");
    panel.setFadeLinked (false);
    expectSet (true, false, false, "FAFO, both unlinked");
    // Returning to SANE keeps the unlinked state, which shows again when FAFO returns; the links
    // are then set back by hand.
    panel.showFafoControls (false);
    expectSet (false, false, false, "SANE, both unlinked");
    panel.showFafoControls (true);
    panel.setSlewThrowLinked (true);
    panel.setFadeLinked (true);
    expectSet (true, true, true, "FAFO, linked again");

    // "Pan" is never linked and has no link button.
    EXPECT_FALSE (panel.panRow.linked);
    EXPECT_TRUE (panel.panRow.sliderB.isVisible());
    EXPECT_EQ (panel.panRow.linkButton.getParentComponent(), nullptr);
}

TEST (RightPanel, PaintsTheTitleAlwaysAndTheCaptionsAndGuidesOnlyInFafo)
{
    PanelFixture f;
    auto& panel = f.build();
    const auto ink = [] (juce::Colour c) { return ! closeTo (c, panelColour, 10); };

    // Bands no child covers: the title, the "Fx" and "OUT" captions left of the controls,
    // and the guide column right of the sliders.
    const juce::Rectangle<int> title (16, 16, 100, 23), fx (16, 179, 40, 21), out (16, 465, 40, 24);
    const juce::Rectangle<int> rightGuide (520, 317, 1, 136), leftGuide (119, 360, 1, 50);

    for (const auto fafo : { false, true })
    {
        panel.showFafoControls (fafo);
        const auto image = paintToImage (panel);

        EXPECT_GT (countPixels (image, ink, title), 30) << fafo;
        EXPECT_EQ (countPixels (image, ink, fx) > 20, fafo) << fafo;
        EXPECT_EQ (countPixels (image, ink, out) > 20, fafo) << fafo;
        // The right guide is one pixel wide and 136 tall; in FAFO every pixel of it carries ink,
        // in SANE none.
        EXPECT_EQ (countPixels (image, ink, rightGuide), fafo ? 136 : 0) << fafo;
        EXPECT_EQ (countPixels (image, ink, leftGuide) > 0, fafo) << fafo;
    }

    // The guides are the amber at a quarter over the background.
    const auto image = paintToImage (panel);
    // The pixel at (520, 400) lies inside the right guide's band, 317 to 453; the expected colour
    // is the amber at 0.25 alpha composited over the panel colour, within 3.
    const auto expected = panelColour.overlaidWith (juce::Colour (0xffd4a84a).withAlpha (0.25f));
    EXPECT_TRUE (closeTo (image.getPixelAt (520, 400), expected, 3));
}

TEST (RightPanel, GivesTheRowsTheirValueTextsTooltipsAndColours)
{
    PanelFixture f;
    // Channel A's times in milliseconds (in fractions the sliders show the fraction).
    f.set ({ { P::PID_FEEDBACK_A, 0.33f }, { P::PID_XFEEDBACK_A, 0.5f }, { P::PID_FADE_MS_A, 123.4f },
             { P::PID_SWELL_MS_A, 40.0f }, { P::PID_SLEW_MS_A, 49.6f }, { P::PID_THROW_MS_A, 12.4f },
             { P::PID_FADE_RELATIVE_A, 0.0f }, { P::PID_SLEW_RELATIVE_A, 0.0f } });
    auto& panel = f.build();

    struct Case
    {
        PulsotSlider& slider;
        const char* text;
    };

    // 0.33 shows as "33%" and 123.4 keeps one decimal, but the inertia and momentum texts round to
    // whole milliseconds: 49.6 gives 50 and 12.4 gives 12.
    const Case cases[] = {
        { panel.feedbackRow.sliderA, "33%" },
        { panel.xFeedbackRow.sliderA, "50%" },
        { panel.decayRow.sliderA, "123.4 ms" },
        { panel.atkRow.sliderA, "40.0 ms" },
        { panel.inertiaRow.sliderA, "glide to new delay time over 50 ms" },
        { panel.momentumRow.sliderA, "overshoot and snap back to current delay by 12 ms" },
    };

    for (const auto& c : cases)
    {
        // Asserted first, since calling an empty function would throw.
        ASSERT_TRUE (c.slider.valueTextFunction != nullptr) << c.text;
        EXPECT_EQ (c.slider.valueTextFunction(), c.text);
    }

    EXPECT_EQ (panel.xFeedbackRow.sliderB.getTooltip(), "send Chan A signal to Chan B and vice versa.");
    EXPECT_EQ (panel.msModeButton.getTooltip(), "A/B = stereo-ish\nM/S = Mid/Side needs 2 different fractions");
    EXPECT_EQ (panel.sendButton.getTooltip(), "Use as Send Effect (100% wet).");
    EXPECT_EQ (panel.slewTimeButtonB.getTooltip(),
               "A=absolute time, 0-4000ms, R=Relative to delay time, 1/128 to 4/1. R is default.");
    EXPECT_EQ (panel.fadeTimeButtonA.getTooltip(), "A=absolute time 0-4000ms, R=relative to delay time 1/64-5/2. R is default.");
    EXPECT_EQ (panel.fadeLinkButton.getTooltip(),
               "on: link channels. off: restore previous. double click reset just these to their default");

    // Every toggle button of the panel shares the amber scheme and toggles on click.
    for (auto* button : { &panel.slewTimeButtonA, &panel.fadeTimeButtonB, &panel.msModeButton, &panel.sendButton })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff3e3418));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffd4a84a));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), juce::Colour (0xffd4a84a));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId), juce::Colour (0xff0c1318));
        EXPECT_TRUE (button->getClickingTogglesState());
    }

    EXPECT_EQ (panel.feedbackRow.sliderA.findColour (juce::Slider::trackColourId), juce::Colour (0xff4a8a8a));
    EXPECT_FALSE (panel.feedbackRow.fafoColours);
    EXPECT_TRUE (panel.momentumRow.fafoColours);
    EXPECT_EQ (panel.panRow.sliderB.findColour (juce::Slider::trackColourId), juce::Colour (0xff3e3418));
    EXPECT_TRUE (panel.panRow.centreNotch);
    EXPECT_TRUE (panel.panRow.sliderA.showPanPercent);
    EXPECT_TRUE (panel.inRow.sliderB.showDecibels);
    EXPECT_FLOAT_EQ (panel.wetRow.sliderA.markerValue, 1.0f);
    EXPECT_NE (panel.dryRow.meterA, nullptr);
    ASSERT_NE (panel.atkRow.curveA, nullptr);
    EXPECT_EQ (panel.atkRow.curveIdA, "swellCurveA");
    EXPECT_EQ (panel.decayRow.curveIdB, "fadeCurveB");
    EXPECT_TRUE (panel.inertiaRow.labelBesideCircles);

    // The time buttons show the mode they stand for.
    EXPECT_EQ (panel.slewTimeButtonA.getButtonText(), "A");
    EXPECT_EQ (panel.slewTimeButtonB.getButtonText(), "R");
    EXPECT_EQ (panel.fadeTimeButtonA.getButtonText(), "A");
    EXPECT_EQ (panel.fadeTimeButtonB.getButtonText(), "R");
    EXPECT_EQ (panel.msModeButton.getButtonText(), "A/B");
}

//==============================================================================
TEST (RightPanel, KeepsTheStoredGainLinksAndTheirRowsInStepBothWaysWithoutWritingBack)
{
    struct Case
    {
        const char* link;
        // Member pointers let one loop cover the three rows. The guard is the panel's flag while
        // it applies a link; it must be clear after every step.
        StereoSliderRow RightPanel::*row;
        bool RightPanel::*guard;
        const char* idA;
        const char* idB;
    };

    const Case cases[] = {
        { P::PID_IN_GAIN_LINK, &RightPanel::inRow, &RightPanel::applyingInGainLink, P::PID_IN_GAIN_A, P::PID_IN_GAIN_B },
        { P::PID_DRY_GAIN_LINK, &RightPanel::dryRow, &RightPanel::applyingDryGainLink, P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B },
        { P::PID_WET_GAIN_LINK, &RightPanel::wetRow, &RightPanel::applyingWetGainLink, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        auto& panel = f.build();
        auto& row = panel.*c.row;
        // Each stored gain link starts on, so the row starts linked.
        ASSERT_TRUE (row.linked) << c.link;

        // The user unlinks: the link parameter follows, once, with no undo step.
        {
            // Counts writes and gestures on the link parameter only.
            ParameterActivity activity (f.processor(), { c.link });
            click (row.linkButton);
            EXPECT_FALSE (row.linked) << c.link;
            EXPECT_EQ (f.raw (c.link), 0.0f) << c.link;
            // One write and no gesture, so the click leaves no undo step.
            EXPECT_EQ (activity.writesTo (c.link), 1) << c.link;
            EXPECT_EQ (activity.gesturesBegun, 0) << c.link;
            EXPECT_FALSE (panel.*c.guard) << c.link;
        }

        // The host links again from its own thread: the row links (A copied to B) and
        // nothing is written back to the link.
        f.setRaw (c.idB, 0.25f);
        {
            ParameterActivity activity (f.processor(), { c.link });
            onAnotherThread ([&] { setPlain (f.processor(), c.link, 1.0f); });
            letEverythingArrive();
            EXPECT_TRUE (row.linked) << c.link;
            EXPECT_FALSE (row.sliderB.isVisible()) << c.link;
            EXPECT_EQ (f.raw (c.idB), f.raw (c.idA)) << c.link;
            // Only the host's write is counted: applying the link copies A to B without writing
            // the link parameter again.
            EXPECT_EQ (activity.writesTo (c.link), 1) << c.link << ": the host's own";
            EXPECT_FALSE (panel.*c.guard) << c.link;

            // And unlinks: B's value from before the link comes back.
            setPlain (f.processor(), c.link, 0.0f);
            letEverythingArrive();
            EXPECT_FALSE (row.linked) << c.link;
            EXPECT_NEAR (f.raw (c.idB), 0.25f, 1.0e-5f) << c.link;
            EXPECT_EQ (activity.writesTo (c.link), 2) << c.link;
        }

        // Neither clicks nor host writes left an undo step.
        EXPECT_TRUE (f.processor().undoStack.empty()) << c.link;
    }
}

TEST (RightPanel, ShowsItsOwnLinksLinkedExactlyWhenTheChannelsAgreeWritingNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> apart; // values that make B differ from A
        std::function<bool (RightPanel&)> linked;
    };

    // One value of B is moved apart per case; each fade or slew/throw case moves a different
    // member of its group, since any one member must unlink it.
    const Case cases[] = {
        { "Feedback", { { P::PID_FEEDBACK_B, 0.7f } }, [] (RightPanel& p) { return p.feedbackRow.linked; } },
        { "xFeedback", { { P::PID_XFEEDBACK_B, 0.4f } }, [] (RightPanel& p) { return p.xFeedbackRow.linked; } },
        { "fade: a time", { { P::PID_FADE_MS_B, 300.0f } }, [] (RightPanel& p) { return p.fadeLinked; } },
        { "fade: a curve", { { P::PID_SWELL_CURVE_B, 0.4f } }, [] (RightPanel& p) { return p.fadeLinked; } },
        { "fade: the time mode", { { P::PID_FADE_RELATIVE_B, 0.0f } }, [] (RightPanel& p) { return p.fadeLinked; } },
        { "fade: a fraction", { { P::PID_FADE_FRACTION_B, 3.0f } }, [] (RightPanel& p) { return p.fadeLinked; } },
        { "slew/throw: a time", { { P::PID_THROW_MS_B, 300.0f } }, [] (RightPanel& p) { return p.slewThrowLinked; } },
        { "slew/throw: a cell", { { P::PID_SLEW_AFTER_B, 1.0f } }, [] (RightPanel& p) { return p.slewThrowLinked; } },
        { "slew/throw: the time mode", { { P::PID_SLEW_RELATIVE_B, 0.0f } }, [] (RightPanel& p) { return p.slewThrowLinked; } },
        { "slew/throw: a fraction", { { P::PID_SLEW_FRACTION_B, 4.0f } }, [] (RightPanel& p) { return p.slewThrowLinked; } },
        { "Out EQ", { { P::PID_OUT_FILT_LP_B, 5000.0f } }, [] (RightPanel& p) { return p.outEqRow.linked; } },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;

        // Apart at construction: unlinked, nothing written.
        for (const auto& [id, value] : c.apart)
            f.setRaw (id, value);

        // The snapshot and counter are taken before the panel exists, so anything its construction
        // writes would be counted.
        const auto before = allValues (f.processor());
        ParameterActivity activity (f.processor());
        auto& panel = f.build();
        letEverythingArrive();
        EXPECT_FALSE (c.linked (panel)) << c.what;
        EXPECT_EQ (activity.totalWrites(), 0) << c.what;
        expectSameValues (before, f.processor(), c.what);

        // A new state where they agree (the defaults): linked; undo brings the channels
        // apart again: unlinked, nothing written.
        f.processor().loadFromSlot (0);
        letEverythingArrive();
        EXPECT_TRUE (c.linked (panel)) << c.what << " after a load";

        // Undo brings back the state from before the load; the counter is cleared after it so only
        // the panel's own reaction is counted.
        f.processor().undo();
        activity.clear();
        letEverythingArrive();
        EXPECT_FALSE (c.linked (panel)) << c.what << " after an undo";
        EXPECT_EQ (activity.totalWrites(), 0) << c.what << " after an undo";
        expectSameValues (before, f.processor(), std::string (c.what) + " after an undo");
    }
}

TEST (RightPanel, ReappliesItsLinksOnlyAfterANewStateSoTheUsersChoiceStays)
{
    PanelFixture f;
    auto& panel = f.build();
    panel.showFafoControls (true);

    // The user's own choices, with nothing replaced since: re-applying keeps them.
    click (panel.feedbackRow.linkButton);
    panel.setFadeLinked (false);
    panel.setSlewThrowLinked (false);
    letEverythingArrive();
    ParameterActivity activity (f.processor());
    // Called twice: with no new state since, re-applying keeps the choices even though the
    // channels agree.
    panel.reapplyLinksFromState();
    panel.reapplyLinksFromState();
    EXPECT_FALSE (panel.feedbackRow.linked);
    EXPECT_FALSE (panel.fadeLinked);
    EXPECT_FALSE (panel.slewThrowLinked);
    EXPECT_TRUE (panel.fadeTimeButtonB.isVisible());
    EXPECT_EQ (activity.totalWrites(), 0);

    // A stored link whose toggle differs from it is corrected.
    panel.applyingInGainLink = true;
    panel.inRow.setLinked (false);
    panel.applyingInGainLink = false;
    panel.reapplyLinksFromState();
    EXPECT_TRUE (panel.inRow.linked);
    EXPECT_EQ (activity.totalWrites(), 0);

    // After a new state the links show the channels' agreement; the editor's call and the
    // panel's own follow-up agree and write nothing.
    f.processor().loadFromSlot (0);
    activity.clear();
    panel.reapplyLinksFromState();
    EXPECT_TRUE (panel.feedbackRow.linked);
    EXPECT_TRUE (panel.fadeLinked);
    EXPECT_TRUE (panel.slewThrowLinked);
    EXPECT_FALSE (panel.fadeTimeButtonB.isVisible());
    // The panel's own follow-up to the load runs now and reaches the same result, writing nothing.
    letEverythingArrive();
    EXPECT_TRUE (panel.slewThrowLinked);
    EXPECT_EQ (activity.totalWrites(), 0);
}

//==============================================================================
TEST (RightPanel, RemembersTheDryAndWetGainsWhileTheSendModeIsOn)
{
    PanelFixture f;
    f.set ({ { P::PID_DRY_GAIN_A, 0.8f }, { P::PID_DRY_GAIN_B, 0.8f }, { P::PID_WET_GAIN_A, 0.5f }, { P::PID_WET_GAIN_B, 0.5f } });
    auto& panel = f.build();
    // Dry gain's plain value at normalised 0, the bottom of its range.
    const auto bottom = f.processor().apvts.getParameter (P::PID_DRY_GAIN_A)->convertFrom0to1 (0.0f);

    // By the host, from its own thread.
    onAnotherThread ([&] { setPlain (f.processor(), P::PID_SEND_MODE, 1.0f); });
    letEverythingArrive();
    EXPECT_FLOAT_EQ (f.raw (P::PID_DRY_GAIN_A), bottom);
    EXPECT_FLOAT_EQ (f.raw (P::PID_DRY_GAIN_B), bottom);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 1.0f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_B), 1.0f, 1.0e-5f);
    EXPECT_TRUE (panel.sendButton.getToggleState());
    EXPECT_FALSE (panel.dryRow.isEnabled());
    // The dry row is disabled and drawn at 0.4 alpha while the send mode is on.
    EXPECT_FLOAT_EQ (panel.dryRow.getAlpha(), 0.4f);
    // Index 0 keeps the dry gain from before (0.8) and index 3 a wet gain (0.5).
    EXPECT_NEAR (f.processor().sendSavedGains[0].load(), 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.processor().sendSavedGains[3].load(), 0.5f, 1.0e-5f);

    // Switching off restores all four gains from the memory.
    setPlain (f.processor(), P::PID_SEND_MODE, 0.0f);
    letEverythingArrive();
    EXPECT_NEAR (f.raw (P::PID_DRY_GAIN_A), 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_DRY_GAIN_B), 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 0.5f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_B), 0.5f, 1.0e-5f);
    EXPECT_TRUE (panel.dryRow.isEnabled());
    EXPECT_FLOAT_EQ (panel.dryRow.getAlpha(), 1.0f);
    EXPECT_TRUE (f.processor().undoStack.empty()) << "the memory's writes are no gestures";
}

TEST (RightPanel, TheSendButtonIsOneUndoStepAndUndoRedoLoseNoOriginalGain)
{
    PanelFixture f;
    f.set ({ { P::PID_DRY_GAIN_A, 0.8f }, { P::PID_DRY_GAIN_B, 0.8f }, { P::PID_WET_GAIN_A, 0.5f }, { P::PID_WET_GAIN_B, 0.5f } });
    auto& panel = f.build();
    panel.showFafoControls (true);

    ParameterActivity activity (f.processor(), { P::PID_SEND_MODE });
    // A click is one gesture and one undo step, with the gains following in the same step.
    click (panel.sendButton);
    EXPECT_EQ (f.raw (P::PID_SEND_MODE), 1.0f);
    EXPECT_EQ (activity.gesturesBegun, 1);
    EXPECT_EQ (activity.gesturesEnded, 1);
    EXPECT_EQ (f.processor().undoStack.size(), 1u);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 1.0f, 1.0e-5f);

    // Undo brings the state from before the click; redo the send mode with its gains.
    // Neither is a transition of the send mode.
    f.processor().undo();
    letEverythingArrive();
    EXPECT_EQ (f.raw (P::PID_SEND_MODE), 0.0f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 0.5f, 1.0e-5f);
    EXPECT_FALSE (panel.sendButton.getToggleState());
    EXPECT_TRUE (panel.dryRow.isEnabled());

    f.processor().redo();
    letEverythingArrive();
    EXPECT_EQ (f.raw (P::PID_SEND_MODE), 1.0f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 1.0f, 1.0e-5f);
    EXPECT_TRUE (panel.sendButton.getToggleState());
    EXPECT_FALSE (panel.dryRow.isEnabled());

    // Send off restores the gains from before send on.
    click (panel.sendButton);
    EXPECT_EQ (f.raw (P::PID_SEND_MODE), 0.0f);
    EXPECT_NEAR (f.raw (P::PID_DRY_GAIN_A), 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_DRY_GAIN_B), 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_A), 0.5f, 1.0e-5f);
    EXPECT_NEAR (f.raw (P::PID_WET_GAIN_B), 0.5f, 1.0e-5f);
}

TEST (RightPanel, ANewStateThatChangesTheSendModeWritesNoGain)
{
    struct Replacement
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock&)> replace;
    };

    const Replacement replacements[] = {
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (9); } },
        { "reset", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.resetAllDefaults(); } },
        { "host restore on the host's thread",
          [] (PulsotropeProcessor& p, const juce::MemoryBlock& block) { onAnotherThread ([&] { restore (p, block); }); } },
    };

    for (const auto& r : replacements)
    {
        PanelFixture f;
        // The arriving state: send off (reset: its default) with other gains.
        f.set ({ { P::PID_DRY_GAIN_A, 0.3f }, { P::PID_DRY_GAIN_B, 0.3f }, { P::PID_WET_GAIN_A, 0.9f },
                 { P::PID_WET_GAIN_B, 0.9f } });
        f.processor().saveToSlot (9);
        const auto block = stateOf (f.processor());

        // Shown before: send on with its own gains.
        f.set ({ { P::PID_SEND_MODE, 1.0f }, { P::PID_DRY_GAIN_A, 0.001f }, { P::PID_DRY_GAIN_B, 0.001f },
                 { P::PID_WET_GAIN_A, 1.0f }, { P::PID_WET_GAIN_B, 1.0f } });
        auto& panel = f.build();
        // A stale memory value unlike any gain, so the check at the end shows the memory was taken
        // afresh.
        f.processor().sendSavedGains[0] = 0.6f;

        ParameterActivity activity (f.processor(), { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B, P::PID_WET_GAIN_A, P::PID_WET_GAIN_B });
        r.replace (f.processor(), block);
        // Values are taken right after the replacement and the counter is cleared, so only writes
        // from the panel's reaction count.
        const auto arrived = allValues (f.processor());
        activity.clear();
        letEverythingArrive();

        EXPECT_EQ (f.raw (P::PID_SEND_MODE), 0.0f) << r.what;
        EXPECT_EQ (activity.totalWrites(), 0) << r.what;
        expectSameValues (arrived, f.processor(), r.what);
        EXPECT_FALSE (panel.sendButton.getToggleState()) << r.what;
        EXPECT_TRUE (panel.dryRow.isEnabled()) << r.what;
        EXPECT_FALSE (panel.lastSendMode.load()) << r.what;

        // The memory is taken from the new state: its gains while the send mode is off.
        EXPECT_FLOAT_EQ (f.processor().sendSavedGains[0].load(), f.raw (P::PID_DRY_GAIN_A)) << r.what;
    }
}

//==============================================================================
TEST (RightPanel, MidSideSwitchesTheFractionLinkOffOnAnEditOnly)
{
    PanelFixture f;
    auto& panel = f.build();

    // The button: "msMode" and "fracLink" 0, plain writes.
    click (panel.msModeButton);
    EXPECT_EQ (f.raw (P::PID_MS_MODE), 1.0f);
    EXPECT_EQ (f.raw (P::PID_FRAC_LINK), 0.0f);
    EXPECT_EQ (panel.msModeButton.getButtonText(), "M/S");
    EXPECT_TRUE (f.processor().undoStack.empty());

    // Switching it off writes no fraction link.
    f.setRaw (P::PID_FRAC_LINK, 1.0f);
    click (panel.msModeButton);
    EXPECT_EQ (f.raw (P::PID_MS_MODE), 0.0f);
    EXPECT_EQ (f.raw (P::PID_FRAC_LINK), 1.0f);
    EXPECT_EQ (panel.msModeButton.getButtonText(), "A/B");

    // The host, from its own thread.
    onAnotherThread ([&] { setPlain (f.processor(), P::PID_MS_MODE, 1.0f); });
    letEverythingArrive();
    EXPECT_EQ (f.raw (P::PID_FRAC_LINK), 0.0f);
    EXPECT_TRUE (panel.msModeButton.getToggleState());

    // A state that arrives with M/S on keeps its fraction link.
    f.setRaw (P::PID_FRAC_LINK, 1.0f);
    f.processor().pushUndoSnapshot();
    f.setRaw (P::PID_MS_MODE, 0.0f);
    letEverythingArrive();
    f.processor().undo();
    letEverythingArrive();
    EXPECT_EQ (f.raw (P::PID_MS_MODE), 1.0f);
    EXPECT_EQ (f.raw (P::PID_FRAC_LINK), 1.0f);
    EXPECT_TRUE (panel.msModeButton.getToggleState());
    EXPECT_EQ (panel.msModeButton.getButtonText(), "M/S");
}

//==============================================================================
TEST (RightPanel, GridClicksWriteTheirRowsAndChannelBWhileLinked)
{
    using Click = GridClick;

    struct Case
    {
        const char* what;
        bool linked;
        const char* a;
        const char* b;
        // Pairs of the row clicked (0 for A, 1 for B) and the kind of click, applied in order.
        std::vector<std::pair<int, Click>> clicks; // row, click
        const char* expectA;
        const char* expectB;
    };

    using C = Click;
    // From the cases: Momentum on brings Inertia on, Inertia off takes Momentum off, a single
    // click on one order replaces the other, a double click adds it, and a single click never
    // leaves neither order on.
    const Case cases[] = {
        { "linked: Inertia on in A, B follows", true, "--B-", "--B-", { { 0, C::inertia } }, "I-B-", "I-B-" },
        { "linked: Momentum brings Inertia", true, "--B-", "--B-", { { 0, C::momentum } }, "IMB-", "IMB-" },
        { "linked: Inertia off takes Momentum", true, "IMB-", "IMB-", { { 0, C::inertia } }, "--B-", "--B-" },
        { "linked: and back", true, "IMB-", "IMB-", { { 0, C::inertia }, { 0, C::inertia } }, "IMB-", "IMB-" },
        { "linked: After replaces Before", true, "I-B-", "I-B-", { { 0, C::afterSingle } }, "I--A", "I--A" },
        { "linked: a double click adds Before", true, "I--A", "I--A", { { 0, C::beforeDouble } }, "I-BA", "I-BA" },
        { "linked: both, Before drops out", true, "I-BA", "I-BA", { { 0, C::beforeSingle } }, "I--A", "I--A" },
        { "linked: Before alone stays", true, "--B-", "--B-", { { 0, C::beforeSingle } }, "--B-", "--B-" },
        { "unlinked: A alone", false, "--B-", "I--A", { { 0, C::momentum } }, "IMB-", "I--A" },
        { "unlinked: B alone", false, "IMB-", "I--A", { { 1, C::afterDouble }, { 1, C::momentum } }, "IMB-", "IM-A" },
        { "unlinked: B's After gives way to Before", false, "IMB-", "-M-A", { { 1, C::beforeSingle } }, "IMB-", "-MB-" },
        { "unlinked: B's Momentum off, Inertia off and on", false, "I-B-", "IM-A",
          { { 1, C::momentum }, { 1, C::inertia }, { 1, C::inertia } }, "I-B-", "I--A" },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        setGridParams (f, 0, c.a);
        setGridParams (f, 1, c.b);
        auto& panel = f.build();
        panel.showFafoControls (true);
        // The link is not set by hand: the panel links exactly when both rows were built equal.
        ASSERT_EQ (panel.slewThrowLinked, c.linked) << c.what << ": built as its cells agree";
        ASSERT_EQ (gridCells (panel, 0), c.a) << c.what;
        ASSERT_EQ (gridCells (panel, 1), c.b) << c.what;

        for (const auto& [row, clickOn] : c.clicks)
        {
            // The message loop runs after each click, so the next click sees what the previous one
            // wrote.
            clickCell (panel.slewThrowGrid, row, clickOn);
            letEverythingArrive();
        }

        EXPECT_EQ (gridParams (f, 0), c.expectA) << c.what;
        EXPECT_EQ (gridParams (f, 1), c.expectB) << c.what;
        // The cells of row 0 must show what its parameters now hold.
        EXPECT_EQ (gridCells (panel, 0), c.expectA) << c.what;
        // Grid clicks record no undo step.
        EXPECT_TRUE (f.processor().undoStack.empty()) << c.what;
    }
}

TEST (RightPanel, ANonZeroGlideOrThrowSettingSwitchesInertiaAndMomentumOnWhenEdited)
{
    struct Case
    {
        const char* id;
        float value;
        int row;
        bool linked;
        bool switchesOn;
    };

    // The default grid is "--B-"; a nonzero time or fraction set by the host switches Inertia and
    // Momentum on in the row it belongs to.
    const Case cases[] = {
        { P::PID_SLEW_MS_A, 50.0f, 0, true, true },
        { P::PID_THROW_MS_A, 20.0f, 0, true, true },
        { P::PID_SLEW_FRACTION_A, 3.0f, 0, true, true },
        { P::PID_THROW_FRACTION_A, 1.0f, 0, false, true },
        { P::PID_SLEW_MS_B, 50.0f, 1, false, true },
        { P::PID_THROW_FRACTION_B, 2.0f, 1, false, true },
        // While linked, channel B's cells are channel A's own.
        { P::PID_THROW_FRACTION_B, 2.0f, 1, true, false },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        auto& panel = f.build();

        // For unlinked cases the link is cleared, so B's row keeps its own cells.
        if (! c.linked)
            panel.setSlewThrowLinked (false);

        letEverythingArrive();
        // The row not edited is saved, to check it is left alone where B does not follow.
        const auto otherRow = gridParams (f, 1 - c.row);
        onAnotherThread ([&] { setPlain (f.processor(), c.id, c.value); });
        letEverythingArrive();

        // With the last case, linked, B's own fraction switches nothing, since B's cells follow
        // A's.
        const auto expected = c.switchesOn ? "IMB-" : "--B-";
        EXPECT_EQ (gridParams (f, c.row), expected) << c.id << (c.linked ? ", linked" : "");
        EXPECT_EQ (gridCells (panel, c.row), expected) << c.id;

        if (c.linked && c.row == 0)
            EXPECT_EQ (gridParams (f, 1), expected) << c.id << ": B follows";
        else
            EXPECT_EQ (gridParams (f, 1 - c.row), otherRow) << c.id;

        // Back to zero switches nothing off.
        setPlain (f.processor(), c.id, 0.0f);
        letEverythingArrive();
        EXPECT_EQ (gridParams (f, c.row), expected) << c.id << " back at zero";
    }
}

TEST (RightPanel, EnteringTheFractionModeSetsTheCellsFromTheIndicesOnAClickOnly)
{
    struct Case
    {
        float slewIndex, throwIndex;
        const char* expected;
    };

    // Inertia off switches Momentum off; Momentum on then switches Inertia on again.
    const Case cases[] = {
        { 0.0f, 0.0f, "--B-" },
        { 4.0f, 0.0f, "I-B-" },
        { 0.0f, 3.0f, "IMB-" },
        { 4.0f, 3.0f, "IMB-" },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        // Both channels start in absolute mode with the same indices and every cell of both rows
        // on, so the panel is built linked.
        f.set ({ { P::PID_SLEW_RELATIVE_A, 0.0f }, { P::PID_SLEW_RELATIVE_B, 0.0f },
                 { P::PID_SLEW_FRACTION_A, c.slewIndex }, { P::PID_THROW_FRACTION_A, c.throwIndex },
                 { P::PID_SLEW_FRACTION_B, c.slewIndex }, { P::PID_THROW_FRACTION_B, c.throwIndex } });
        setGridParams (f, 0, "IMB-");
        setGridParams (f, 1, "IMB-");
        auto& panel = f.build();
        panel.showFafoControls (true);
        ASSERT_TRUE (panel.slewThrowLinked);
        EXPECT_EQ (gridParams (f, 0), "IMB-") << "building forces nothing";

        // One click on A's slew mode also switches B, being linked, and sets the cells from the
        // indices: slew 4 and throw 0 give "I-B-".
        click (panel.slewTimeButtonA);
        EXPECT_EQ (f.raw (P::PID_SLEW_RELATIVE_A), 1.0f);
        EXPECT_EQ (f.raw (P::PID_SLEW_RELATIVE_B), 1.0f) << "linked";
        EXPECT_EQ (panel.slewTimeButtonA.getButtonText(), "R");
        EXPECT_EQ (panel.slewTimeButtonB.getButtonText(), "R");
        EXPECT_TRUE (panel.inertiaRow.relativeOn[0]);
        EXPECT_TRUE (panel.momentumRow.relativeOn[1]);
        EXPECT_EQ (gridParams (f, 0), c.expected) << c.slewIndex << " " << c.throwIndex;
        EXPECT_EQ (gridParams (f, 1), c.expected) << c.slewIndex << " " << c.throwIndex << ": B follows A";
        EXPECT_TRUE (f.processor().undoStack.empty());
    }

    // A new state that switches the mode on (fraction indices 0) forces nothing.
    PanelFixture f;
    setGridParams (f, 0, "IMB-");
    setGridParams (f, 1, "IMB-");
    f.processor().pushUndoSnapshot();
    f.set ({ { P::PID_SLEW_RELATIVE_A, 0.0f }, { P::PID_SLEW_RELATIVE_B, 0.0f } });
    auto& panel = f.build();
    ASSERT_FALSE (panel.slewTimeButtonA.getToggleState());
    f.processor().undo();
    letEverythingArrive();
    // A new state keeps its cells even though indices of 0 would switch them off on a click.
    EXPECT_EQ (gridParams (f, 0), "IMB-");
    EXPECT_TRUE (panel.slewTimeButtonA.getToggleState());
    EXPECT_TRUE (panel.inertiaRow.relativeOn[0]);
}

TEST (RightPanel, TheSlewThrowLinkCopiesAToBAndUnlinkingGivesBItsOwnBack)
{
    PanelFixture f;
    f.set ({ { P::PID_SLEW_MS_A, 100.0f }, { P::PID_SLEW_MS_B, 400.0f }, { P::PID_SLEW_RELATIVE_A, 0.0f },
             { P::PID_SLEW_RELATIVE_B, 1.0f } });
    // B's row holds Inertia with neither order, a state only stored values make.
    setGridParams (f, 0, "IMB-");
    setGridParams (f, 1, "I---"); // neither order: a stored state
    auto& panel = f.build();
    panel.showFafoControls (true);
    ASSERT_FALSE (panel.slewThrowLinked);
    EXPECT_EQ (gridParams (f, 1), "I---") << "building forces nothing";

    // Linking copies A's time, mode and cells onto B and hides B's time button and cells.
    click (panel.slewThrowLinkButton);
    EXPECT_TRUE (panel.slewThrowLinked);
    EXPECT_EQ (gridParams (f, 1), "IMB-");
    EXPECT_FLOAT_EQ (f.raw (P::PID_SLEW_MS_B), 100.0f);
    EXPECT_EQ (f.raw (P::PID_SLEW_RELATIVE_B), 0.0f);
    EXPECT_FALSE (panel.slewTimeButtonB.isVisible());
    EXPECT_FALSE (cell (panel, 1, 0).isVisible());

    // Linking a linked link keeps what it remembered.
    panel.setSlewThrowLinked (true);

    // Unlinking: B's cells come back, Before switched on since neither order was.
    click (panel.slewThrowLinkButton);
    EXPECT_FALSE (panel.slewThrowLinked);
    EXPECT_EQ (gridParams (f, 1), "I-B-");
    EXPECT_FLOAT_EQ (f.raw (P::PID_SLEW_MS_B), 400.0f);
    EXPECT_EQ (f.raw (P::PID_SLEW_RELATIVE_B), 0.0f) << "keeps the linked mode";
    EXPECT_TRUE (panel.slewTimeButtonB.isVisible());
    EXPECT_TRUE (cell (panel, 1, 0).isVisible());
    EXPECT_TRUE (f.processor().undoStack.empty());
}

TEST (RightPanel, TheFadeLinkFollowsAsTimeModeAndItsDoubleClickResetsTheEnvelopes)
{
    PanelFixture f;
    // B apart from A in its mode, its fade time and its swell curve, so the panel starts unlinked.
    f.set ({ { P::PID_FADE_RELATIVE_B, 0.0f }, { P::PID_FADE_MS_A, 200.0f }, { P::PID_FADE_MS_B, 600.0f },
             { P::PID_SWELL_CURVE_B, 0.5f } });
    auto& panel = f.build();
    panel.showFafoControls (true);
    ASSERT_FALSE (panel.fadeLinked);
    EXPECT_EQ (f.raw (P::PID_FADE_RELATIVE_B), 0.0f) << "building writes nothing";
    EXPECT_TRUE (panel.fadeTimeButtonB.isVisible());
    EXPECT_EQ (panel.fadeTimeButtonB.getButtonText(), "A");
    EXPECT_FALSE (panel.decayRow.relativeOn[1]);

    // Linking copies A onto B: relative mode, fade time 200 and A's default swell curve, 0.
    click (panel.fadeLinkButton);
    EXPECT_TRUE (panel.fadeLinked);
    EXPECT_EQ (f.raw (P::PID_FADE_RELATIVE_B), 1.0f);
    EXPECT_TRUE (panel.decayRow.relativeOn[1]);
    EXPECT_FLOAT_EQ (f.raw (P::PID_FADE_MS_B), 200.0f);
    EXPECT_FLOAT_EQ (f.raw (P::PID_SWELL_CURVE_B), 0.0f);
    EXPECT_FALSE (panel.fadeTimeButtonB.isVisible());

    // The time button of A carries B along while linked.
    click (panel.fadeTimeButtonA);
    EXPECT_EQ (f.raw (P::PID_FADE_RELATIVE_A), 0.0f);
    EXPECT_EQ (f.raw (P::PID_FADE_RELATIVE_B), 0.0f);
    EXPECT_EQ (panel.fadeTimeButtonB.getButtonText(), "A");

    // Unlinking brings back B's own 600 and 0.5.
    click (panel.fadeLinkButton);
    EXPECT_FALSE (panel.fadeLinked);
    EXPECT_FLOAT_EQ (f.raw (P::PID_FADE_MS_B), 600.0f);
    EXPECT_FLOAT_EQ (f.raw (P::PID_SWELL_CURVE_B), 0.5f);

    // A double click: two clicks leave the link as it was, then the eight envelope
    // settings go to their defaults.
    panel.fadeLinkButton.onDoubleClick();
    letEverythingArrive();

    for (const auto* id : { P::PID_FADE_MS_A, P::PID_FADE_MS_B, P::PID_SWELL_MS_A, P::PID_SWELL_MS_B,
                            P::PID_FADE_CURVE_A, P::PID_FADE_CURVE_B, P::PID_SWELL_CURVE_A, P::PID_SWELL_CURVE_B })
    {
        auto& parameter = *f.processor().apvts.getParameter (id);
        EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue()) << id;
    }

    // Only the reset of the envelopes makes an undo step; the single clicks before it made none.
    EXPECT_EQ (f.processor().undoStack.size(), 1u) << "the clicks record no undo step, the double click one";
}

//==============================================================================
TEST (RightPanel, BuildingItOnChannelsThatDifferChangesNothingWithTheStoredLinksOffOrOn)
{
    // Channels apart with the stored gain links off, then on, to show a stored link cannot force a
    // copy.
    for (const auto linksOn : { false, true })
    {
        PanelFixture f;
        makeChannelsDiffer (f, linksOn);
        letEverythingArrive();
        const auto before = allValues (f.processor());
        ParameterActivity activity (f.processor());

        auto& panel = f.build();
        panel.showFafoControls (true);
        // Painting is included, so nothing done while drawing may write either.
        paintToImage (panel);
        letEverythingArrive();

        // A stored link that is on while its channels differ shows both channels and
        // stays on; nothing is written.
        EXPECT_EQ (activity.totalWrites(), 0) << linksOn;
        EXPECT_EQ (activity.gesturesBegun, 0) << linksOn;
        expectSameValues (before, f.processor(), linksOn ? "links on" : "links off");
        EXPECT_TRUE (f.processor().undoStack.empty()) << linksOn;

        // A stored gain link that is on while its channels differ still shows the row unlinked
        // with B visible; expectSameValues shows the link parameter stays on.
        for (auto* row : { &panel.inRow, &panel.dryRow, &panel.wetRow })
        {
            EXPECT_FALSE (row->linked) << row->label << linksOn;
            EXPECT_TRUE (row->sliderB.isVisible()) << row->label << linksOn;
        }

        // Everything else shows unlinked too.
        EXPECT_FALSE (panel.feedbackRow.linked);
        EXPECT_FALSE (panel.xFeedbackRow.linked);
        EXPECT_FALSE (panel.fadeLinked);
        EXPECT_FALSE (panel.slewThrowLinked);
        EXPECT_FALSE (panel.outEqRow.linked);
        EXPECT_FALSE (panel.atkRow.linked);
        EXPECT_FALSE (panel.momentumRow.linked);
        // B's stored grid from channelPairs: slew on 0, throw on 1, before 0 and after 0 give
        // "-M--".
        EXPECT_EQ (gridCells (panel, 1), "-M--") << "shown as stored";
        EXPECT_TRUE (panel.msModeButton.getToggleState());
        EXPECT_TRUE (panel.sendButton.getToggleState());
    }
}

TEST (RightPanel, BuildingItOnEveryFactorySlotChangesNothing)
{
    PanelFixture f;
    std::vector<int> slots;

    // Each bank child names its slot in its "index" property.
    for (const auto& slot : f.processor().presetBank)
        slots.push_back ((int) slot.getProperty ("index"));

    ASSERT_EQ (slots.size(), 50u);

    for (const auto slot : slots)
    {
        f.processor().loadFromSlot (slot);
        const auto before = allValues (f.processor());
        const auto undoSteps = f.processor().undoStack.size();

        {
            ParameterActivity activity (f.processor());
            auto& panel = f.build();
            panel.showFafoControls (true);
            runMessageLoop();
            // A shorter wait than letEverythingArrive, still longer than one 33 ms tick.
            runMessageLoopFor (40);
            EXPECT_EQ (activity.totalWrites(), 0) << "slot " << slot;
            EXPECT_EQ (activity.gesturesBegun, 0) << "slot " << slot;
            f.panel.reset();
        }

        expectSameValues (before, f.processor(), "slot " + std::to_string (slot));
        EXPECT_EQ (f.processor().undoStack.size(), undoSteps) << "slot " << slot;
        // Neither building nor destroying the panel marks the loaded preset modified.
        EXPECT_FALSE (f.processor().isPresetModified()) << "slot " << slot;
    }
}

TEST (RightPanel, ANewStateArrivesAsItIsWithThePanelShown)
{
    struct Replacement
    {
        const char* what;
        std::function<void (PulsotropeProcessor&, const juce::MemoryBlock&)> replace;
    };

    const Replacement replacements[] = {
        { "slot load", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.loadFromSlot (9); } },
        { "undo", [] (PulsotropeProcessor& p, const juce::MemoryBlock&) { p.undo(); } },
        { "host restore on the host's thread",
          [] (PulsotropeProcessor& p, const juce::MemoryBlock& block) { onAnotherThread ([&] { restore (p, block); }); } },
    };

    for (const auto& r : replacements)
    {
        for (const auto linksOn : { false, true })
        {
            PanelFixture f;
            const auto what = std::string (r.what) + (linksOn ? ", links on" : ", links off");

            // The arriving state: every pair apart, the gains of its links agreeing (a
            // load keeps the gains shown before, which agree).
            makeChannelsDiffer (f, linksOn);
            for (const auto& [a, b] : { std::pair { P::PID_IN_GAIN_A, P::PID_IN_GAIN_B },
                                        std::pair { P::PID_DRY_GAIN_A, P::PID_DRY_GAIN_B },
                                        std::pair { P::PID_WET_GAIN_A, P::PID_WET_GAIN_B } })
                f.setRaw (b, f.raw (a));
            // The arriving state is stored in slot 9 and serialised for the host's restore.
            f.processor().saveToSlot (9);
            const auto block = stateOf (f.processor());
            const auto expected = allValues (f.processor());

            // Shown before: the defaults (the gains stay), everything linked. The load
            // puts the arriving state on the undo stack.
            f.processor().loadFromSlot (0);
            auto& panel = f.build();
            panel.showFafoControls (true);
            ASSERT_TRUE (panel.slewThrowLinked) << what;
            letEverythingArrive();

            r.replace (f.processor(), block);
            letEverythingArrive();
            paintToImage (panel);

            // Every value is as the state brought it, PID_BYPASS aside.
            expectSameValues (expected, f.processor(), what, { P::PID_BYPASS });
            EXPECT_FALSE (panel.slewThrowLinked) << what;
            EXPECT_FALSE (panel.fadeLinked) << what;
            EXPECT_FALSE (panel.feedbackRow.linked) << what;
            EXPECT_FALSE (panel.outEqRow.linked) << what;
            // Only the gain links follow the stored link parameter, since these gains agree; every
            // other link shows the channels apart.
            EXPECT_EQ (panel.inRow.linked, linksOn) << what;
            // Row A shows A's stored "I-B-" and row B "-M--", including B's state with neither
            // order, rather than any rule forced onto them.
            EXPECT_EQ (gridCells (panel, 0), "I-B-") << what;
            EXPECT_EQ (gridCells (panel, 1), "-M--") << what;
            EXPECT_TRUE (cell (panel, 1, 0).isVisible()) << what;
            EXPECT_FALSE (panel.slewTimeButtonA.getToggleState()) << what;
            EXPECT_TRUE (panel.slewTimeButtonB.getToggleState()) << what;
            EXPECT_TRUE (panel.slewTimeButtonB.isVisible()) << what;
            EXPECT_FALSE (panel.fadeTimeButtonB.getToggleState()) << what;
            EXPECT_TRUE (panel.decayRow.relativeOn[0]) << what;
            EXPECT_FALSE (panel.decayRow.relativeOn[1]) << what;
            EXPECT_TRUE (panel.sendButton.getToggleState()) << what;
            EXPECT_TRUE (panel.msModeButton.getToggleState()) << what;

            // Channel B's own values were saved for the links: the user links and
            // unlinks, and B's arrived values come back.
            click (panel.feedbackRow.linkButton);
            EXPECT_EQ (f.raw (P::PID_FEEDBACK_B), f.raw (P::PID_FEEDBACK_A)) << what;
            click (panel.feedbackRow.linkButton);
            EXPECT_NEAR (f.raw (P::PID_FEEDBACK_B), expected.at (P::PID_FEEDBACK_B), 1.0e-5f) << what;
        }
    }
}

TEST (RightPanel, AGlideOnlyPresetLoadsAsStoredAndIsNotModified)
{
    PanelFixture f;
    // Glide on, overshoot off, though the overshoot's settings are not zero.
    f.set ({ { P::PID_SLEW_FRACTION_A, 6.0f }, { P::PID_SLEW_FRACTION_B, 6.0f }, { P::PID_THROW_FRACTION_A, 4.0f },
             { P::PID_THROW_FRACTION_B, 4.0f }, { P::PID_THROW_MS_A, 80.0f }, { P::PID_THROW_MS_B, 80.0f },
             { P::PID_SLEW_MS_A, 120.0f }, { P::PID_SLEW_MS_B, 120.0f } });
    setGridParams (f, 0, "I-B-");
    setGridParams (f, 1, "I-B-");
    f.processor().saveToSlot (12);
    const auto stored = allValues (f.processor());

    f.processor().loadFromSlot (0);
    auto& panel = f.build();
    panel.showFafoControls (true);
    letEverythingArrive();

    f.processor().loadFromSlot (12);
    // Checked straight after the load and again after the panel's follow-up, so neither marks the
    // preset modified.
    EXPECT_FALSE (f.processor().isPresetModified()) << "right after the load";
    letEverythingArrive();
    EXPECT_FALSE (f.processor().isPresetModified()) << "once the panel followed";
    expectSameValues (stored, f.processor(), "glide only");
    EXPECT_EQ (gridCells (panel, 0), "I-B-");
    // The channels agree, so the grid shows linked.
    EXPECT_TRUE (panel.slewThrowLinked);
}

//==============================================================================
TEST (RightPanel, ADragInProgressEndsBeforeItsSliderChangesModeHidesOrIsDisabled)
{
    struct Case
    {
        const char* what;
        std::function<PulsotSlider& (RightPanel&)> slider;
        const char* id;
        std::function<void (PanelFixture&, RightPanel&)> change;
    };

    const Case cases[] = {
        { "Decay A, its fade mode changed by the host", [] (RightPanel& p) -> PulsotSlider& { return p.decayRow.sliderA; },
          P::PID_FADE_MS_A, [] (PanelFixture& f, RightPanel&) { setPlain (f.processor(), P::PID_FADE_RELATIVE_A, 1.0f); } },
        { "Inertia B, its slew mode clicked", [] (RightPanel& p) -> PulsotSlider& { return p.inertiaRow.sliderB; },
          P::PID_SLEW_MS_B, [] (PanelFixture&, RightPanel& p) { click (p.slewTimeButtonB); } },
        { "xFeedback A, SANE chosen", [] (RightPanel& p) -> PulsotSlider& { return p.xFeedbackRow.sliderA; },
          P::PID_XFEEDBACK_A, [] (PanelFixture&, RightPanel& p) { p.showFafoControls (false); } },
        { "Dry B, send mode on", [] (RightPanel& p) -> PulsotSlider& { return p.dryRow.sliderB; },
          P::PID_DRY_GAIN_B, [] (PanelFixture& f, RightPanel&) { setPlain (f.processor(), P::PID_SEND_MODE, 1.0f); } },
    };

    for (const auto& c : cases)
    {
        PanelFixture f;
        // Fade A and slew B start absolute, so switching to relative changes the mode under the
        // slider.
        f.set ({ { P::PID_FADE_RELATIVE_A, 0.0f }, { P::PID_SLEW_RELATIVE_B, 0.0f } });
        auto& panel = f.build();
        panel.showFafoControls (true);
        // Unlinked so Inertia B and Dry B are visible and can be pressed.
        panel.setSlewThrowLinked (false);
        panel.dryRow.setLinked (false);
        letEverythingArrive();

        auto& slider = c.slider (panel);
        ParameterActivity activity (f.processor(), { c.id });
        // The press opens a gesture through the attachment and starts a drag.
        pressOn (slider);
        ASSERT_EQ (activity.gesturesBegun, 1) << c.what;
        ASSERT_TRUE (slider.dragging) << c.what;

        c.change (f, panel);
        letEverythingArrive();
        // The change ends the gesture and the drag, and leaves no thumb dragged (-1).
        EXPECT_EQ (activity.gesturesEnded, 1) << c.what;
        EXPECT_FALSE (slider.dragging) << c.what;
        EXPECT_EQ (slider.getThumbBeingDragged(), -1) << c.what;

        // The real release finds nothing left to end.
        slider.mouseUp (mouseEventAt (slider, {}));
        EXPECT_EQ (activity.gesturesEnded, 1) << c.what;
    }
}
