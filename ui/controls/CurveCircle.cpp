/*
 * Lays a diagonal across the component's inscribed circle, maps a press or drag across its middle
 * half to a curve value in [-1, 1], and draws the diagonal bent by that value. Hit testing,
 * grabbing, dragging and painting each rebuild the geometry from the current size, so nothing is
 * kept across resizes. Presses pass through DoubleClickPresses, which calls grab for each press it
 * makes; mouseDrag and mouseUp act only when it lets them, and the double click resets to 0 inside
 * a ScopedReset.
 */
#include "ui/controls/CurveCircle.h"

#include <cmath>

namespace
{
const juce::Colour strokeColour { 0xffe8d090 };
constexpr float grabBandPixels = 8.0f;
constexpr float minimumLength = 0.001f;
constexpr float valueEpsilon = 0.000001f;

float dot (juce::Point<float> a, juce::Point<float> b) noexcept
{
    return a.x * b.x + a.y * b.y;
}
} // namespace

CurveCircle::CurveCircle (Direction directionIn) : direction (directionIn)
{
    setTooltip ("Shape the curve by dragging the diagonal up or down. Double click resets.");
}

//==============================================================================
CurveCircle::Geometry CurveCircle::getGeometry() const
{
    Geometry geometry;
    const auto w = (float) getWidth(), h = (float) getHeight();
    geometry.diameter = juce::jmin (w, h);
    geometry.radius = geometry.diameter / 2.0f;
    geometry.centre = { w / 2.0f, h / 2.0f };

    // f is the radius times sqrt(1/2), putting both ends on the circle at 45 degrees; a 100 x 60
    // component gives radius 30, f ≈ 21.2 and centre (50, 30).
    const auto f = geometry.radius * 0.70710677f;
    const auto cx = geometry.centre.x, cy = geometry.centre.y;

    if (direction == 0)
    {
        geometry.start = { cx - f, cy - f };
        geometry.end = { cx + f, cy + f };
    }
    else
    {
        geometry.start = { cx - f, cy + f };
        geometry.end = { cx + f, cy - f };
    }

    const auto span = geometry.end - geometry.start;
    geometry.length = std::sqrt (dot (span, span));
    geometry.unit = geometry.length > 0.0f ? span / geometry.length : juce::Point<float>();
    // The unit direction turned a quarter turn: for direction 0, unit ≈ (0.707, 0.707) gives
    // normal (0.707, -0.707), pointing up and right.
    geometry.normal = { geometry.unit.y, -geometry.unit.x };
    // The length equals the diameter (2f times sqrt 2), so across is diameter / sqrt 2: 60 / 1.414
    // ≈ 42.4 for the 100 x 60 example.
    geometry.across = geometry.length / 1.4142135f;
    return geometry;
}

bool CurveCircle::isInMiddleHalf (const Geometry& geometry, juce::Point<float> p) const
{
    if (geometry.length < minimumLength)
        return false;

    // The point's projection on the diagonal as a fraction of its length, 0 at start and 1 at end.
    const auto t = dot (p - geometry.start, geometry.unit) / geometry.length;
    return t >= 0.25f && t <= 0.75f;
}

bool CurveCircle::isOnBand (const Geometry& geometry, juce::Point<float> p) const
{
    // Perpendicular distance to the unbounded diagonal line, from the 2D cross product with the
    // unit direction; isInMiddleHalf limits it along the line.
    const auto distance = std::abs (geometry.unit.x * (p.y - geometry.start.y)
                                    - geometry.unit.y * (p.x - geometry.start.x));
    return distance <= grabBandPixels;
}

void CurveCircle::applyValueFrom (juce::Point<float> p)
{
    const auto geometry = getGeometry();
    auto value = 0.0f;

    if (geometry.length >= minimumLength)
    {
        const auto middle = (geometry.start + geometry.end) / 2.0f;
        // a is the distance from the diagonal's middle along the normal in units of across,
        // shifted so that the diagonal itself gives 0.5.
        const auto a = dot (p - middle, geometry.normal) / geometry.across + 0.5f;

        // The logarithms run off to infinity near a = 0 and a = 1, so both ends are pinned to -1
        // and 1.
        if (a < 0.0001f)
            value = -1.0f;
        else if (a > 0.9999f)
            value = 1.0f;
        else
            value = juce::jlimit (-1.0f, 1.0f, -std::log2 (std::log (a) / -0.6931472f));
    }

    // Changes below valueEpsilon neither repaint nor notify, so a pointer held still sends
    // nothing.
    if (std::abs (value - curveValue) < valueEpsilon)
        return;

    curveValue = value;
    repaint();

    if (onCurveChange)
        onCurveChange (value);
}

