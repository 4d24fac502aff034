/*
 * Draws the filter row's handles from two shared colours, a light handle fill and a dark ring.
 * Each painter takes positions already worked out by its caller and only draws: cutoff lines with
 * a dot, Q brackets, edge tilt sliders, tilt dots and bell handles. The active flag thickens and
 * brightens the handle it is passed to.
 */
#include "ui/controls/OutFilterHandles.h"

#include <cmath>

const juce::Colour OutFilterHandles::handleColour { 0xfff0e0c0 };
const juce::Colour OutFilterHandles::ringColour { 0xff1c2c34 };

namespace
{
// Both helpers turn a centre and radius into the bounding square that JUCE's ellipse calls take.
void fillDisc (juce::Graphics& g, float x, float y, float radius)
{
    g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
}

void strokeRing (juce::Graphics& g, float x, float y, float radius, float thickness)
{
    g.drawEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius, thickness);
}
} // namespace

void OutFilterHandles::paintCutoffHandle (juce::Graphics& g, float x, float top, float bottom, bool active, float y)
{
    const auto lineWidth = active ? 2.0f : 1.0f;
    // Active: a 2-pixel line and a radius-5 dot; otherwise 1 pixel and 3.75 at 60% alpha.
    const auto radius = active ? 5.0f : 3.75f;

    g.setColour (handleColour.withAlpha (active ? 1.0f : 0.6f));
    g.fillRect (x - lineWidth * 0.5f, top, lineWidth, bottom - top);
    fillDisc (g, x, y, radius);

    g.setColour (ringColour);
    // The ring is stroked 1.5 pixels inside the dot's edge, so its 1.5-pixel stroke stays within
    // the fill.
    strokeRing (g, x, y, radius - 1.5f, 1.5f);
}

void OutFilterHandles::paintQBracket (juce::Graphics& g, float xb, float yb, float arm, int direction, bool active)
{
    const auto thickness = active ? 3.0f : 2.0f;
    // The sign of direction picks the side: positive draws the arm to the right of xb, negative to
    // the left.
    const auto end = xb + (float) direction * arm;

    g.setColour (handleColour.withAlpha (active ? 0.75f : 0.35f));
    // jmin and abs keep the width positive for a leftward arm; the 12-pixel bar below marks the
    // arm's tip.
    g.fillRect (juce::jmin (xb, end), yb - thickness * 0.5f, std::abs (end - xb), thickness);
    g.fillRect (end - thickness * 0.5f, yb - 6.0f, thickness, 12.0f);
}

void OutFilterHandles::paintEdgeTiltSlider (juce::Graphics& g, bool left, juce::Rectangle<int> plot, int centre,
                                            float gainY, juce::Colour colour)
{
    // The slider sits 5 pixels inside the left or right plot edge, with a faint track over the
    // full plot height.
    const auto xe = left ? (float) plot.getX() + 5.0f : (float) plot.getRight() - 5.0f;
    const auto c = (float) centre;

    g.setColour (colour.withAlpha (0.2f));
    g.fillRect (xe - 1.0f, (float) plot.getY(), 2.0f, (float) plot.getHeight());

    // The brighter bar from the centre line to the gain height is skipped when the two are within
    // half a pixel.
    if (std::abs (gainY - c) > 0.5f)
    {
        g.setColour (colour.withAlpha (0.55f));
        g.fillRect (xe - 1.0f, juce::jmin (gainY, c), 2.0f, std::abs (gainY - c));
    }

    g.setColour (colour);
    fillDisc (g, xe, gainY, 4.0f);

    g.setColour (colour.withAlpha (0.4f));
    // A short tick across the track marks the centre line.
    g.fillRect (xe - 5.0f, c - 0.75f, 10.0f, 1.5f);
}

void OutFilterHandles::paintTiltDot (juce::Graphics& g, float x, float y)
{
    g.setColour (handleColour.withAlpha (0.6f));
    fillDisc (g, x, y, 3.75f);

    g.setColour (ringColour.withAlpha (0.6f));
    // A dark bar across the dot, at the same 60% alpha.
    g.fillRect (x - 2.25f, y - 1.0f, 4.5f, 2.0f);
}

void OutFilterHandles::paintBellHandle (juce::Graphics& g, float x, float y)
{
    g.setColour (handleColour);
    fillDisc (g, x, y, 5.0f);

    g.setColour (ringColour);
    strokeRing (g, x, y, 3.5f, 1.5f);
}
