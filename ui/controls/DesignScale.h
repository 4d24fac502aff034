#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Design units to pixels for a component laid out in a design space (the side panels'
    626 x 802 units): x scales by width / design width, y by height / design height, and
    every conversion truncates toward zero.
*/
struct DesignScale
{
    DesignScale (const juce::Component& component, float designWidth, float designHeight) noexcept
        : sx ((float) component.getWidth() / designWidth), sy ((float) component.getHeight() / designHeight)
    {
    }

    int x (float units) const noexcept { return (int) (units * sx); }
    int y (float units) const noexcept { return (int) (units * sy); }

    /** The band between two design heights, from a pixel x and with a pixel width. */
    juce::Rectangle<int> band (int left, float top, int width, float bottom) const noexcept
    {
        return { left, y (top), width, y (bottom) - y (top) };
    }

    const float sx, sy;
};
