// The output filter row under the mouse: hit zones, drags with and without Shift,
// double-click resets, the copy menu's choices, the tooltips, and the presses that pass
// through the invisible channel buttons.

#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "ui/controls/OutFilterRow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace pulsotrope::testing;
using Zone = OutFilterHitZones;

// Every pixel position in these tests comes from an OutFilterGeometry built at this same size.
// That keeps the tests' handle positions in step with the row's own layout.
constexpr int rowWidth = 558, rowHeight = 111;
// Plain left-button presses. The drag cases use these for coarse movement.
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
// Adds Shift to the left button. The drag cases treat this as fine movement and expect a tenth of
// the mouse's travel.
const juce::ModifierKeys shiftDrag (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// A row built on a processor fixture, plus helpers that press, drag and locate handles in row
// pixels. The members are declared in this order on purpose: the look-and-feel and the fixture are
// built before the row and destroyed after it. The row therefore never outlives the tree it reads.
struct MouseFixture
{
    // The given raw values are set before the row is built, so the row starts from them. That
    // includes whether A and B agree, which decides whether it starts linked.
    explicit MouseFixture (std::initializer_list<std::pair<const char*, float>> values = {})
    {
        for (const auto& [id, value] : values)
            fixture.setRaw (id, value);

        row = makeOutFilterRow ("Out EQ", fixture.tree);
        row->setSize (rowWidth, rowHeight);
        // A snapshot of channel A as first read, for the cases that expect a press to change
        // nothing.
        initial = row->readSettings (0);
    }

    float raw (const char* id) const { return fixture.raw (id); }

    /** A press at `from`, a drag to `to`, a release. */
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = leftButton)
    {
        // The row sees exactly one drag event, at the end point, so each drag is a single jump
        // with no steps in between. The same modifiers go to the press, the drag and the release.
        row->mouseDown (mouseEventAt (*row, from.toFloat(), mods));
        row->mouseDrag (mouseEventAt (*row, to.toFloat(), mods));
        row->mouseUp (mouseEventAt (*row, to.toFloat(), mods));
    }

    void doubleClick (juce::Point<int> at)
    {
        // The trailing 2 is the click count, which makes this event a double-click.
        row->mouseDoubleClick (mouseEventAt (*row, at.toFloat(), leftButton, 2));
    }

    juce::Point<int> bell() const
    {
        // Reads the active channel, so the handle is found on whichever channel is shown, not
        // always on A.
        const auto s = row->readSettings (row->getActiveChannel());
        return g.bellPixel (s.bellFrequency, s.bellGain);
    }

    juce::Point<int> cutoff (bool highPass) const
    {
        const auto s = row->readSettings (row->getActiveChannel());
        // The cutoff handle's height depends on its Q as well as its frequency, so both are
        // passed.
        return highPass ? Zone::cutoffPixel (g, s.highPass, s.highPassQ) : Zone::cutoffPixel (g, s.lowPass, s.lowPassQ);
    }

    // Truncated, not rounded, to a whole pixel column.
    int pivotX (float frequency) const { return (int) g.freqToX (frequency); }

    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    std::unique_ptr<OutFilterRow> row;
    const OutFilterGeometry g { rowWidth, rowHeight };
    OutFilterSettings initial;
};

/** The frequency a handle reaches when dragged sideways by dx pixels. */
float movedBy (const OutFilterGeometry& g, float startFrequency, float dx)
{
    // Goes from frequency to pixel, moves by dx, rounds to a whole pixel and maps back. The
    // expectation thus carries the same pixel snapping as the row. For example, 632.456 Hz sits
    // near x 318, and a 40 pixel drag gives xToFreq (358).
    return g.xToFreq ((int) std::lround (g.freqToX (startFrequency) + dx));
}

/** The gain a handle reaches when dragged down by dy pixels (bell and bass tilt). */
float gainAfter (const OutFilterGeometry& g, float startGain, float dy)
{
    const auto c = (float) g.centre;
    // 15 dB spans g.half pixels from the integer centre. At this size the centre is 62 and half is
    // 48.5. From 0 dB with dy -20, the new y is 42, so the gain is 20 / 48.5 x 15, about 6.19 dB.
    // With Shift, dy is -2, which gives about 0.62 dB. These figures explain the bounds the bell
    // cases check.
    return (c - (float) std::lround (c - startGain / 15.0f * g.half + dy)) / g.half * 15.0f;
}

