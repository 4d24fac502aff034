// The editor window itself: its layout at the default, minimum and maximum size, its size
// limits and host scales, the title, the sidechain-monitor overlay, "Display Off", the
// tooltip switch, the sticky preferences it copies and the look-and-feel it installs.

#include "processor/state/AppPrefs.h"
#include "tests/unit/controls/ParameterActivity.h"
#include "tests/unit/editor/EditorFaces.h"
#include "tests/unit/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pulsotrope::testing;

namespace
{
using Bounds = juce::Rectangle<int>;

// One editor size and the exact bounds, in editor coordinates as x, y, width, height, that each
// laid-out child must take at it. At the default, for example, the left panel ends at 50 + 558 =
// 608, the centre at 608 + 124 = 732 and the right at 732 + 558 = 1290, which leaves the same 50
// px margin as on the left: 1340 − 50.
struct LayoutCase
{
    int width, height;
    Bounds top, left, centre, right, cascade, logo, displayOff;
};

// The default and minimum rows are the figures the layout rule gives by hand; the
// maximum row follows from the same rule.
const LayoutCase layoutCases[] = {
    { 1340, 875, { 50, 50, 1240, 38 }, { 50, 98, 558, 727 }, { 608, 98, 124, 727 }, { 732, 98, 558, 727 },
      { 50, 232, 1240, 283 }, { 802, 473, 418, 209 }, { 608, 484, 124, 27 } },
    { 900, 574, { 33, 33, 834, 32 }, { 33, 71, 375, 470 }, { 408, 71, 83, 470 }, { 491, 71, 376, 470 },
      { 33, 157, 834, 183 }, { 538, 305, 282, 141 }, { 408, 319, 83, 17 } },
    { 2800, 1640, { 104, 104, 2592, 71 }, { 104, 193, 1166, 1343 }, { 1270, 193, 259, 1343 }, { 1529, 193, 1167, 1343 },
      { 104, 440, 2592, 524 }, { 1675, 843, 875, 437 }, { 1270, 910, 259, 50 } },
};

// A single editor is resized through every case. The bounds must therefore follow from the current
// size alone, whatever size came before.
TEST (EditorWindow, LaysItsChildrenOutAtTheDefaultMinimumAndMaximumSize)
{
    EditorFixture f;
    auto& editor = f.open();

    for (const auto& c : layoutCases)
    {
        // setSize lays the children out at once whenever the size changes, so their bounds can be
        // read on the next line.
        editor.setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        EXPECT_EQ (editor.topPanel.getBounds(), c.top);
        EXPECT_EQ (editor.leftPanel.getBounds(), c.left);
        EXPECT_EQ (editor.centerPanel.getBounds(), c.centre);
        EXPECT_EQ (editor.rightPanel.getBounds(), c.right);
        EXPECT_EQ (editor.cascadeMeter.getBounds(), c.cascade);
        EXPECT_EQ (editor.makerLogo.getBounds(), c.logo);
        EXPECT_EQ (editor.displayOffButton.getBounds(), c.displayOff);
        // The haze is sized to the whole editor at every size, whether it is shown or not.
        EXPECT_EQ (editor.scMonHaze.getBounds(), editor.getLocalBounds());
    }
}

// A child's index in the editor's child list is its depth: later children are painted over earlier
// ones and are asked first about a mouse point.
TEST (EditorWindow, StacksTheOverlaysOverThePanels)
{
    EditorFixture f;
    auto& editor = f.open();
    const auto& children = editor.getChildren();
    const auto depth = [&children] (juce::Component& c) { return children.indexOf (&c); };

    for (auto* panel : std::initializer_list<juce::Component*> { &editor.topPanel, &editor.leftPanel, &editor.centerPanel, &editor.rightPanel })
        EXPECT_LT (depth (*panel), depth (editor.cascadeMeter));

    EXPECT_LT (depth (editor.cascadeMeter), depth (editor.makerLogo));
    EXPECT_LT (depth (editor.makerLogo), depth (editor.displayOffButton));
    // The tooltip window is a child of the editor and is kept always on top, so overlays added
    // after it still lie beneath it.
    EXPECT_TRUE (editor.tooltipWindow.isAlwaysOnTop());
    EXPECT_EQ (editor.tooltipWindow.getParentComponent(), &editor);
    EXPECT_TRUE (editor.getWantsKeyboardFocus());
}

TEST (EditorWindow, OpensAtTheDefaultSizeAndKeepsWithinItsLimitsEachWayOnItsOwn)
{
    EditorFixture f;
    auto& editor = f.open();
    EXPECT_EQ (editor.getWidth(), 1340);
    EXPECT_EQ (editor.getHeight(), 875);
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // A fixed aspect ratio of zero means none, so width and height are each clamped to their own
    // limits.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);

    struct Case
    {
        Bounds asked, got;
    };

    // For example, 500 x 300 is raised to the 900 x 574 minimum and 4000 x 3000 is lowered to the
    // 2800 x 1640 maximum. Mixed extremes such as 2800 x 574 pass unchanged, and 1000 x 100 keeps
    // its width while only its height rises to 574.
    const Case cases[] = {
        { { 0, 0, 500, 300 }, { 0, 0, 900, 574 } },
        { { 0, 0, 4000, 3000 }, { 0, 0, 2800, 1640 } },
        { { 0, 0, 2800, 574 }, { 0, 0, 2800, 574 } },
        { { 0, 0, 900, 1640 }, { 0, 0, 900, 1640 } },
        { { 0, 0, 1000, 100 }, { 0, 0, 1000, 574 } },
    };

    for (const auto& c : cases)
    {
        // setBoundsConstrained sends the asked bounds through the constrainer, while a plain
        // setBounds would not.
        editor.setBoundsConstrained (c.asked);
        EXPECT_EQ (editor.getBounds(), c.got) << c.asked.toString();
    }
}

TEST (EditorWindow, TakesOnlyTheHostScalesItCanBeDrawnAt)
{
    EditorFixture f;
    auto& editor = f.open();
    // The host scale is applied as the editor's transform, and mat00 is its horizontal scale.
    const auto scaleOf = [&editor] { return editor.getTransform().mat00; };

    editor.setScaleFactor (1.5f);
    EXPECT_FLOAT_EQ (scaleOf(), 1.5f);

    // The refused values are zero, values below 0.5 or above 4, negatives, NaN and infinity. Each
    // must leave the 1.5 set before in place rather than reset it.
    for (const auto refused : { 0.0f, 0.49f, 4.01f, 100.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity() })
    {
        editor.setScaleFactor (refused);
        EXPECT_FLOAT_EQ (scaleOf(), 1.5f) << refused;
    }

    // Both ends of the accepted range, 0.5 and 4.0, are taken.
    editor.setScaleFactor (0.5f);
    EXPECT_FLOAT_EQ (scaleOf(), 0.5f);
    editor.setScaleFactor (4.0f);
    EXPECT_FLOAT_EQ (scaleOf(), 4.0f);
}

//==============================================================================
TEST (EditorTitle, TakesItsSizeFromTheHeightAndShrinksOnlyBeyondFourFifthsOfThePanel)
{
    EditorFixture f;
    f.open();

    // At the default the font is 47.3 × 1.5 = 70.95 px and the width limit is four fifths of the
    // 558 px panel, 446.4. "Pulsot" and "rope" come out as six and four glyphs.
    const auto atDefault = PulsotropeEditor::layoutTitle ({ 50, 98, 558, 727 }, 875);
    EXPECT_FLOAT_EQ (atDefault.fontSize, 70.95f);
    EXPECT_FLOAT_EQ (atDefault.widthLimit, 446.4f);
    EXPECT_EQ (atDefault.firstPart.getNumGlyphs(), 6);
    EXPECT_EQ (atDefault.rest.getNumGlyphs(), 4);

    // Centred on the panel across, its box centred on the panel's line 255.5 of 802.
    const auto box = atDefault.firstPart.getBoundingBox (0, -1, true).getUnion (atDefault.rest.getBoundingBox (0, -1, true));
    // The box is centred across the panel at 50 + 279 = 329. Down the panel it is centred at 98 +
    // 727 × 255.5 / 802 ≈ 329.6.
    EXPECT_NEAR (box.getCentreX(), 50.0f + 558.0f / 2.0f, 1.0f);
    EXPECT_NEAR (box.getCentreY(), 98.0f + 727.0f * 255.5f / 802.0f, 1.0f);
    EXPECT_LT (box.getWidth(), atDefault.widthLimit);
    // The first part ends before the rest begins, give or take a pixel, so the two parts never
    // overlap.
    EXPECT_LT (atDefault.firstPart.getBoundingBox (0, -1, true).getRight(),
               atDefault.rest.getBoundingBox (0, -1, true).getX() + 1.0f);

    const auto atMinimum = PulsotropeEditor::layoutTitle ({ 33, 71, 375, 470 }, 574);
    // The size scales with the editor's height. At the minimum it is 574 / 875 × 70.95 ≈ 46.5.
    EXPECT_NEAR (atMinimum.fontSize, 574.0f / 875.0f * 47.3f * 1.5f, 1.0e-4f);

    // A panel too narrow for the text: the size scales by the limit over the width.
    const auto natural = atDefault.firstPart.getBoundingBox (0, -1, true).getUnion (atDefault.rest.getBoundingBox (0, -1, true)).getWidth();
    // A 200 px panel gives a limit of 160, below the natural width. The font shrinks by 160 /
    // natural, and the drawn box lands within 3 px of the limit.
    const auto narrow = PulsotropeEditor::layoutTitle ({ 0, 0, 200, 727 }, 875);
    EXPECT_FLOAT_EQ (narrow.widthLimit, 160.0f);
    EXPECT_NEAR (narrow.fontSize, 70.95f * 160.0f / natural, 0.05f);
    const auto narrowBox = narrow.firstPart.getBoundingBox (0, -1, true).getUnion (narrow.rest.getBoundingBox (0, -1, true));
    EXPECT_NEAR (narrowBox.getWidth(), 160.0f, 3.0f);
    // Shrinking keeps the same split between the two parts.
    EXPECT_EQ (narrow.firstPart.getNumGlyphs(), 6);
}

TEST (EditorTitle, DrawsPulsotAndRopeInTheirColoursAtHalfOpacityOverEverything)
{
    EditorFixture f;
    auto& editor = f.open();
    // paintEditor renders the whole editor into an image, which the checks below count pixels in.
    const auto image = paintEditor (editor);
    const auto title = PulsotropeEditor::layoutTitle (editor.leftPanel.getBounds(), editor.getHeight());

    // Each glyph pixel is its colour half over the cascade display's background.
    const auto under = juce::Colour (0xff0a1018);
    // A glyph pixel is expected to be the title colour blended halfway into the background beneath
    // it.
    const auto first = under.interpolatedWith (juce::Colour (PulsotropeEditor::titleFirstColour), 0.5f);
    const auto rest = under.interpolatedWith (juce::Colour (PulsotropeEditor::titleRestColour), 0.5f);
    // Two columns are trimmed from each side of a part's box, so the counts look at its interior
    // rather than the edges it shares with the other part.
    const auto firstBox = title.firstPart.getBoundingBox (0, -1, true).getSmallestIntegerContainer().reduced (2, 0);
    const auto restBox = title.rest.getBoundingBox (0, -1, true).getSmallestIntegerContainer().reduced (2, 0);

    // Each box must hold many pixels of its own colour and not one of the other part's colour,
    // within a tolerance of 3.
    EXPECT_GT (countPixels (image, isColour (first, 3), firstBox), 400);
    EXPECT_EQ (countPixels (image, isColour (rest, 3), firstBox), 0);
    EXPECT_GT (countPixels (image, isColour (rest, 3), restBox), 300);
    EXPECT_EQ (countPixels (image, isColour (first, 3), restBox), 0);
}

TEST (EditorTitle, LiesUnderTheHazeAndUnderEveryTooltip)
{
    EditorFixture f;
    // Source 1 with the monitor on is the one pairing that shows the haze, as the case table
    // further down shows.
    setPlain (f.processor, PulsotropeProcessor::PID_ONSET_SOURCE, 1.0f);
    setPlain (f.processor, PulsotropeProcessor::PID_SC_MON, 1.0f);
    auto& editor = f.open();
    ASSERT_TRUE (editor.scMonHaze.isVisible());

    const auto& children = editor.getChildren();
    const auto depth = [&children] (juce::Component& c) { return children.indexOf (&c); };

    // The panels, the cascade meter, the logo and the Display Off button all lie beneath the title
    // layer.
    for (auto* beneath : std::initializer_list<juce::Component*> { &editor.leftPanel, &editor.cascadeMeter,
                                                                    &editor.makerLogo, &editor.displayOffButton })
        EXPECT_LT (depth (*beneath), depth (editor.titleLayer));

    // The haze and the tooltip window both lie above the title.
    EXPECT_GT (depth (editor.scMonHaze), depth (editor.titleLayer));
    EXPECT_GT (depth (editor.tooltipWindow), depth (editor.titleLayer));

    // The glyphs' pixels: the title's colours half over the cascade display's box, with
    // the haze over them.
    const auto title = PulsotropeEditor::layoutTitle (editor.leftPanel.getBounds(), editor.getHeight());
    const auto glyphBox = title.firstPart.getBoundingBox (0, -1, true)
                              .getUnion (title.rest.getBoundingBox (0, -1, true))
                              .getSmallestIntegerContainer()
                              .reduced (2, 0);
    const auto under = juce::Colour (0xff0a1018);
    const auto haze = juce::Colour (ScMonHaze::fillColour);
    const auto first = under.interpolatedWith (juce::Colour (PulsotropeEditor::titleFirstColour), 0.5f);
    const auto rest = under.interpolatedWith (juce::Colour (PulsotropeEditor::titleRestColour), 0.5f);
    // Counts the pixels of either title colour in the area, with the haze blended over them when
    // hazed is set.
    const auto titlePixels = [&] (const juce::Image& image, juce::Rectangle<int> area, bool hazed)
    {
        return countPixels (image, isColour (hazed ? first.overlaidWith (haze) : first, 3), area)
             + countPixels (image, isColour (hazed ? rest.overlaidWith (haze) : rest, 3), area);
    };

    const auto hazedImage = paintEditor (editor);
    // With the haze shown, no unhazed title pixel may appear. The hazed ones must be plentiful.
    EXPECT_EQ (titlePixels (hazedImage, glyphBox, false), 0) << "the title drawn over the haze";
    EXPECT_GT (titlePixels (hazedImage, glyphBox, true), 700);

    // A tooltip shown over the title hides the letters beneath it.
    setPlain (f.processor, PulsotropeProcessor::PID_SC_MON, 0.0f);
    letEverythingArrive();
    ASSERT_FALSE (editor.scMonHaze.isVisible());

    // The tip is shown at the glyph box's top-left corner, given in screen coordinates.
    editor.tooltipWindow.displayTip (editor.localPointToGlobal (glyphBox.getPosition()),
                                     "A tip long enough to lie across most of the title's letters");
    ASSERT_TRUE (editor.tooltipWindow.isVisible());
    const auto tip = editor.tooltipWindow.getBounds();
    // The tip must cover more than 200 px of the glyphs' width, so that the comparison below tests
    // something.
    ASSERT_GT (tip.getIntersection (glyphBox).getWidth(), 200);

    // Within its rounded corners the tooltip shows exactly what it paints on its own.
    const auto withTip = paintEditor (editor);
    const auto alone = paintToImage (editor.tooltipWindow);
    // Five pixels are cut from each edge to leave out the rounded corners, where what lies beneath
    // shows through.
    const auto inside = tip.reduced (5);
    int differing = 0;

    for (int y = inside.getY(); y < inside.getBottom(); ++y)
        for (int x = inside.getX(); x < inside.getRight(); ++x)
            differing += closeTo (withTip.getPixelAt (x, y), alone.getPixelAt (x - tip.getX(), y - tip.getY()), 1) ? 0 : 1;

    EXPECT_EQ (differing, 0) << "the title drawn over the tooltip";
    // Outside the tip the rest of the title is still drawn.
    EXPECT_GT (titlePixels (withTip, glyphBox, false), 400) << "the rest of the title";
    // The tip is hidden so the window is not left showing.
    editor.tooltipWindow.hideTip();
}

//==============================================================================
TEST (ScMonHaze, CoversTheEditorWhileTheMonitorIsOnExceptItsHolesAndTheResizeCorner)
{
    EditorFixture f;
    auto& editor = f.open();
    EXPECT_FALSE (editor.scMonHaze.isVisible());

    setPlain (f.processor, PulsotropeProcessor::PID_ONSET_SOURCE, 1.0f);
    setPlain (f.processor, PulsotropeProcessor::PID_SC_MON, 1.0f);
    letEverythingArrive();
    ASSERT_TRUE (editor.scMonHaze.isVisible());

    const auto& children = editor.getChildren();
    // The haze lies in front of the Display Off button.
    EXPECT_GT (children.indexOf (&editor.scMonHaze), children.indexOf (&editor.displayOffButton));

    // centreOf maps a child's centre into editor coordinates. receiver returns whichever component
    // the editor would hand that point to, so a point where the haze's hitTest says no falls
    // through to what lies beneath.
    const auto centreOf = [&editor] (juce::Component& c) { return editor.getLocalPoint (&c, c.getLocalBounds().getCentre()); };
    const auto receiver = [&editor] (juce::Point<int> p) { return editor.getComponentAt (p); };
    auto& left = editor.leftPanel;

    // SANE: the three FAFO-only rows are hidden and covered like the rest.
    for (auto* covered : std::initializer_list<juce::Component*> { &editor.topPanel, &editor.rightPanel.feedbackRow,
                                                                    &editor.centerPanel.resetButton, &left.fracLinkButton })
        EXPECT_EQ (receiver (centreOf (*covered)), &editor.scMonHaze) << covered->getName();

    // In SANE the haze takes the Sensitivity row's area. The same row becomes a hole after the
    // switch to FAFO below.
    EXPECT_TRUE (editor.scMonHaze.hitTest (centreOf (left.sensitivityRow).x, centreOf (left.sensitivityRow).y));
    // The scMon button itself gets the point, through a hole in the haze.
    EXPECT_EQ (receiver (centreOf (*left.scMonButton)), left.scMonButton);
    EXPECT_NE (receiver (centreOf (left.scInRow)), &editor.scMonHaze);
    EXPECT_NE (receiver (centreOf (left.onsetSourceRow)), &editor.scMonHaze);

    // The resize corner stays usable and is not hazed.
    const juce::Point<int> corner { editor.getWidth() - 4, editor.getHeight() - 4 };
    EXPECT_FALSE (editor.scMonHaze.hitTest (corner.x, corner.y));
    EXPECT_NE (receiver (corner), &editor.scMonHaze);
    // The point lands on neither the haze nor the bare editor, so some child there takes it.
    EXPECT_NE (receiver (corner), &editor);

    // FAFO: "SC Filter", "Sensitivity" and "Min Del" are holes too.
    click (editor.centerPanel.modeButton);

    for (auto* hole : std::initializer_list<juce::Component*> { &left.scFilterRow, &left.sensitivityRow, &left.minDelRow })
        EXPECT_NE (receiver (centreOf (*hole)), &editor.scMonHaze);

    // Painted: grey over the covered parts, nothing over the holes.
    const auto image = paintEditor (editor);
    // At (5, 5), in the outer margin, the pixel is the background with the haze over it. Near the
    // resize corner it is not.
    const auto hazed = juce::Colour (PulsotropeEditor::backgroundColour).overlaidWith (juce::Colour (ScMonHaze::fillColour));
    EXPECT_TRUE (closeTo (image.getPixelAt (5, 5), hazed, 2));
    EXPECT_FALSE (closeTo (image.getPixelAt (editor.getWidth() - 2, editor.getHeight() - 10), hazed, 2));

    setPlain (f.processor, PulsotropeProcessor::PID_SC_MON, 0.0f);
    letEverythingArrive();
    EXPECT_FALSE (editor.scMonHaze.isVisible());
    EXPECT_NE (receiver (centreOf (editor.topPanel)), &editor.scMonHaze);
}

// The editor is built directly from the processor. This shows that the haze is set up in the
// constructor, before any message arrives.
TEST (ScMonHaze, ShowsAtOnceWhenTheEditorOpensWithTheMonitorOn)
{
    EditorFixture f;
    setPlain (f.processor, PulsotropeProcessor::PID_ONSET_SOURCE, 1.0f);
    setPlain (f.processor, PulsotropeProcessor::PID_SC_MON, 1.0f);

    PulsotropeEditor editor (f.processor);
    EXPECT_TRUE (editor.scMonHaze.isVisible());
    // The two children after the haze are the resize corner and the tooltip window.
    EXPECT_EQ (editor.getChildren().indexOf (&editor.scMonHaze), editor.getChildren().size() - 3)
        << "in front of everything but the resize corner and the tooltip window, which stay on top";
}

TEST (ScMonHaze, ShowsOnlyWhileTheEngineMonitorsTheSidechainAndOpeningWritesNothing)
{
    using P = PulsotropeProcessor;

    // Each case sets up the processor before the editor opens. It then gives the raw source and
    // monitor state the case must still hold afterwards, and whether the haze shows.
    struct Case
    {
        const char* what;
        std::function<void (PulsotropeProcessor&)> arrive;
        float source;
        bool monitorOn, hazed;
    };

    // "scMon" on with another source, as host automation or a load that keeps the
    // sticky source leaves it: the engine monitors nothing.
    const auto automate = [] (float source, float monitor)
    {
        return [source, monitor] (PulsotropeProcessor& p)
        {
            setPlain (p, P::PID_ONSET_SOURCE, source);
            setPlain (p, P::PID_SC_MON, monitor);
        };
    };

    // Slot 7 is saved with source 1 and the monitor on, then both are set to zero. With
    // stickyScSelect set, the load keeps source 0 but takes the slot's monitor on, so the result
    // is monitor on with no haze.
    const auto stickyLoad = [] (PulsotropeProcessor& p)
    {
        setPlain (p, P::PID_ONSET_SOURCE, 1.0f);
        setPlain (p, P::PID_SC_MON, 1.0f);
        p.saveToSlot (7);
        setPlain (p, P::PID_ONSET_SOURCE, 0.0f);
        setPlain (p, P::PID_SC_MON, 0.0f);
        p.stickyScSelect = true;
        p.loadFromSlot (7);
    };

    // Of these cases, only source 1 with the monitor on is hazed.
    const Case cases[] = {
        { "Main with the monitor on", automate (0.0f, 1.0f), 0.0f, true, false },
        { "MIDI with the monitor on", automate (2.0f, 1.0f), 2.0f, true, false },
        { "a sticky Main with the slot's monitor on", stickyLoad, 0.0f, true, false },
        { "Ext SC with the monitor off", automate (1.0f, 0.0f), 1.0f, false, false },
        { "Ext SC with the monitor on", automate (1.0f, 1.0f), 1.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EditorFixture f;
        c.arrive (f.processor);
        // The message loop runs so the parameter changes are delivered before the snapshot is
        // taken.
        runMessageLoop();
        // A snapshot of every value, compared after opening to show that opening the editor
        // changes nothing.
        const auto before = allValues (f.processor);

        // Counts parameter writes and gestures from here on, so any made while the editor opens
        // show up.
        ParameterActivity activity (f.processor);
        auto& editor = f.open();
        EXPECT_EQ (editor.scMonHaze.isVisible(), c.hazed);
        EXPECT_EQ (activity.totalWrites(), 0);
        EXPECT_EQ (activity.gesturesBegun, 0);
        EXPECT_EQ (allValues (f.processor), before);
        EXPECT_EQ (f.raw (P::PID_ONSET_SOURCE), c.source);
        // The monitor is a toggle stored as a float, so it is read as on above 0.5.
        EXPECT_EQ (f.raw (P::PID_SC_MON) > 0.5f, c.monitorOn);

        const auto hazed = juce::Colour (PulsotropeEditor::backgroundColour).overlaidWith (juce::Colour (ScMonHaze::fillColour));
        // The painted pixel must agree with the haze's visibility.
        EXPECT_EQ (closeTo (paintEditor (editor).getPixelAt (5, 5), hazed, 2), c.hazed);
    }

    // Open on Main: the host switching the monitor on leaves it unhazed; the user's
    // "Ext SC" starts the monitoring, and the host's move to MIDI ends it.
    EditorFixture f;
    auto& editor = f.open();
    // Source is still 0 here, so the host turning the monitor on shows no haze.
    setPlain (f.processor, P::PID_SC_MON, 1.0f);
    letEverythingArrive();
    EXPECT_FALSE (editor.scMonHaze.isVisible());

    // Clicking Ext SC sets source 1 with the monitor already on, which shows the haze.
    click (editor.leftPanel.onsetSourceRow.extScButton);
    letEverythingArrive();
    EXPECT_TRUE (editor.scMonHaze.isVisible());

    // The host moving to source 2 takes the haze away.
    setPlain (f.processor, P::PID_ONSET_SOURCE, 2.0f);
    letEverythingArrive();
    EXPECT_FALSE (editor.scMonHaze.isVisible());
}

//==============================================================================
TEST (EditorWindow, DisplayOffStopsAndEmptiesTheCascadeAndOnStartsItAfresh)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& cascade = editor.cascadeMeter;
    EXPECT_TRUE (cascade.isTimerRunning());

    // A published delay and a new onset make the next tick add a dot to lane 0.
    f.processor.delayMsA = 300.0f;
    ++f.processor.onsetCountA;
    cascade.tick (juce::Time::getMillisecondCounterHiRes());
    ASSERT_FALSE (cascade.lanes[0].dots.empty());

    click (editor.displayOffButton);
    EXPECT_TRUE (editor.displayOffButton.getToggleState());
    EXPECT_FALSE (cascade.displayOn);
    EXPECT_FALSE (cascade.isTimerRunning());

    // Every lane is emptied, not just the one that had the dot.
    for (const auto& lane : cascade.lanes)
        EXPECT_TRUE (lane.dots.empty());

    // The time is taken before switching back on, so lastTickMs ≥ before shows the restart took a
    // fresh start time.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    click (editor.displayOffButton);
    EXPECT_TRUE (cascade.displayOn);
    EXPECT_TRUE (cascade.isTimerRunning());
    EXPECT_EQ (cascade.getTimerInterval(), CascadeDelayMeter::tickIntervalMs);
    EXPECT_GE (cascade.lastTickMs, before);
}

TEST (EditorWindow, PointsTheCascadeAtThePublishedValuesAndChannelAsFeedback)
{
    EditorFixture f;
    // The onset count is already 1 when the editor opens.
    ++f.processor.onsetCountA;
    auto& editor = f.open();
    auto& cascade = editor.cascadeMeter;

    EXPECT_EQ (cascade.onsetCountSourceA, &f.processor.onsetCountA);
    EXPECT_EQ (cascade.onsetCountSourceB, &f.processor.onsetCountB);
    EXPECT_EQ (cascade.delaySourceA, &f.processor.delayMsA);
    EXPECT_EQ (cascade.delaySourceB, &f.processor.delayMsB);
    // The feedback source is channel A's raw feedback parameter value.
    EXPECT_EQ (cascade.feedbackSource, f.processor.apvts.getRawParameterValue (PulsotropeProcessor::PID_FEEDBACK_A));
    // The meter starts from the count it finds, so only onsets counted after opening start a
    // cascade.
    EXPECT_EQ (cascade.lastOnsetCountA, 1) << "an onset from before the editor opened starts no cascade";
}

/** Sets the global mouse-button state that JUCE's tooltip code reads. */
struct ScopedMouseButtons
{
    // The modifiers in force are saved and replaced by the given flags.
    explicit ScopedMouseButtons (int flags) : saved (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
    }

