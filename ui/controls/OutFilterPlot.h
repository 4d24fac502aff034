#pragma once

#include "ui/controls/FittedText.h"
#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterResponse.h"
#include "ui/controls/OutFilterSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** Paints the filter row's response plot: the shown channel's curve and handles over the
    other channel's fainter curve and handles, the bell's glow, the axis labels and, while
    the channels are unlinked, the "Ch A" and "Ch B" labels.

    Each channel's stroked curve is kept until its settings, the plot's size or its line
    thickness change, and the channel labels with their glow until the size or the shown
    channel change: painting again without a change computes no curve.

    changedArea says what a change of the settings repaints: where a moved curve, handle,
    stop band or glow passes through, so that a host automating one frequency does not
    have the whole row drawn again many times a second.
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

    /** Where the painted plot differs between two scenes, in row coordinates: columns of
        the row's full height that handles, bands and the glow move through, and pieces of
        the curves as high as the curves reach in them; or the whole row when the plot
        changes in kind (the shown channel, the link, the EQ mode of either channel). Works
        out the curves of `after`, which paint() then uses. */
    juce::RectangleList<int> changedArea (const OutFilterGeometry&, const Scene& before, const Scene& after);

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
    static constexpr int maxSections = OutFilterResponse::maxSections;

    struct CachedCurve
    {
        OutFilterSettings settings;
        int width = -1, height = -1;
        float thickness = 0.0f;       // of `stroked`; 0 until it is stroked
        std::vector<float> heights;   // the curve's y in each pixel column of the inner rectangle
        juce::Path points, stroked;

        /** Each section's level in each column: a change of one setting works out the
            levels of its own section only. */
        OutFilterResponse::Section sections[maxSections] {};
        std::vector<double> sectionLevels[maxSections];
        int numSections = 0;
    };

    /** The curve's y in each pixel column of the inner rectangle, clamped to the plot, on
        the renderer's grid. */
    static std::vector<float> curveHeights (const OutFilterGeometry&, const OutFilterSettings&);
    /** The same, from the levels `cached` keeps of sections that did not change. */
    std::vector<float> curveHeights (const OutFilterGeometry&, const OutFilterSettings&, CachedCurve& cached);
    /** Each pixel column's phase, for the inner rectangle of this size. */
    const std::vector<OutFilterResponse::Phase>& columnPhases (const OutFilterGeometry&);
    static juce::Path pathThrough (const OutFilterGeometry&, const std::vector<float>& heights);

    /** The channel's curve for these settings, worked out again only after a change. */
    CachedCurve& curveFor (int channel, const OutFilterGeometry&, const OutFilterSettings&);
    const juce::Path& strokedCurve (int channel, const OutFilterGeometry&, const OutFilterSettings&, float thickness);
    /** Fills the channel's stroked curve where the clip is. */
    void fillCurve (juce::Graphics&, int channel, const OutFilterGeometry&, const OutFilterSettings&, float thickness);
    /** What of one channel's picture moved: whole columns (handles, bands, the glow) and
        pieces of the curve. */
    void addChangedChannel (juce::SparseSet<int>& columns, juce::Array<juce::Rectangle<int>>& curvePieces,
                            const OutFilterGeometry&, int channel, const OutFilterSettings& before,
                            const OutFilterSettings& after, bool shown);
    static juce::Range<float> glowColumns (const OutFilterGeometry&, const OutFilterSettings&);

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
    std::vector<OutFilterResponse::Phase> phases;
    int phasesWidth = -1, phasesHeight = -1;
    ChannelLabels channelLabels;
    int curveComputations = 0;
};