// Builds a juce::String from UTF-8 bytes, so the escaped characters compare equal to the row's
// tooltip text.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

//==============================================================================
TEST (OutFilterMouse, HitZones)
{
    const OutFilterGeometry g (rowWidth, rowHeight);
    const auto bell = g.bellPixel (1000.0f, 6.0f);
    const auto hp = Zone::cutoffPixel (g, 100.0f, 2.0f), lp = Zone::cutoffPixel (g, 8000.0f, 0.707f);
    // The bracket's arm length at Q 1, capped by the longest arm allowed at the bell's column.
    const auto arm = (int) OutFilterGeometry::qToArmPx (1.0f, (float) g.maxArmAtPixel (bell.x));

    const auto pass = [&] (juce::Point<int> p, float lpFrequency = 8000.0f, float lpQ = 0.707f)
    {
        // Calls the static hit test directly, with no row. The fixed values match the ones used
        // above for hp, lp, bell and arm. Only the low-pass can be varied, to make it share the
        // high-pass's spot.
        return Zone::hitZone (p, g, 100.0f, lpFrequency, 1000.0f, 6.0f, 1.0f, 2.0f, lpQ);
    };

    EXPECT_EQ (pass (hp), Zone::highPassHandle);
    // Offset (9, 12) is exactly 15 pixels away (81 + 144 = 225), which still hits. Offset (9, 13)
    // gives 250, which misses.
    EXPECT_EQ (pass (hp + juce::Point<int> (9, 12)), Zone::highPassHandle) << "15 pixels away";
    EXPECT_EQ (pass (hp + juce::Point<int> (9, 13)), Zone::nothing);
    EXPECT_EQ (pass (lp + juce::Point<int> (-3, 4)), Zone::lowPassHandle);
    // With the low-pass moved onto the high-pass's frequency and Q, both handles share one pixel,
    // and the high-pass is the one reported.
    EXPECT_EQ (pass (hp, 100.0f, 2.0f), Zone::highPassHandle) << "on one spot the high-pass wins";
    EXPECT_EQ (pass (bell + juce::Point<int> (5, 4)), Zone::bellHandle);
    // Offset (5, 4) gives a squared distance of 41, which is on the handle. Offset (5, 5) gives
    // exactly 50, which is no longer the handle and falls to the bracket.
    EXPECT_EQ (pass (bell + juce::Point<int> (5, 5)), Zone::bellQBracket) << "the bell within 50 squared";
    // The bracket reaches arm pixels to either side and 12 pixels up or down. It misses one pixel
    // beyond the arm, or 13 pixels off vertically.
    EXPECT_EQ (pass (bell + juce::Point<int> (arm, 12)), Zone::bellQBracket);
    EXPECT_EQ (pass (bell + juce::Point<int> (-arm, -12)), Zone::bellQBracket);
    EXPECT_EQ (pass (bell + juce::Point<int> (arm + 1, 0)), Zone::nothing);
    EXPECT_EQ (pass (bell + juce::Point<int> (0, 13)), Zone::nothing);
    // y 5 lies above the plot's inner top.
    EXPECT_EQ (pass ({ hp.x, 5 }), Zone::nothing) << "above the plot";
    EXPECT_EQ (pass ({ g.x0 - 1, g.centre }), Zone::nothing);

    const auto tilt = [&] (juce::Point<int> p)
    {
        // Tilt mode's hit test, with the bass pivot at 100 Hz, the same bell, and the treble pivot
        // at 5 kHz.
        return Zone::hitZoneModeX (p, g, 100.0f, 1000.0f, 6.0f, 1.0f, 5000.0f);
    };

    const auto bassX = (int) g.freqToX (100.0f), trebleX = (int) g.freqToX (5000.0f);
    EXPECT_EQ (tilt ({ bassX, 2 }), Zone::bassPivot) << "the markers stand on the top edge";
    // The pivot marker's zone still reaches 15 pixels to the side at y 32, but not 17.
    EXPECT_EQ (tilt ({ bassX + 15, 32 }), Zone::bassPivot);
    EXPECT_EQ (tilt ({ bassX + 17, 32 }), Zone::nothing);
    EXPECT_EQ (tilt ({ trebleX - 10, 20 }), Zone::treblePivot);
    EXPECT_EQ (tilt (bell), Zone::bellHandle);
    EXPECT_EQ (tilt (bell + juce::Point<int> (arm, 0)), Zone::bellQBracket);
    // The edge sliders are strips 18 pixels wide, inclusive, just inside each side of the plot.
    EXPECT_EQ (tilt ({ g.x0 + 18, 90 }), Zone::leftEdgeSlider);
    EXPECT_EQ (tilt ({ g.x0 + 19, 90 }), Zone::nothing);
    EXPECT_EQ (tilt ({ g.x0 + g.w - 18, 90 }), Zone::rightEdgeSlider);
    EXPECT_EQ (tilt ({ g.x0 + g.w, 90 }), Zone::nothing) << "outside the plot";
}