    // The saved modifiers are restored on scope exit, including when an assertion ends the test
    // early.
    ~ScopedMouseButtons() { juce::ModifierKeys::currentModifiers = saved; }

    juce::ModifierKeys saved;
};

TEST (EditorWindow, TooltipsSwitchedOffGiveNoTextWhateverTheClock)
{
    // Asked while a slider is dragged, which gives its live text (JUCE gives a plain
    // tooltip only to the foreground process, which a test is not).
    EditorFixture f;
    auto& editor = f.open();
    auto& slider = editor.rightPanel.feedbackRow.sliderA;
    // A mouse-down starts a drag, and during a drag the slider gives its live text as its tip.
    slider.mouseDown (mouseEventAt (slider, { 50.0f, 10.0f }));
    // The left button must be reported as held as well, for the tip code to see the drag.
    const ScopedMouseButtons held (juce::ModifierKeys::leftButtonModifier);
    const auto live = editor.tooltipWindow.getTipFor (slider);
    ASSERT_TRUE (live.isNotEmpty());

    // The top panel's callback is called directly, as its tooltip switch would call it.
    editor.topPanel.onTooltipsToggled (false);
    EXPECT_EQ (editor.tooltipWindow.getTipFor (slider), "");

    editor.topPanel.onTooltipsToggled (true);
    // Switching tooltips back on gives the same live text again.
    EXPECT_EQ (editor.tooltipWindow.getTipFor (slider), live);
    // The drag is ended so the slider is not left mid-gesture.
    slider.mouseUp (mouseEventAt (slider, { 50.0f, 10.0f }));
}

TEST (EditorWindow, CopiesTheStickyPreferencesIntoTheProcessorWhenItOpens)
{
    // These are the shared application settings. Two sticky keys are set to false; the others are
    // left unset.
    auto* prefs = getAppPrefs();
    prefs->setValue (AppPrefKeys::stickySend, false);
    prefs->setValue (AppPrefKeys::stickyScFilter, false);

    EditorFixture f;
    // The value set here is overwritten when the editor opens.
    f.processor.stickyScGain = false; // not in the settings: true by default
    f.open();

    // The keys left unset come out true; the two set to false stay false.
    EXPECT_TRUE (f.processor.stickyScSelect.load());
    EXPECT_FALSE (f.processor.stickySend.load());
    EXPECT_TRUE (f.processor.stickyScGain.load());
    EXPECT_FALSE (f.processor.stickyScFilter.load());
    EXPECT_TRUE (f.processor.stickyScSensitivity.load());

    // The two keys are removed so later tests using the same settings do not see them.
    prefs->removeValue (AppPrefKeys::stickySend);
    prefs->removeValue (AppPrefKeys::stickyScFilter);
}

TEST (EditorWindow, InstallsItsLookAndFeelAndClearsTheDesktopDefaultOnlyWhenItIsItsOwn)
{
    // True when the desktop default look-and-feel is this editor's own member.
    const auto isDefault = [] (PulsotropeEditor& e) { return &juce::LookAndFeel::getDefaultLookAndFeel() == &e.lookAndFeel; };

    {
        // Each editor installs its own look-and-feel as the default when it opens. The second
        // therefore replaces the first's.
        EditorFixture first, second;
        first.open();
        EXPECT_TRUE (isDefault (*first.editor));
        EXPECT_EQ (&first.editor->getLookAndFeel(), &first.editor->lookAndFeel);

        second.open();
        EXPECT_TRUE (isDefault (*second.editor));

        // Closing the first leaves the second's in place.
        first.close();
        EXPECT_TRUE (isDefault (*second.editor));
        EXPECT_NE (dynamic_cast<PulsotLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        // Closing the owner clears the default, so it is no longer a PulsotLookAndFeel.
        second.close();
        EXPECT_EQ (dynamic_cast<PulsotLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }

    {
        // Closing the one that installed the default clears it; the other keeps drawing.
        EditorFixture first, second;
        first.open();
        second.open();
        second.close();
        // This time the owner is the second, opened last. Closing it clears the default while the
        // first stays open.
        EXPECT_EQ (dynamic_cast<PulsotLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        // The editor still open keeps its own look-and-feel, which paints without the default.
        EXPECT_EQ (&first.editor->getLookAndFeel(), &first.editor->lookAndFeel);
        paintEditor (*first.editor);
    }
}
TEST (EditorWindow, DrawsItsTextInTheEmbeddedFaceWhenOpenedAgainAfterAnotherClosed)
{
    // Each time the desktop default was JUCE's own while the new editor was built: after
    // the only editor closed, and after the one that installed the default closed while
    // another stayed open (which draws in JUCE's face meanwhile).
    {
        // The first case: one editor opens, paints and closes, so the next is built with JUCE's
        // own default in place.
        EditorFixture first;
        paintEditor (first.open());
        first.close();

        EditorFixture again;
        paintEditor (again.open());
        expectAveriaEverywhere (*again.editor);
    }

    // The second case: the second editor, the owner of the default, closes while the first stays
    // open. The first then paints while the default is JUCE's.
    EditorFixture first, second;
    first.open();
    second.open();
    second.close();
    paintEditor (*first.editor);

    EditorFixture third;
    paintEditor (third.open());
    // The third editor, built meanwhile, must still draw every text in the embedded face.
    expectAveriaEverywhere (*third.editor);
}
} // namespace
