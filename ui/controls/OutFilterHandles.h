#pragma once

#include <juce_graphics/juce_graphics.h>

/** The handles of the filter row's response plot: the high- and low-pass cutoff handles,
    the bell's Q brackets, the tilt edge sliders and the other channel's tilt dots. The
    shown channel's handles are drawn active (stronger, larger), the other channel's
    inactive. */
struct OutFilterHandles
{
    static const juce::Colour handleColour;
    static const juce::Colour ringColour;

    /** A vertical line over the plot height at x and a ringed disc at (x, y). */
    static void paintCutoffHandle (juce::Graphics&, float x, float top, float bottom, bool active, float y);

    /** A bar from the bell at (xb, yb) out to xb + direction x arm, ending in a short
        upright. */
    static void paintQBracket (juce::Graphics&, float xb, float yb, float arm, int direction, bool active);

    /** A track at the plot's left or right edge with a disc at the gain's height, a bar
        from the centre line to it and a tick on the centre line. */
    static void paintEdgeTiltSlider (juce::Graphics&, bool left, juce::Rectangle<int> plot, int centre,
                                     float gainY, juce::Colour);

    /** The other channel's tilt pivot: a faint disc with a bar. */
    static void paintTiltDot (juce::Graphics&, float x, float y);

    /** The shown channel's bell handle: a disc with a ring. */
    static void paintBellHandle (juce::Graphics&, float x, float y);
};