TEST (OutFilterMouse, DragsMoveTheShownChannelsSettings)
{
    // Each case finds its press point from the fixture's current handles and moves by a fixed
    // amount, optionally with Shift. It then checks the result against the effective movement it
    // is given.
    struct Case
    {
        const char* what;
        std::function<juce::Point<int> (MouseFixture&)> press;
        juce::Point<int> movement;
        bool fine;
        std::function<void (MouseFixture&, float dx, float dy)> check;
    };

    const auto movedFreq = [] (MouseFixture& f, const char* id, float start, float dx, float tolerance = 1.0f)
    {
        EXPECT_NEAR (f.raw (id), movedBy (f.g, start, dx), tolerance) << id;
    };

    const Case cases[] = {
        { "bell right and up", [] (MouseFixture& f) { return f.bell(); }, { 40, -20 }, false,
          [&] (MouseFixture& f, float dx, float dy)
          {
              // The bell starts from its default of 632.456 Hz and 0 dB.
              movedFreq (f, "outFiltMidFreqA", 632.456f, dx);
              EXPECT_NEAR (f.raw ("outFiltMidGainA"), gainAfter (f.g, 0.0f, dy), 0.006f);
              EXPECT_GT (f.raw ("outFiltMidGainA"), 5.0f);
          } },
        { "bell with Shift: ten times less", [] (MouseFixture& f) { return f.bell(); }, { 40, -20 }, true,
          [&] (MouseFixture& f, float dx, float dy)
          {
              movedFreq (f, "outFiltMidFreqA", 632.456f, dx);
              EXPECT_NEAR (f.raw ("outFiltMidGainA"), gainAfter (f.g, 0.0f, dy), 0.006f);
              // With Shift the row applies -2 pixels, about 0.62 dB.
              EXPECT_LT (f.raw ("outFiltMidGainA"), 0.7f);
              EXPECT_GT (f.raw ("outFiltMidGainA"), 0.5f);
          } },
        { "bell gain stops hard at +12 dB", [] (MouseFixture& f) { return f.bell(); }, { 0, -200 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_FLOAT_EQ (f.raw ("outFiltMidGainA"), 12.0f); } },
        { "high-pass up 70 pixels doubles its Q", [] (MouseFixture& f) { return f.cutoff (true); }, { 0, -70 }, false,
          [] (MouseFixture& f, float, float)
          {
              // 70 pixels up from Q 0.707 doubles the Q. The frequency stays at its 20 Hz starting
              // point, since dx is 0.
              EXPECT_NEAR (f.raw ("outFiltHpQA"), 2.0f * 0.707f, 0.002f);
              EXPECT_FLOAT_EQ (f.raw ("outFiltHpA"), 20.0f);
          } },
        { "high-pass far right stops at the low-pass", [] (MouseFixture& f) { return f.cutoff (true); }, { 900, 0 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_FLOAT_EQ (f.raw ("outFiltHpA"), 3000.0f); } },
        { "low-pass far left stops at the high-pass", [] (MouseFixture& f) { return f.cutoff (false); }, { -900, 0 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_FLOAT_EQ (f.raw ("outFiltLpA"), 20.0f); } },
        { "low-pass down: lower Q, at least 0.3", [] (MouseFixture& f) { return f.cutoff (false); }, { -30, 400 }, false,
          [&] (MouseFixture& f, float dx, float)
          {
              // 400 pixels down drives the Q to its floor of 0.3. The sideways move is checked
              // only loosely, within 20 Hz.
              EXPECT_FLOAT_EQ (f.raw ("outFiltLpQA"), 0.3f);
              movedFreq (f, "outFiltLpA", 3000.0f, dx, 20.0f);
          } },
        { "Q bracket pulled out widens the bell to Q 0.3",
          [] (MouseFixture& f) { return f.bell() + juce::Point<int> (12, 0); }, { 300, 0 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_NEAR (f.raw ("outFiltMidQA"), 0.3f, 0.001f); } },
        { "Q bracket pushed in narrows it to Q 17.31",
          [] (MouseFixture& f) { return f.bell() - juce::Point<int> (12, 0); }, { 300, 0 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_NEAR (f.raw ("outFiltMidQA"), 17.31f, 0.001f); } },
        { "a drag that leaves the plot saturates at 20 kHz", [] (MouseFixture& f) { return f.bell(); }, { 2000, 300 }, false,
          [] (MouseFixture& f, float, float)
          {
              EXPECT_FLOAT_EQ (f.raw ("outFiltMidFreqA"), 20000.0f);
              EXPECT_FLOAT_EQ (f.raw ("outFiltMidGainA"), -12.0f);
          } },
        { "a press outside the plot columns drags nothing", [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 - 2, 60); },
          { 100, -30 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_EQ (f.row->readSettings (0), f.initial); } },
        { "a press on no handle drags nothing", [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 + 200, 100); },
          { 100, -30 }, false,
          [] (MouseFixture& f, float, float) { EXPECT_EQ (f.row->readSettings (0), f.initial); } },
    };

    for (const auto& c : cases)
    {
        // Both channels get the same low-pass, so the row starts linked and the high-pass limit is
        // known.
        MouseFixture f ({ { "outFiltLpA", 3000.0f }, { "outFiltLpB", 3000.0f } });
        // Counted before the drag to show that the drag adds no undo step.
        const auto undoSteps = f.fixture.processor.undoStack.size();
        const auto from = c.press (f);
        f.drag (from, from + c.movement, c.fine ? shiftDrag : leftButton);

        // The same tenth that Shift applies in the row, so each check sees the movement the row
        // actually used.
        const auto scale = c.fine ? 0.1f : 1.0f;
        SCOPED_TRACE (c.what);
        c.check (f, (float) c.movement.x * scale, (float) c.movement.y * scale);
        EXPECT_EQ (f.fixture.processor.undoStack.size(), undoSteps) << "drags record no undo step";
        EXPECT_TRUE (f.row->linked);
        // After the drag the channels still agree and the row stays linked.
        EXPECT_EQ (f.row->readSettings (1), f.row->readSettings (0)) << "channel B follows while linked";
    }
}

