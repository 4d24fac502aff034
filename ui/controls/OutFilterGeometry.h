#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where things lie in the filter row's response plot, for painting and for the mouse.

    The plot takes the row's control column (x0 = int(135 s), width w = int(445 s),
    s = width / 626) below a 14-pixel strip, so it is ph = height - 14 high. Frequencies
    run logarithmically over the inner rectangle (10 pixels in from each side of the
    plot) from 20 Hz to 20 kHz; levels run linearly around the centre line, 15 dB to half
    the plot height. Where the row works in whole pixels the integer forms are kept
    exactly, so the handles, the hit tests and the curve stay in register.
*/
struct OutFilterGeometry
{
    static constexpr int top = 14;

    OutFilterGeometry (int rowWidth, int rowHeight) noexcept;

    /** Too small to draw anything but the channel labels. */
    bool isDrawable() const noexcept { return ph >= 1 && w >= 1; }

    juce::Rectangle<int> plot() const noexcept  { return { x0, top, w, ph }; }
    juce::Rectangle<int> inner() const noexcept { return { x0 + 10, top, juce::jmax (0, w - 20), ph }; }

    /** x0 <= x < x0 + w: the columns the mouse handlers answer in. */
    bool isInPlotColumns (int x) const noexcept { return x >= x0 && x < x0 + w; }
    bool containsInPlot (juce::Point<int> p) const noexcept { return isInPlotColumns (p.x) && p.y >= top && p.y < top + ph; }

    /** The frequency (clamped to 20 Hz .. 20 kHz) on the plot's axis. */
    float freqToX (float frequency) const noexcept;

    /** The frequency at a whole-pixel column: 20 Hz left of the axis, 20 kHz right of it. */
    float xToFreq (int x) const noexcept;

    /** The height of a level in decibels: centre - level / 15 x half. */
    float levelToY (float decibels) const noexcept { return (float) centre - decibels / 15.0f * half; }

    /** The height of a high- or low-pass handle for its Q (0.707 on the centre line, 10 on
        the top edge). */
    float hpLpQToY (float q) const noexcept;

    /** The longest Q bracket arm for a bell at x (floats throughout). */
    float maxArmAt (float bellX) const noexcept;

    /** The same for a bell at a whole-pixel column, in integer arithmetic as the hit tests use it. */
    int maxArmAtPixel (int bellX) const noexcept;

    /** The bell handle as the hit tests see it: its column and row truncated to whole pixels. */
    juce::Point<int> bellPixel (float frequency, float gainDb) const noexcept;

    /** The half-width of the bell's Q bracket: 9 pixels at Q 17.31, maxArm at Q 0.3. */
    static float qToArmPx (float q, float maxArm) noexcept;

    int width, height;
    float scale;
    int x0, w, ph;
    int centre;  // C = ph / 2 + 14
    float half;  // 0.5 ph
    float centreLine; // Cf = 14 + 0.5 ph, for the 0 dB line and the glow
};
