#pragma once

#include "ui/controls/FittedText.h"
#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Paints the filter row's response plot: the shown channel's curve and handles over the
    other channel's fainter curve and handles, the bell's glow, the axis labels and, while
    the channels are unlinked, the "Ch A" and "Ch B" labels.

    Each channel's stroked curve is kept until its settings, the plot's size or its line
    thickness change, and the channel labels with their glow until the size or the shown
    channel change: painting again without a change computes no curve.
*/
class OutFilterPlot
{
public:
    static const juce::Colour channelColours[2];

    struct Scene
    {
        OutFilterSettings shown, other;
        int shownChannel = 0;
        bool linked = false;
        const juce::Drawable* bassPivotMarker = nullptr;   // the "yin" half of the pivot icon
        const juce::Drawable* treblePivotMarker = nullptr; // the "yang" half
    };

    void paint (juce::Graphics&, const OutFilterGeometry&, const Scene&);

    /** The points of a channel's curve: one per pixel column of the inner rectangle, its
        level clamped to the plot. */
    static juce::Path responseCurve (const OutFilterGeometry&, const OutFilterSettings&);

    /** The axis labels: 100, 1k and 10k after their ticks along the bottom (a label that
        would run into the level labels goes before its tick), and -12, -6, +6 and +12 at
        their levels along the right edge. */
    struct AxisLabels
    {
        std::array<FittedText, 3> frequencies;
        std::array<FittedText, 4> levels;
    };

    static AxisLabels axisLabels (const OutFilterGeometry&);

    /** How often a curve's points have been worked out. */
    int getCurveComputationCount() const noexcept { return curveComputations; }

private:
    struct CachedCurve
    {
        OutFilterSettings settings;
        int width = -1, height = -1;
        float thickness = 0.0f;
        juce::Path points, stroked;
    };

    const juce::Path& strokedCurve (int channel, const OutFilterGeometry&, const OutFilterSettings&, float thickness);

    void paintOtherChannel (juce::Graphics&, const OutFilterGeometry&, const Scene&);
    void paintShownChannel (juce::Graphics&, const OutFilterGeometry&, const Scene&);
    static void paintBellGlow (juce::Graphics&, const OutFilterGeometry&, const OutFilterSettings&);
    static void paintAxisLabels (juce::Graphics&, const OutFilterGeometry&);
    void paintChannelLabels (juce::Graphics&, const OutFilterGeometry&, int shownChannel);
    static void paintBellBrackets (juce::Graphics&, const OutFilterGeometry&, const OutFilterSettings&, bool active);

    /** The "Ch A" and "Ch B" glyphs and the shown one's glow, for one size. */
    struct ChannelLabels
    {
        int width = -1, height = -1, shownChannel = -1;
        juce::Path paths[2];
        juce::Image shadow;
        juce::Rectangle<int> shadowArea;
    };

    CachedCurve curves[2];
    ChannelLabels channelLabels;
    int curveComputations = 0;
};