TEST (OutFilterMouse, TiltDragsSaturateTowardsTwelveDecibelsWithoutDrifting)
{
    // Tilt mode is set on both channels so the row starts linked.
    MouseFixture f ({ { "outFiltEqModeXA", 1.0f }, { "outFiltEqModeXB", 1.0f } });
    // 5 pixels inside each side, within the 18 pixel edge strips, at centre height.
    const juce::Point<int> leftEdge (f.g.x0 + 5, f.g.centre);
    const juce::Point<int> rightEdge (f.g.x0 + f.g.w - 5, f.g.centre);

    // Up to 9 dB the handle follows the mouse; beyond, the gain approaches 12 dB.
    f.drag (leftEdge, leftEdge + juce::Point<int> (0, -20));
    // 20 pixels up is about 6.19 dB, still in the range where the gain follows the mouse directly.
    EXPECT_NEAR (f.raw ("outFiltBassTiltGainA"), gainAfter (f.g, 0.0f, -20.0f), 0.006f);

    // Reset first, because each new grab starts from the current gain.
    f.fixture.setRaw ("outFiltBassTiltGainA", 0.0f);
    f.drag (leftEdge, leftEdge + juce::Point<int> (0, -40));
    const auto amount = gainAfter (f.g, 0.0f, -40.0f);
    ASSERT_GT (amount, 9.0f);
    // 40 pixels up maps to about 12.37 dB. The part above 9 is compressed to 9 + 3 x (1 -
    // e^(-3.37/3)), about 11.03 dB.
    EXPECT_NEAR (f.raw ("outFiltBassTiltGainA"), 9.0f + 3.0f * (1.0f - std::exp (-(amount - 9.0f) / 3.0f)), 0.006f);

    // This drag starts from the compressed gain left by the previous one, and still stays just
    // under 12 dB.
    f.drag (leftEdge, leftEdge + juce::Point<int> (0, -400));
    EXPECT_LE (f.raw ("outFiltBassTiltGainA"), 12.0f);
    EXPECT_GT (f.raw ("outFiltBassTiltGainA"), 11.9f);

    // A new grab starts where the last drag left off: grabbing and letting go a few times,
    // moving a pixel away and back, leaves the gain where it was (within the half pixel
    // a first move snaps it to).
    for (const auto start : { 10.5f, -11.0f, 6.0f })
    {
        f.fixture.setRaw ("outFiltBassTiltGainA", start);

        for (int grab = 0; grab < 5; ++grab)
        {
            // The three drags move by nothing, then one pixel down, then one pixel up.
            f.drag (leftEdge, leftEdge);
            f.drag (leftEdge, leftEdge + juce::Point<int> (0, 1));
            f.drag (leftEdge, leftEdge + juce::Point<int> (0, -1));
        }

        // The tolerance is half a pixel in dB: 0.5 / 48.5 x 15, about 0.155 dB.
        EXPECT_NEAR (f.raw ("outFiltBassTiltGainA"), start, 0.5f / f.g.half * 15.0f) << start;
    }

    // The right-hand handle shows the treble tilt negated: dragging it up lowers the gain.
    f.fixture.setRaw ("outFiltBassTiltGainA", 0.0f);
    f.drag (rightEdge, rightEdge + juce::Point<int> (0, -20));
    // 20 pixels up on the right edge stores about -6.19 dB of treble tilt.
    EXPECT_NEAR (f.raw ("outFiltTrebTiltGainA"), -gainAfter (f.g, 0.0f, -20.0f), 0.006f);
    // This drag starts from -6.19 dB and goes down 400 pixels, approaching +12 dB from below.
    f.drag (rightEdge, rightEdge + juce::Point<int> (0, 400));
    EXPECT_LE (f.raw ("outFiltTrebTiltGainA"), 12.0f);
    EXPECT_GT (f.raw ("outFiltTrebTiltGainA"), 11.9f);

    // The pivots move sideways and stop at each other's start.
    const juce::Point<int> bassPivot (f.pivotX (316.0f), 14), treblePivot (f.pivotX (1264.0f), 14);
    // Only the sideways part moves a pivot; the 50 pixels down are not applied to it. The other
    // pivot stays put.
    f.drag (bassPivot, bassPivot + juce::Point<int> (-30, 50));
    EXPECT_NEAR (f.raw ("outFiltBassTiltFreqA"), movedBy (f.g, 316.0f, -30.0f), 1.0f);
    EXPECT_FLOAT_EQ (f.raw ("outFiltTrebTiltFreqA"), 1264.0f);

    // Dragged 300 pixels left, the treble pivot stops at the bass pivot's frequency.
    f.drag (treblePivot, treblePivot + juce::Point<int> (-300, 0));
    EXPECT_FLOAT_EQ (f.raw ("outFiltTrebTiltFreqA"), f.raw ("outFiltBassTiltFreqA"));
}