//==============================================================================
bool CurveCircle::hitTest (int x, int y)
{
    const auto geometry = getGeometry();
    const juce::Point<float> p { (float) x, (float) y };
    // Only the band over the diagonal's middle half takes the mouse; presses elsewhere go to
    // whatever lies beneath.
    return isInMiddleHalf (geometry, p) && isOnBand (geometry, p);
}

void CurveCircle::mouseDown (const juce::MouseEvent& e)
{
    // A press held back by presses calls grab later or never, so dragging must not carry over from
    // the previous press.
    dragging = false;
    presses.mouseDown (e);
}

void CurveCircle::grab (const juce::MouseEvent& e)
{
    const auto geometry = getGeometry();
    // A press off the band leaves dragging false, so its later drag changes nothing.
    dragging = isInMiddleHalf (geometry, e.position) && isOnBand (geometry, e.position);

    if (dragging)
        applyValueFrom (e.position);
}

void CurveCircle::mouseDrag (const juce::MouseEvent& e)
{
    if (presses.mouseDrag (e) && dragging)
        applyValueFrom (e.position);
}

void CurveCircle::mouseUp (const juce::MouseEvent& e)
{
    // A release of a press held back throughout has nothing to end.
    if (! presses.mouseUp (e))
        return;

    const auto wasDragging = dragging;
    dragging = false;

    if (wasDragging && onDragEnded)
        onDragEnded();
}

void CurveCircle::mouseDoubleClick (const juce::MouseEvent&)
{
    // The reset stays in scope while onCurveChange runs, so the owner sees resetJoinsPressStep
    // during its write.
    const DoubleClickPresses::ScopedReset resetting (presses);

    // Already linear: nothing to write and no notification.
    if (std::abs (curveValue) < valueEpsilon)
        return;

    curveValue = 0.0f;
    repaint();

    if (onCurveChange)
        onCurveChange (0.0f);
}

//==============================================================================
void CurveCircle::paint (juce::Graphics& g)
{
    const auto geometry = getGeometry();
    // One pixel under the diameter, with the 0.5 offset below, keeps the 1 px ring inside the
    // bounds.
    const auto ringSize = juce::jmax (0.0f, geometry.diameter - 1.0f);

    g.setColour (strokeColour.withMultipliedBrightness (0.65f));
    g.drawEllipse (geometry.centre.x - geometry.radius + 0.5f, geometry.centre.y - geometry.radius + 0.5f,
                   ringSize, ringSize, 1.0f);

    // The same mapping as applyValueFrom, a = 0.5^(2^-v), scaled as (a - 0.5) * 4: v = -1 gives
    // -1, v = 0 gives 0.
    const auto bend = (std::pow (0.5f, std::pow (2.0f, -curveValue)) - 0.5f) * 4.0f;
    const auto span = geometry.end - geometry.start;

    juce::Path path;

    for (int i = 0; i <= 48; ++i)
    {
        const auto t = (float) i / 48.0f;
        // A parabola peaking at t = 0.5 with bend * across / 4 = (a - 0.5) * across, so the
        // curve's middle lies where the pointer set it.
        const auto offset = bend * t * (1.0f - t) * geometry.across;
        const auto point = geometry.start + span * t + geometry.normal * offset;

        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    g.setColour (strokeColour);
    g.strokePath (path, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
bool CurveCircle::isDraggingForTooltip() const
{
    return dragging;
}

juce::String CurveCircle::getDragTooltip() const
{
    // Values under half a percent read as linear instead of as 0%.
    if (std::abs (curveValue) < 0.005f)
        return "linear";

    const auto percent = std::lround (curveValue * 100.0f);
    // Negative percents carry their own minus sign; only positive ones get a plus.
    return (percent >= 1 ? "+" : "") + juce::String (percent) + "%";
}
