#pragma once

#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterSettings.h"

/** Which handle of the filter row's plot lies under a point. */
struct OutFilterHitZones
{
    enum HitZone
    {
        nothing = 0,
        highPassHandle = 1,
        lowPassHandle = 2,
        bellHandle = 3,
        bellQBracket = 4,
        leftEdgeSlider = 5,   // bass tilt gain
        rightEdgeSlider = 6,  // treble tilt gain
        bassPivot = 7,        // bass tilt frequency
        treblePivot = 8       // treble tilt frequency
    };

    /** Pass mode: the high- or low-pass handle within 15 pixels (the high-pass wins ties),
        else the bell, else its Q bracket; nothing outside the plot. */
    static HitZone hitZone (juce::Point<int>, const OutFilterGeometry&, float hp, float lp, float f, float g, float q,
                            float hpQ, float lpQ) noexcept;

    /** Tilt mode: a pivot within 24 pixels of its marker on the top edge (also above the
        plot), else inside the plot the bell or its Q bracket, else an edge strip 18 pixels
        wide. */
    static HitZone hitZoneModeX (juce::Point<int>, const OutFilterGeometry&, float bassTiltF, float f, float g, float q,
                                 float trebleTiltF) noexcept;

    /** The zone for one channel's settings in its own mode. */
    static HitZone zoneFor (juce::Point<int>, const OutFilterGeometry&, const OutFilterSettings&) noexcept;

    /** The bell or its Q bracket (nothing otherwise), as both modes test them. */
    static HitZone bellZone (juce::Point<int>, const OutFilterGeometry&, float f, float g, float q) noexcept;

    /** A high- or low-pass handle's position in whole pixels. */
    static juce::Point<int> cutoffPixel (const OutFilterGeometry&, float frequency, float q) noexcept;

    /** Within 15 pixels (squared distance 225, whole pixels) of a point. */
    static bool isNear (juce::Point<int> a, juce::Point<int> b) noexcept;

    /** Within 24 pixels (squared distance 576, floats) of a pivot marker at the top edge. */
    static bool isNearPivot (juce::Point<int>, const OutFilterGeometry&, float pivotFrequency) noexcept;
};