TEST (OutFilterMouse, DoubleClicksResetWhatLiesUnderTheMouse)
{
    // Where to double-click in which mode, the parameters expected back at their defaults, and the
    // parameters expected untouched.
    struct Case
    {
        const char* what;
        bool tilt;
        std::function<juce::Point<int> (MouseFixture&)> at;
        std::vector<const char*> reset, kept;
    };

    const Case cases[] = {
        { "the high-pass handle", false, [] (MouseFixture& f) { return f.cutoff (true); },
          { "outFiltHpA", "outFiltHpQA" }, { "outFiltLpA", "outFiltMidGainA" } },
        { "the low-pass handle", false, [] (MouseFixture& f) { return f.cutoff (false); },
          { "outFiltLpA", "outFiltLpQA" }, { "outFiltHpA", "outFiltMidGainA" } },
        { "empty plot in pass mode: the bell", false, [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 + 200, 100); },
          { "outFiltMidFreqA", "outFiltMidGainA", "outFiltMidQA" }, { "outFiltHpA", "outFiltLpA" } },
        { "empty plot in tilt mode: the bell", true, [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 + 200, 100); },
          { "outFiltMidFreqA", "outFiltMidGainA", "outFiltMidQA" }, { "outFiltBassTiltGainA", "outFiltTrebTiltFreqA" } },
        { "the left edge", true, [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 + 4, 60); },
          { "outFiltBassTiltGainA" }, { "outFiltTrebTiltGainA", "outFiltMidGainA" } },
        { "the right edge", true, [] (MouseFixture& f) { return juce::Point<int> (f.g.x0 + f.g.w - 4, 60); },
          { "outFiltTrebTiltGainA" }, { "outFiltBassTiltGainA", "outFiltMidGainA" } },
        { "a pivot: both pivots", true, [] (MouseFixture& f) { return juce::Point<int> (f.pivotX (200.0f), 10); },
          { "outFiltBassTiltFreqA", "outFiltTrebTiltFreqA" }, { "outFiltBassTiltGainA", "outFiltMidGainA" } },
    };

    for (const auto& c : cases)
    {
        // Only channel A is set, so A and B differ and the row starts unlinked. The reset then
        // touches A alone.
        MouseFixture f ({ { "outFiltHpA", 150.0f }, { "outFiltHpQA", 3.0f }, { "outFiltLpA", 5000.0f }, { "outFiltLpQA", 2.0f },
                          { "outFiltMidFreqA", 2000.0f }, { "outFiltMidGainA", -4.0f }, { "outFiltMidQA", 3.0f },
                          { "outFiltBassTiltFreqA", 200.0f }, { "outFiltBassTiltGainA", 5.0f },
                          { "outFiltTrebTiltFreqA", 6000.0f }, { "outFiltTrebTiltGainA", -5.0f },
                          { "outFiltEqModeXA", c.tilt ? 1.0f : 0.0f } });
        ASSERT_FALSE (f.row->linked);
        // A snapshot of every parameter, for the values expected to survive.
        const auto before = allValues (f.fixture.processor);

        f.doubleClick (c.at (f));

        for (const auto* id : c.reset)
            EXPECT_FLOAT_EQ (parameter (f.fixture.processor, id).getValue(), parameter (f.fixture.processor, id).getDefaultValue())
                << c.what << ": " << id;

        for (const auto* id : c.kept)
            EXPECT_FLOAT_EQ (f.raw (id), before.at (id)) << c.what << ": " << id;

        // A reset never changes the EQ mode.
        EXPECT_FLOAT_EQ (f.raw ("outFiltEqModeXA"), c.tilt ? 1.0f : 0.0f);
    }
}

