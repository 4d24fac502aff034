/*
 * Checks CurveCircle, a round control whose curve value is set by dragging one of its diagonals,
 * with Direction choosing which diagonal. A press only counts inside a band around the middle half
 * of that diagonal. A drag, which then ignores the band, maps the signed distance across the
 * diagonal to a value clamped to [-1, 1]. onCurveChange fires only when the value moves, and a
 * double click resets it to 0. CircleFixture sends mouse events straight to the handlers on a 30
 * px circle. The last tests check the drag tooltip text and, by painting, the side the curve bends
 * to.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/CurveCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
struct CircleFixture
{
    // Bounds are needed: a circle of zero size grabs nothing and never changes.
    CircleFixture (CurveCircle::Direction direction = 0) : circle (direction)
    {
        circle.setBounds (0, 0, 30, 30);
        // Records every value reported, so tests can check both how many changes came and their
        // values.
        circle.onCurveChange = [this] (float value) { changes.push_back (value); };
    }

    void press (float x, float y) { circle.mouseDown (mouseEventAt (circle, { x, y })); }
    void drag (float x, float y) { circle.mouseDrag (mouseEventAt (circle, { x, y })); }
    // The checks never depend on where the release happens, so the origin is used.
    void release() { circle.mouseUp (mouseEventAt (circle, { 0.0f, 0.0f })); }

    CurveCircle circle;
    std::vector<float> changes;
};

// The value for a distance a (in units of G across the diagonal, 0.5 on it).
float expectedValue (float a)
{
    // Worked values: a = 0.5 gives -log2(1) = 0. For a = 0.6, log2 0.6 ≈ -0.737 and log2 0.737 ≈
    // -0.440, so the value is about 0.44. For a = 0.4, log2 0.4 ≈ -1.322 and log2 1.322 ≈ 0.403,
    // so the value is about -0.40.
    return -std::log2 (-std::log2 (a));
}
} // namespace

TEST (CurveCircle, OnlyTheMiddleHalfOfTheDiagonalCanBeGrabbed)
{
    CircleFixture direction0;
    EXPECT_TRUE (direction0.circle.hitTest (15, 15));
    EXPECT_FALSE (direction0.circle.hitTest (5, 5));   // on the diagonal, near its end
    EXPECT_FALSE (direction0.circle.hitTest (22, 8));  // 9.9 px off it
    EXPECT_TRUE (direction0.circle.hitTest (19, 13));  // 4.2 px off it, t = 0.5

    CircleFixture direction1 (1);
    EXPECT_TRUE (direction1.circle.hitTest (15, 15));
    EXPECT_TRUE (direction1.circle.hitTest (18, 12));  // on the rising diagonal
    EXPECT_FALSE (direction1.circle.hitTest (21, 21)); // 8.5 px off it, t = 0.5
    EXPECT_FALSE (direction1.circle.hitTest (6, 24));  // near its end

    CurveCircle empty (0);
    // Left at zero bounds, so no point can be grabbed.
    EXPECT_FALSE (empty.hitTest (0, 0));
}

TEST (CurveCircle, DraggingAcrossTheDiagonalSetsTheCurve)
{
    CircleFixture f;

    f.press (15.0f, 15.0f);
    EXPECT_TRUE (f.circle.isDraggingForTooltip());
    // A press exactly on the diagonal is a = 0.5, which gives 0. Since the value was already 0,
    // nothing is reported.
    EXPECT_FLOAT_EQ (f.circle.curveValue, 0.0f);
    EXPECT_TRUE (f.changes.empty()); // on the diagonal: still 0, nothing changed

    f.drag (15.0f, 12.0f); // a = 0.6
    ASSERT_EQ (f.changes.size(), 1u);
    // (15, 12) is 3 px above the centre, which the test takes as a = 0.6.
    EXPECT_NEAR (f.changes.back(), expectedValue (0.6f), 1e-4f);
    EXPECT_NEAR (f.circle.curveValue, 0.44f, 0.005f);

    f.drag (15.0f, 18.0f); // a = 0.4
    EXPECT_NEAR (f.circle.curveValue, -0.40f, 0.005f);

    f.drag (15.0f, -200.0f); // far beyond the ring, no band test while dragging
    EXPECT_FLOAT_EQ (f.circle.curveValue, 1.0f);
    f.drag (40.0f, 300.0f);
    EXPECT_FLOAT_EQ (f.circle.curveValue, -1.0f);

    const auto changesBefore = f.changes.size();
    f.drag (40.0f, 310.0f); // still saturated: no new change
    EXPECT_EQ (f.changes.size(), changesBefore);

    f.release();
    EXPECT_FALSE (f.circle.isDraggingForTooltip());
    // After the release, a drag is ignored and the value stays at the saturated -1.
    f.drag (15.0f, 12.0f);
    EXPECT_FLOAT_EQ (f.circle.curveValue, -1.0f);
}

TEST (CurveCircle, APressAwayFromTheDiagonalStartsNoDrag)
{
    CircleFixture f;
    // The same point the hit test rejects: no drag starts, so the drag that follows reports
    // nothing.
    f.press (22.0f, 8.0f);
    EXPECT_FALSE (f.circle.isDraggingForTooltip());
    f.drag (15.0f, 12.0f);
    EXPECT_TRUE (f.changes.empty());

    // A press off the diagonal but within the band sets the value at once.
    f.press (15.0f, 12.0f);
    EXPECT_TRUE (f.circle.isDraggingForTooltip());
    ASSERT_EQ (f.changes.size(), 1u);
    // The press alone reports the value for a = 0.6, with no drag needed.
    EXPECT_NEAR (f.changes[0], expectedValue (0.6f), 1e-4f);
}

TEST (CurveCircle, ZeroSizedCircleNeverChanges)
{
    CurveCircle circle (0);
    int changes = 0;
    circle.onCurveChange = [&] (float) { ++changes; };
    circle.mouseDown (mouseEventAt (circle, { 0.0f, 0.0f }));
    circle.mouseDrag (mouseEventAt (circle, { 0.0f, -30.0f }));
    // A press on a zero-size circle never sets dragging, so the drag that follows changes nothing.
    EXPECT_FALSE (circle.dragging);
    EXPECT_EQ (changes, 0);
    EXPECT_FLOAT_EQ (circle.curveValue, 0.0f);
}

TEST (CurveCircle, DoubleClickStraightens)
{
    CircleFixture f;
    const auto doubleClick = mouseEventAt (f.circle, { 15.0f, 15.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2);

    f.circle.mouseDoubleClick (doubleClick);
    // Resetting a value that is already 0 reports nothing, since changes are reported only when
    // the value moves.
    EXPECT_TRUE (f.changes.empty());

    // Set directly, without a callback, so the reset is the first change reported.
    f.circle.curveValue = 0.3f;
    f.circle.mouseDoubleClick (doubleClick);
    EXPECT_EQ (f.changes, std::vector<float> { 0.0f });
    EXPECT_FLOAT_EQ (f.circle.curveValue, 0.0f);
}

TEST (CurveCircle, TheSecondPressOfADoubleClickBendsNothingAndTheResetJoinsTheFirst)
{
    CircleFixture f;
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    std::vector<bool> joined;
    f.circle.onCurveChange = [&] (float value)
    {
        f.changes.push_back (value);
        // Records, at each reported change, whether the reset is being folded into a press's step.
        joined.push_back (f.circle.presses.resetJoinsPressStep());

        // The owner records a step for each change of a press.
        if (f.circle.dragging)
            f.circle.presses.pressRecordedStep();
    };

    // As JUCE delivers it: the presses a pixel apart, as its double-click tolerance allows.
    f.circle.mouseDown (mouseEventAt (f.circle, { 15.0f, 12.0f }, leftButton, 1));
    f.circle.mouseUp (mouseEventAt (f.circle, { 15.0f, 12.0f }, leftButton, 1));
    // Click count 2 marks the second press of the double click: it must start no drag and report
    // no change.
    f.circle.mouseDown (mouseEventAt (f.circle, { 15.0f, 11.0f }, leftButton, 2));
    EXPECT_FALSE (f.circle.isDraggingForTooltip());
    f.circle.mouseUp (mouseEventAt (f.circle, { 15.0f, 11.0f }, leftButton, 2));
    f.circle.mouseDoubleClick (mouseEventAt (f.circle, { 15.0f, 11.0f }, leftButton, 2));

    ASSERT_EQ (f.changes.size(), 2u) << "the first press and the reset";
    EXPECT_NEAR (f.changes[0], expectedValue (0.6f), 1e-4f);
    EXPECT_FLOAT_EQ (f.changes[1], 0.0f);
    // The first press's change is not a reset, while the double-click reset joins the step that
    // press recorded.
    EXPECT_EQ (joined, (std::vector<bool> { false, true }));
    // Once the double click is handled, no reset is left active.
    EXPECT_FALSE (f.circle.presses.resetJoinsPressStep());
}

TEST (CurveCircle, DragTooltipTexts)
{
    struct Case
    {
        float value;
        const char* expected;
    };

    // Values within ±0.005 read "linear". Others are shown as signed whole percents, so 0.006
    // gives "+1%" and 0.125 gives "+13%".
    const Case cases[] = {
        { 0.0f, "linear" }, { 0.004f, "linear" }, { -0.004f, "linear" }, { 0.006f, "+1%" },
        { -0.006f, "-1%" },  { -0.4f, "-40%" },    { 0.125f, "+13%" },    { -0.125f, "-13%" },
        { 1.0f, "+100%" },    { -1.0f, "-100%" },
    };

    CurveCircle circle (0);

    for (const auto& c : cases)
    {
        circle.curveValue = c.value;
        EXPECT_EQ (circle.getDragTooltip(), c.expected) << c.value;
    }

    EXPECT_EQ (circle.getTooltip(), "Shape the curve by dragging the diagonal up or down. Double click resets.");
}

TEST (CurveCircle, PositiveValuesBendTowardsTheUpperSide)
{
    const juce::Colour stroke (0xffe8d090);
    // A pixel counts as stroke when it is within 40 of the stroke colour and nearly opaque.
    const auto strokePixel = [stroke] (juce::Colour c) { return closeTo (c, stroke, 40) && c.getAlpha() > 200; };

    struct Case
    {
        CurveCircle::Direction direction;
        float value;
        juce::Point<int> onCurve, offCurve;
    };

    // The middle of the diagonal moves by k * G / 4 along its normal: 4.4 px for 1,
    // 5.3 px for -1 on a 30 px circle.
    const Case cases[] = {
        { 0, 0.0f, { 15, 15 }, { 18, 12 } },
        { 0, 1.0f, { 18, 12 }, { 15, 15 } },
        { 0, -1.0f, { 11, 18 }, { 15, 15 } },
        { 1, 1.0f, { 11, 11 }, { 15, 15 } },
        { 1, -1.0f, { 18, 18 }, { 15, 15 } },
    };

    for (const auto& c : cases)
    {
        CurveCircle circle (c.direction);
        circle.setBounds (0, 0, 30, 30);
        circle.curveValue = c.value;
        const auto image = paintToImage (circle);

        // onCurve must be drawn. offCurve, where the straight or the oppositely bent line would
        // run, must not be.
        EXPECT_TRUE (strokePixel (image.getPixelAt (c.onCurve.x, c.onCurve.y))) << c.direction << " " << c.value;
        EXPECT_FALSE (strokePixel (image.getPixelAt (c.offCurve.x, c.offCurve.y))) << c.direction << " " << c.value;
    }
}