TEST (OutFilterMouse, TheCopyMenusChoices)
{
    // A and B differ in several ways, including B's low-pass, so the row starts unlinked.
    MouseFixture f ({ { "outFiltMidGainA", 6.0f }, { "outFiltRouteA", 1.0f }, { "outFiltDeltaA", 2.0f },
                      { "outFiltEqModeXA", 1.0f }, { "outFiltLpB", 4000.0f } });
    const auto undoSteps = f.fixture.processor.undoStack.size();
    const auto before = allValues (f.fixture.processor);

    // Choice 0 is a dismissed menu and leaves every parameter as it was.
    f.row->handleCopyMenuResult (0);
    EXPECT_EQ (allValues (f.fixture.processor), before) << "dismissed";

    // Choice 1 copies A onto B, including the route and delta values, so B's low-pass returns to
    // A's 20 kHz.
    f.row->handleCopyMenuResult (1);
    EXPECT_TRUE (f.row->channelsAgree());
    EXPECT_FLOAT_EQ (f.raw ("outFiltLpB"), 20000.0f);
    EXPECT_FLOAT_EQ (f.raw ("outFiltDeltaB"), 2.0f);

    f.fixture.setRaw ("outFiltHpB", 500.0f);
    f.fixture.setRaw ("outFiltRouteB", 0.0f);
    // Choice 2 copies B onto A: the high-pass and route set on B reach A.
    f.row->handleCopyMenuResult (2);
    EXPECT_TRUE (f.row->channelsAgree());
    EXPECT_FLOAT_EQ (f.raw ("outFiltHpA"), 500.0f);
    EXPECT_FLOAT_EQ (f.raw ("outFiltRouteA"), 0.0f);
    // Neither copy adds an undo step.
    EXPECT_EQ (f.fixture.processor.undoStack.size(), undoSteps);

    // A choice that arrives after the row has gone does nothing.
    f.fixture.setRaw ("outFiltHpB", 900.0f);
    // The callback is taken while the row exists; it is called only after the row is destroyed.
    const auto callback = OutFilterRow::copyMenuCallback (f.row.get());
    f.row.reset();
    callback (2);
    // B's 900 Hz did not reach A.
    EXPECT_FLOAT_EQ (f.raw ("outFiltHpA"), 500.0f);
}

TEST (OutFilterMouse, Tooltips)
{
    // Three non-ASCII characters the tooltips contain, built from their UTF-8 bytes.
    const auto upDown = utf8 ("\xe2\x86\x95"), leftRight = utf8 ("\xe2\x86\x94"), dash = utf8 ("\xe2\x80\x94");

    {
        MouseFixture f ({ { "outFiltHpA", 120.0f }, { "outFiltHpQA", 1.5f }, { "outFiltLpA", 12500.0f },
                          { "outFiltMidFreqA", 999.0f }, { "outFiltMidGainA", -3.26f }, { "outFiltMidQA", 2.0f } });
        const auto tip = [&] (juce::Point<int> p) { return f.row->getTooltipAt (p); };

        // Exactly 15 pixels from the handle, the high-pass tooltip still shows. Frequencies under
        // 1 kHz are whole hertz, and Q has two decimals.
        EXPECT_EQ (tip (f.cutoff (true) + juce::Point<int> (9, 12)),
                   "HP: 120 Hz    Q: 1.50    (drag " + leftRight + " freq, " + upDown + " Q)");
        // 12.5 kHz is shown in kilohertz with two decimals, and the default Q of 0.707 rounds to
        // 0.71.
        EXPECT_EQ (tip (f.cutoff (false)), "LP: 12.50 kHz    Q: 0.71    (drag " + leftRight + " freq, " + upDown + " Q)");
        // The bell's gain of -3.26 dB is shown with one decimal.
        EXPECT_EQ (tip (f.bell() + juce::Point<int> (9, -12)), "Freq: 999 Hz    Gain: -3.3 dB    Q: 2.00");

        // Q 2's arm length at the bell's column, to aim at the bracket's ends.
        const auto arm = (int) OutFilterGeometry::qToArmPx (2.0f, (float) f.g.maxArmAtPixel (f.bell().x));
        EXPECT_EQ (tip (f.bell() + juce::Point<int> (-arm, 12)), "Bell Q: 2.00 " + dash + " drag to adjust resonance");
        EXPECT_EQ (tip (f.bell() + juce::Point<int> (arm + 1, 0)), "");
        EXPECT_EQ (tip ({ f.g.x0 + 200, 100 }), "");
        EXPECT_EQ (tip ({ f.g.x0 - 1, 60 }), "") << "outside the plot columns";
    }

    {
        MouseFixture f ({ { "outFiltEqModeXA", 1.0f }, { "outFiltBassTiltGainA", 4.5f }, { "outFiltTrebTiltGainA", -2.0f },
                          { "outFiltTrebTiltFreqA", 2400.0f } });
        const auto tip = [&] (juce::Point<int> p) { return f.row->getTooltipAt (p); };

        // x0 + 18 is the innermost column of the left edge strip.
        EXPECT_EQ (tip ({ f.g.x0 + 18, 60 }), "Bass tilt: +4.5 dB    (drag " + upDown + " amount)");
        EXPECT_EQ (tip ({ f.g.x0 + f.g.w - 18, 60 }), "Treble tilt: -2.0 dB    (drag " + upDown + " amount)")
            << "the stored gain, not the negated one the handle shows";
        // 10 pixels beside the bass pivot, at y 30, is still inside its marker.
        EXPECT_EQ (tip ({ f.pivotX (316.0f) + 10, 30 }),
                   "Bass pivot: 316 Hz    Gain: +4.5 dB    (drag " + leftRight + " pivot)");
        EXPECT_EQ (tip ({ f.pivotX (2400.0f), 2 }),
                   "Treble pivot: 2.40 kHz    Gain: -2.0 dB    (drag " + leftRight + " pivot)");
        // The bell's defaults: 632 Hz, 0 dB, Q 0.70.
        EXPECT_EQ (tip (f.bell()), "Freq: 632 Hz    Gain: +0.0 dB    Q: 0.70");
    }
}

TEST (OutFilterMouse, EveryHandlePassesThroughTheChannelButtons)
{
    // Unlinked, the invisible channel buttons cover the left of the plot.
    MouseFixture f ({ { "outFiltHpA", 30.0f }, { "outFiltHpQA", 3.0f }, { "outFiltMidFreqA", 45.0f },
                      { "outFiltMidGainA", -8.0f }, { "outFiltLpB", 5000.0f } });
    auto& buttonA = f.row->chanButtonA;
    auto& buttonB = f.row->chanButtonB;
    ASSERT_TRUE (buttonA.isVisible());

    // Converts a row point to the button's own coordinates, which is what hitTest takes.
    const auto inButton = [] (juce::Button& button, juce::Point<int> p) { return p - button.getPosition(); };
    const auto hp = f.cutoff (true), bell = f.bell();
    ASSERT_TRUE (buttonA.getBounds().contains (hp));
    ASSERT_TRUE (buttonB.getBounds().contains (bell));

    // The button refuses the press over a handle, so the press reaches the row underneath.
    EXPECT_FALSE (buttonA.hitTest (inButton (buttonA, hp).x, inButton (buttonA, hp).y)) << "the high-pass handle";
    EXPECT_FALSE (buttonB.hitTest (inButton (buttonB, bell + juce::Point<int> (10, 10)).x,
                                   inButton (buttonB, bell + juce::Point<int> (10, 10)).y)) << "near the bell";
    // A point 3 pixels inside the bottom-right corner of button B, over no handle, where the
    // button keeps the press.
    const auto empty = juce::Point<int> (buttonB.getRight() - 3, buttonB.getBottom() - 3);
    ASSERT_EQ (Zone::zoneFor (empty, f.g, f.row->readSettings (0)), Zone::nothing);
    EXPECT_TRUE (buttonB.hitTest (inButton (buttonB, empty).x, inButton (buttonB, empty).y)) << "the label itself";

    // A press there reaches the row and drags the handle.
    f.drag (hp, hp + juce::Point<int> (20, 0));
    // Dragging 20 pixels right from the high-pass handle raises its frequency above 30 Hz.
    EXPECT_GT (f.raw ("outFiltHpA"), 30.0f);

    // In tilt mode the bass pivot and the edge slider pass through too.
    f.fixture.setRaw ("outFiltEqModeXA", 1.0f);
    // The bass pivot at 40 Hz puts its marker under button A.
    f.fixture.setRaw ("outFiltBassTiltFreqA", 40.0f);
    // x0 + 14 lies within the 18 pixel left edge strip.
    const juce::Point<int> pivot (f.pivotX (40.0f), 20), edge (f.g.x0 + 14, 50);
    ASSERT_TRUE (buttonA.getBounds().contains (pivot));
    EXPECT_FALSE (buttonA.hitTest (inButton (buttonA, pivot).x, inButton (buttonA, pivot).y));
    EXPECT_FALSE (buttonA.hitTest (inButton (buttonA, edge).x, inButton (buttonA, edge).y));
}
