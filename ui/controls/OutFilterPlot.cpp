/*
 * Paints the filter row's response plot for two channels and works out which part of it must be
 * repainted after a change. Each channel's curve is kept in a cache: its heights, its path and its
 * stroke, rebuilt only when the size or the settings change. Each filter section's per-column
 * levels are kept too, so moving one filter recomputes only that section. changedArea compares two
 * scenes, reads the old heights from the cache while it still holds them, and leaves the cache at
 * the new settings for the paint that follows. paint layers the background, the stop bands, the
 * centre line, the other channel, the bell glow and line, the shown channel, the handles, the axis
 * labels and finally the channel labels.
 */
#include "ui/controls/OutFilterPlot.h"

#include "ui/controls/OutFilterHandles.h"
#include "ui/controls/OutFilterResponse.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Indexed by channel number, 0 or 1. The shown channel uses its colour at full strength and the
// other channel at otherAlpha.
const juce::Colour OutFilterPlot::channelColours[2] { juce::Colour (0xffa0d8d0), juce::Colour (0xffe8d090) };

namespace
{
const juce::Colour backgroundColour { 0xff1c2c34 };
const juce::Colour stopBandColour { 0xff386878 };
const juce::Colour glowColour { 0xff80b0c0 };
const juce::Colour tickColour { 0xffe0f0e8 };
const juce::Colour paleColour { 0xfff0f5f0 };
const juce::Colour channelLabelColours[2] { juce::Colour (0xffa0d8d0).brighter (0.15f), juce::Colour (0xfff0e0c0) };

constexpr float otherAlpha = 0.65f;
constexpr float otherThickness = 1.5f;
constexpr float shownThickness = 3.0f;
constexpr float axisFontHeight = 9.57f;
constexpr int frequencyLabelValues[] { 100, 1000, 10000 };
constexpr int levelLabelValues[] { -12, -6, 6, 12 };
constexpr float channelLabelFontHeight = 17.4f;
constexpr int labelShadowRadius = 6;

// The pivot icon's 190-unit disc (radius 95 around (100, 100) in a 200-unit box) drawn
// 28 pixels wide, centred on the plot's top edge.
constexpr float pivotScale = 0.14736842f;
// 100 × pivotScale, so the icon's centre column lands on the given x.
constexpr float pivotOffsetX = 14.736841f;
constexpr float pivotOffsetY = -0.7368412f;

int rounded (float value) noexcept
{
    // Rounds to the nearest integer, with halves going away from zero.
    return (int) std::lround (value);
}

/** A curve's height on the 1/256-pixel grid JUCE's renderer places edges on. A move of the
    curve that leaves every height as it was then changes no pixel: far from a moving
    cutoff the levels change by millionths of a pixel, and those columns are not drawn
    again (OutFilterPlot::changedArea). */
float onRendererGrid (float y) noexcept
{
    // For example, y = 10.3 becomes 2636.8 × 1/256, which rounds to 2637/256 ≈ 10.30078.
    return std::round (y * 256.0f) / 256.0f;
}

void paintPivotMarker (juce::Graphics& g, const juce::Drawable* marker, float x)
{
    // A null marker draws nothing. changedArea repaints the whole row when a marker pointer
    // changes.
    if (marker != nullptr)
        marker->draw (g, 1.0f, juce::AffineTransform::scale (pivotScale).translated (x - pivotOffsetX, pivotOffsetY));
}
} // namespace

//==============================================================================
std::vector<float> OutFilterPlot::curveHeights (const OutFilterGeometry& geometry, const OutFilterSettings& settings)
{
    // The uncached path. It evaluates the full response at every column, and serves responseCurve
    // and the old heights when the cache no longer holds them.
    const OutFilterResponse response (settings);
    const auto inner = geometry.inner();
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);

    std::vector<float> heights;
    // One height per pixel column from the inner left edge to the inner right edge inclusive,
    // hence width + 1.
    heights.reserve ((size_t) inner.getWidth() + 1);

    for (int x = inner.getX(); x <= inner.getRight(); ++x)
    {
        const auto level = (float) response.levelDb (geometry.xToFreq (x));
        // Clamped into the plot's vertical span, top to top + ph, before snapping, so extreme
        // levels run along the edge.
        heights.push_back (onRendererGrid (juce::jlimit (top, bottom, geometry.levelToY (level))));
    }

    return heights;
}

const std::vector<OutFilterResponse::Phase>& OutFilterPlot::columnPhases (const OutFilterGeometry& geometry)
{
    // The phases depend only on each column's frequency, so they are rebuilt only when the row's
    // size changes.
    if (phasesWidth != geometry.width || phasesHeight != geometry.height)
    {
        const auto inner = geometry.inner();
        phases.clear();

        for (int x = inner.getX(); x <= inner.getRight(); ++x)
            phases.push_back (OutFilterResponse::phaseAt (geometry.xToFreq (x)));

        phasesWidth = geometry.width;
        phasesHeight = geometry.height;
    }

    return phases;
}

std::vector<float> OutFilterPlot::curveHeights (const OutFilterGeometry& geometry, const OutFilterSettings& settings,
                                                CachedCurve& cached)
{
    const OutFilterResponse response (settings);
    const auto& columns = columnPhases (geometry);
    // Cached section levels belong to one set of columns, so they are reusable only at the same
    // size.
    const auto sizeKnown = cached.width == geometry.width && cached.height == geometry.height;

    for (int i = 0; i < response.getNumSections(); ++i)
    {
        auto& levels = cached.sectionLevels[i];
        const auto& section = response.getSection (i);

        // A section is skipped when its parameters, its index range and its column count all still
        // match. Moving a single filter therefore recomputes only that section's levels.
        if (sizeKnown && i < cached.numSections && cached.sections[i] == section && levels.size() == columns.size())
            continue;

        levels.resize (columns.size());

        for (size_t x = 0; x < columns.size(); ++x)
            levels[x] = OutFilterResponse::sectionLevelDb (section, columns[x]);

        cached.sections[i] = section;
    }

    // Sections beyond the new count keep their arrays, but the sum below never reads them.
    cached.numSections = response.getNumSections();

    // Added in the sections' order, as OutFilterResponse::levelDb adds them.
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);
    std::vector<float> heights (columns.size());

    for (size_t x = 0; x < columns.size(); ++x)
    {
        double total = 0.0;

        for (int i = 0; i < cached.numSections; ++i)
            total += cached.sectionLevels[i][x];

        heights[x] = onRendererGrid (juce::jlimit (top, bottom, geometry.levelToY ((float) total)));
    }

    return heights;
}

juce::Path OutFilterPlot::pathThrough (const OutFilterGeometry& geometry, const std::vector<float>& heights)
{
    juce::Path path;
    path.preallocateSpace (3 * (int) heights.size() + 3);
    const auto left = geometry.inner().getX();

    // Point i sits at column left + i, matching the indices of the heights.
    for (size_t i = 0; i < heights.size(); ++i)
    {
        const auto x = (float) (left + (int) i);

        if (i == 0)
            path.startNewSubPath (x, heights[i]);
        else
            path.lineTo (x, heights[i]);
    }

    return path;
}

juce::Path OutFilterPlot::responseCurve (const OutFilterGeometry& geometry, const OutFilterSettings& settings)
{
    return pathThrough (geometry, curveHeights (geometry, settings));
}

OutFilterPlot::CachedCurve& OutFilterPlot::curveFor (int channel, const OutFilterGeometry& geometry,
                                                    const OutFilterSettings& settings)
{
    auto& cached = curves[channel];

    // A size or settings change invalidates the curve. Resetting thickness to 0 forces
    // strokedCurve to stroke again, since callers pass 3 or 1.5.
    if (cached.width != geometry.width || cached.height != geometry.height || cached.settings != settings)
    {
        cached.heights = curveHeights (geometry, settings, cached);
        cached.points = pathThrough (geometry, cached.heights);
        cached.settings = settings;
        cached.width = geometry.width;
        cached.height = geometry.height;
        cached.thickness = 0.0f;
        // Counts how many times the curve has been rebuilt.
        ++curveComputations;
    }

    return cached;
}

const juce::Path& OutFilterPlot::strokedCurve (int channel, const OutFilterGeometry& geometry,
                                               const OutFilterSettings& settings, float thickness)
{
    auto& cached = curveFor (channel, geometry, settings);

    // The stroke is rebuilt only when the thickness differs or the curve was just rebuilt.
    if (cached.thickness != thickness)
    {
        cached.stroked.clear();
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (cached.stroked, cached.points);
        cached.thickness = thickness;
    }

    return cached.stroked;
}

void OutFilterPlot::fillCurve (juce::Graphics& g, int channel, const OutFilterGeometry& geometry,
                               const OutFilterSettings& settings, float thickness)
{
    const auto& heights = curveFor (channel, geometry, settings).heights;
    const auto count = (int) heights.size();
    const auto clip = g.getClipBounds();
    const auto left = geometry.inner().getX();

    // Under a clip of a few columns only the curve's stretch around them is stroked and
    // filled: the renderer would walk the whole stroked curve for each piece painted. The
    // stretch reaches far enough past the clip for its ends and their joins to lie
    // outside, so the pixels in the clip are those of the whole curve.
    constexpr int beyondClip = 8;
    // For example, with a clip over x 200 to 216 and left = 40: first = 200 - 40 - 8 = 152 and
    // last = 216 - 40 + 8 = 184, which is 33 points.
    const auto first = juce::jmax (0, clip.getX() - left - beyondClip);
    const auto last = juce::jmin (count - 1, clip.getRight() - left + beyondClip);

    // When the stretch covers more than half the curve, filling the cached full stroke costs less
    // than building a new one.
    if (last - first + 1 > count / 2)
    {
        g.fillPath (strokedCurve (channel, geometry, settings, thickness));
        return;
    }

    // Fewer than two points means the clip lies outside the curve, and nothing is drawn.
    if (last <= first)
        return;

    juce::Path points, stroked;
    points.preallocateSpace (3 * (last - first + 1) + 3);
    points.startNewSubPath ((float) (left + first), heights[(size_t) first]);

    for (auto i = first + 1; i <= last; ++i)
        points.lineTo ((float) (left + i), heights[(size_t) i]);

    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroked, points);
    g.fillPath (stroked);
}

//==============================================================================
juce::RectangleList<int> OutFilterPlot::changedArea (const OutFilterGeometry& geometry, const Scene& before,
                                                     const Scene& after)
{
    // The whole row in its own coordinates, used both as the full repaint and as the final clip.
    const juce::Rectangle<int> row (geometry.width, geometry.height);

    // Each of these changes what is drawn across the whole row, so the whole row is repainted.
    if (before.shownChannel != after.shownChannel || before.linked != after.linked
        || before.shown.tiltMode != after.shown.tiltMode || before.other.tiltMode != after.other.tiltMode
        || before.bassPivotMarker != after.bassPivotMarker || before.treblePivotMarker != after.treblePivotMarker)
        return row;

    // Without a plot only the channel labels are painted, which none of the settings move.
    if (! geometry.isDrawable() || (before.shown == after.shown && before.other == after.other))
        return {};

    juce::SparseSet<int> columns;
    juce::Array<juce::Rectangle<int>> curvePieces;
    // after.shownChannel is also the before channel here, because a change of channel returned
    // above.
    addChangedChannel (columns, curvePieces, geometry, after.shownChannel, before.shown, after.shown, true);
    addChangedChannel (columns, curvePieces, geometry, 1 - after.shownChannel, before.other, after.other, false);

    // Each piece painted on its own costs about as much as this many pixels more (the
    // passes through the panel and the window): columns a little apart are painted in one
    // go, and so are pieces of the curves that lie close.
    constexpr int pixelsPerPiece = 6000, joinedGap = 32;
    juce::RectangleList<int> area;
    juce::Range<int> pending;

    // Column ranges come sorted. A range joins the pending one when the gap is at most 32; for
    // example, [100,110) and [130,140) become [100,140).
    for (int i = 0; i < columns.getNumRanges(); ++i)
    {
        const auto range = columns.getRange (i);

        if (! pending.isEmpty() && range.getStart() - pending.getEnd() > joinedGap)
        {
            area.addWithoutMerging ({ pending.getStart(), 0, pending.getLength(), geometry.height });
            pending = {};
        }

        pending = pending.isEmpty() ? range : pending.getUnionWith (range);
    }

    if (! pending.isEmpty())
        area.addWithoutMerging ({ pending.getStart(), 0, pending.getLength(), geometry.height });

    // Sorted by x so that neighbouring pieces can be merged greedily from left to right.
    std::sort (curvePieces.begin(), curvePieces.end(), [] (auto a, auto b) { return a.getX() < b.getX(); });
    juce::Array<juce::Rectangle<int>> joined;

    for (const auto& piece : curvePieces)
    {
        // Pieces already inside a full-height column strip add nothing.
        if (area.containsRectangle (piece))
            continue;

        if (! joined.isEmpty())
        {
            auto& last = joined.getReference (joined.size() - 1);
            const auto both = last.getUnion (piece);
            const auto pixels = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };

            // Two pieces merge when their union wastes at most 6000 pixels. For example, two 20×20
            // pieces with a 100×20 union give 2000 <= 400 + 400 + 6000, so they merge.
            if (pixels (both) <= pixels (last) + pixels (piece) + pixelsPerPiece)
            {
                last = both;
                continue;
            }
        }

        joined.add (piece);
    }

    for (const auto& piece : joined)
        area.add (piece);

    // The margins can reach past the row's edges.
    area.clipTo (row);
    return area;
}

void OutFilterPlot::addChangedChannel (juce::SparseSet<int>& columns, juce::Array<juce::Rectangle<int>>& curvePieces,
                                       const OutFilterGeometry& geometry, int channel,
                                       const OutFilterSettings& before, const OutFilterSettings& after, bool shown)
{
    if (before == after)
        return;

    // From one position to the other, with room for what is drawn around them and for
    // the anti-aliased edges.
    const auto add = [&columns] (float from, float to, float margin)
    {
        const auto start = (int) std::floor (juce::jmin (from, to) - margin);
        // The end is exclusive, plus one column for safety. For example, moving from 100.2 to 90.7
        // with margin 7 gives start floor(83.7) = 83 and end ceil(107.2) + 1 = 109.
        const auto end = (int) std::ceil (juce::jmax (from, to) + margin) + 1;
        columns.addRange ({ start, end });
    };

    const auto x = [&geometry] (float frequency) { return geometry.freqToX (frequency); };
    const auto plot = geometry.plot().toFloat();

    if (! after.tiltMode)
    {
        // A cutoff handle's line and disc, and in the shown channel its stop band's edge.
        const auto margin = shown ? 7.0f : 5.0f;

        if (before.highPass != after.highPass || before.highPassQ != after.highPassQ)
            add (x (before.highPass), x (after.highPass), margin);

        if (before.lowPass != after.lowPass || before.lowPassQ != after.lowPassQ)
            add (x (before.lowPass), x (after.lowPass), margin);
    }
    else if (shown)
    {
        // The edge sliders at the plot's two sides, and the pivot markers (28 wide).
        if (before.bassTiltGain != after.bassTiltGain)
            add (plot.getX() + 5.0f, plot.getX() + 5.0f, 7.0f);

        if (before.trebleTiltGain != after.trebleTiltGain)
            add (plot.getRight() - 5.0f, plot.getRight() - 5.0f, 7.0f);

        if (before.bassTiltFrequency != after.bassTiltFrequency)
            add (x (before.bassTiltFrequency), x (after.bassTiltFrequency), 16.0f);

        if (before.trebleTiltFrequency != after.trebleTiltFrequency)
            add (x (before.trebleTiltFrequency), x (after.trebleTiltFrequency), 16.0f);
    }
    else
    {
        // The tilt dots.
        if (before.bassTiltFrequency != after.bassTiltFrequency || before.bassTiltGain != after.bassTiltGain)
            add (x (before.bassTiltFrequency), x (after.bassTiltFrequency), 5.0f);

        if (before.trebleTiltFrequency != after.trebleTiltFrequency || before.trebleTiltGain != after.trebleTiltGain)
            add (x (before.trebleTiltFrequency), x (after.trebleTiltFrequency), 5.0f);
    }

    // The bell: its line and handle (shown channel), and the Q brackets out to their arms.
    if (before.bellFrequency != after.bellFrequency || before.bellGain != after.bellGain || before.bellQ != after.bellQ)
    {
        // The bell's horizontal reach is its column plus or minus its Q arm at that column.
        const auto reach = [&geometry, &x] (const OutFilterSettings& s)
        {
            const auto xb = x (s.bellFrequency);
            const auto arm = OutFilterGeometry::qToArmPx (s.bellQ, geometry.maxArmAt (xb));
            return juce::Range<float> (xb - arm, xb + arm);
        };

        const auto both = reach (before).getUnionWith (reach (after));
        add (both.getStart(), both.getEnd(), 7.0f);

        // The glow's centre follows the frequency and its spread follows Q, so a change of gain
        // leaves it where it was.
        if (shown && (before.bellFrequency != after.bellFrequency || before.bellQ != after.bellQ))
        {
            for (const auto* s : { &before, &after })
            {
                const auto glow = glowColumns (geometry, *s);

                if (! glow.isEmpty())
                    add (glow.getStart(), glow.getEnd(), 1.0f);
            }
        }
    }

    // The curve: pieces of a few columns around the points that moved, from the old curve's
    // height to the new one's, with the line segments on either side, the stroke's
    // half-width and its mitered joins all round.
    const auto& cached = curves[channel];
    // This is a copy, because curveFor below overwrites the cached heights with the new ones.
    const auto beforeHeights = cached.width == geometry.width && cached.height == geometry.height && cached.settings == before
                             ? cached.heights
                             : curveHeights (geometry, before);
    // This also leaves the cache at the new settings, so the paint that follows reuses it.
    const auto& afterHeights = curveFor (channel, geometry, after).heights;
    const auto count = (int) juce::jmin (beforeHeights.size(), afterHeights.size());
    // For example, the shown channel gets 1 + 4.5 + 1 = 6.5 pixels of margin.
    const auto margin = 1.0f + 1.5f * (shown ? shownThickness : otherThickness) + 1.0f;
    const auto left = geometry.inner().getX();
    constexpr int pieceColumns = 8;

    // The curve is checked in groups of 8 columns, and each group that moved gives one piece.
    for (int start = 0; start < count; start += pieceColumns)
    {
        const auto end = juce::jmin (count, start + pieceColumns);
        auto moved = false;

        for (auto i = start; i < end && ! moved; ++i)
            moved = afterHeights[(size_t) i] != beforeHeights[(size_t) i];

        if (! moved)
            continue;

        auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();

        // One neighbour column on each side is included, since the segments to them move with the
        // group.
        for (auto i = juce::jmax (0, start - 1); i < juce::jmin (count, end + 1); ++i)
        {
            top = juce::jmin (top, beforeHeights[(size_t) i], afterHeights[(size_t) i]);
            bottom = juce::jmax (bottom, beforeHeights[(size_t) i], afterHeights[(size_t) i]);
        }

        // For example, with left 40, start 16, end 24 and margin 6.5: x1 = floor(55 - 6.5) = 48
        // and x2 = ceil(64 + 6.5) + 1 = 72.
        const auto x1 = (int) std::floor ((float) (left + start - 1) - margin);
        const auto x2 = (int) std::ceil ((float) (left + end) + margin) + 1;
        const auto y1 = (int) std::floor (top - margin), y2 = (int) std::ceil (bottom + margin) + 1;
        curvePieces.add ({ x1, y1, x2 - x1, y2 - y1 });
    }
}

//==============================================================================
void OutFilterPlot::paint (juce::Graphics& g, const OutFilterGeometry& geometry, const Scene& scene)
{
    if (geometry.isDrawable())
    {
        const auto inner = geometry.inner();
        const auto& shown = scene.shown;

        g.setColour (backgroundColour.withAlpha (0.6f));
        g.fillRect (inner);

        if (! shown.tiltMode)
        {
            g.setColour (stopBandColour);
            const auto hpX = geometry.freqToX (shown.highPass), lpX = geometry.freqToX (shown.lowPass);
            const auto top = (float) OutFilterGeometry::top, height = (float) geometry.ph;

            // The stop bands cover the columns left of the high-pass and right of the low-pass,
            // and are drawn only when they have a positive width.
            if (hpX - (float) inner.getX() > 0.0f)
                g.fillRect ((float) inner.getX(), top, hpX - (float) inner.getX(), height);

            if ((float) inner.getRight() - lpX > 0.0f)
                g.fillRect (lpX, top, (float) inner.getRight() - lpX, height);
        }

        g.setColour (OutFilterHandles::handleColour.withAlpha (0.18f));
        g.fillRect ((float) inner.getX(), geometry.centreLine - 0.5f, (float) inner.getWidth(), 1.0f);

        // The other channel goes under the glow and under the shown channel, so the shown channel
        // stays on top.
        paintOtherChannel (g, geometry, scene);
        paintBellGlow (g, geometry, shown);

        const auto xb = geometry.freqToX (shown.bellFrequency);
        g.setColour (OutFilterHandles::handleColour.withAlpha (0.65f));
        g.fillRect (xb - 0.5f, (float) OutFilterGeometry::top, 1.0f, (float) geometry.ph);

        paintShownChannel (g, geometry, scene);
        OutFilterHandles::paintBellHandle (g, xb, geometry.levelToY (shown.bellGain));
        paintBellBrackets (g, geometry, shown, true);
        paintAxisLabels (g, geometry);
    }

    // The channel labels are painted even without a plot, but only when the channels are not
    // linked.
    if (! scene.linked)
        paintChannelLabels (g, geometry, scene.shownChannel);
}

void OutFilterPlot::paintBellBrackets (juce::Graphics& g, const OutFilterGeometry& geometry,
                                       const OutFilterSettings& settings, bool active)
{
    const auto xb = geometry.freqToX (settings.bellFrequency);
    const auto yb = geometry.levelToY (settings.bellGain);
    const auto arm = OutFilterGeometry::qToArmPx (settings.bellQ, geometry.maxArmAt (xb));

    OutFilterHandles::paintQBracket (g, xb, yb, arm, -1, active);
    OutFilterHandles::paintQBracket (g, xb, yb, arm, 1, active);
}

void OutFilterPlot::paintOtherChannel (juce::Graphics& g, const OutFilterGeometry& geometry, const Scene& scene)
{
    // There are two channels, so the other one is 1 - shown.
    const auto otherChannel = 1 - scene.shownChannel;
    const auto& other = scene.other;
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);

    g.setColour (channelColours[otherChannel].withAlpha (otherAlpha));
    fillCurve (g, otherChannel, geometry, other, otherThickness);

    if (other.tiltMode)
    {
        OutFilterHandles::paintTiltDot (g, geometry.freqToX (other.bassTiltFrequency), geometry.levelToY (other.bassTiltGain));
        OutFilterHandles::paintTiltDot (g, geometry.freqToX (other.trebleTiltFrequency), geometry.levelToY (other.trebleTiltGain));
    }
    else
    {
        OutFilterHandles::paintCutoffHandle (g, geometry.freqToX (other.highPass), top, bottom, false,
                                             geometry.hpLpQToY (other.highPassQ));
        OutFilterHandles::paintCutoffHandle (g, geometry.freqToX (other.lowPass), top, bottom, false,
                                             geometry.hpLpQToY (other.lowPassQ));
    }

    paintBellBrackets (g, geometry, other, false);
}

void OutFilterPlot::paintShownChannel (juce::Graphics& g, const OutFilterGeometry& geometry, const Scene& scene)
{
    const auto& shown = scene.shown;
    const auto colour = channelColours[scene.shownChannel];
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);

    g.setColour (colour);
    fillCurve (g, scene.shownChannel, geometry, shown, shownThickness);

    if (shown.tiltMode)
    {
        // The right-hand handle shows the treble tilt negated: a positive treble tilt
        // lowers the top end, so the handle sits where the curve's top end goes.
        OutFilterHandles::paintEdgeTiltSlider (g, true, geometry.plot(), geometry.centre,
                                               geometry.levelToY (shown.bassTiltGain), colour);
        OutFilterHandles::paintEdgeTiltSlider (g, false, geometry.plot(), geometry.centre,
                                               geometry.levelToY (-shown.trebleTiltGain), colour);

        paintPivotMarker (g, scene.bassPivotMarker, geometry.freqToX (shown.bassTiltFrequency));
        paintPivotMarker (g, scene.treblePivotMarker, geometry.freqToX (shown.trebleTiltFrequency));
    }
    else
    {
        OutFilterHandles::paintCutoffHandle (g, geometry.freqToX (shown.highPass), top, bottom, true,
                                             geometry.hpLpQToY (shown.highPassQ));
        OutFilterHandles::paintCutoffHandle (g, geometry.freqToX (shown.lowPass), top, bottom, true,
                                             geometry.hpLpQToY (shown.lowPassQ));
    }
}

namespace
{
/** How far the bell's glow reaches to each side of the bell. */
float glowSpread (const OutFilterGeometry& geometry, const OutFilterSettings& shown)
{
    // t places log10(Q) on a linear scale. k is 0.45 below it, 0 above it, and falls linearly
    // between. For example, with an inner width of 500 and t = 0.5: k = 0.225, so the spread is
    // 112.5 + 4 = 116.5.
    const auto t = (std::log10 (shown.bellQ) + 0.522878706f) / 1.76117587f;
    const auto k = t < 0.0f ? 0.45f : (t > 1.0f ? 0.0f : 0.45f * (1.0f - t));
    return k * (float) geometry.inner().getWidth() + 4.0f;
}
} // namespace

juce::Range<float> OutFilterPlot::glowColumns (const OutFilterGeometry& geometry, const OutFilterSettings& shown)
{
    const auto inner = geometry.inner().toFloat();
    const auto spread = glowSpread (geometry, shown);
    const auto xb = geometry.freqToX (shown.bellFrequency);
    // Clamped to the inner columns; the range is empty when none are left.
    const auto left = juce::jmax (inner.getX(), xb - spread), right = juce::jmin (inner.getRight(), xb + spread);
    return right > left ? juce::Range<float> (left, right) : juce::Range<float>();
}

void OutFilterPlot::paintBellGlow (juce::Graphics& g, const OutFilterGeometry& geometry, const OutFilterSettings& shown)
{
    const auto spread = glowSpread (geometry, shown);
    const auto xb = geometry.freqToX (shown.bellFrequency);
    const auto columns = glowColumns (geometry, shown);

    if (columns.isEmpty())
        return;

    // A horizontal gradient from nothing at xb - spread to alpha 0.55 at the bell and back,
    // drawn a pixel column at a time: every column is one colour, and solid fills cost
    // far less than the renderer's gradient fill over the full height. Columns outside
    // the clip are not even asked for.
    const auto clip = g.getClipBounds();
    // Only the columns in both the glow and the clip are drawn.
    const auto end = juce::jmin ((int) std::ceil (columns.getEnd()), clip.getRight());

    for (auto x = juce::jmax ((int) std::floor (columns.getStart()), clip.getX()); x < end; ++x)
    {
        // Measured from the pixel's centre. For example, with xb 200 and spread 100, column 249
        // gives 0.495, so alpha is 0.55 × 0.505 ≈ 0.28.
        const auto distance = std::abs ((float) x + 0.5f - xb) / spread;

        if (distance < 1.0f)
        {
            g.setColour (glowColour.withAlpha (0.55f * (1.0f - distance)));
            g.fillRect (x, OutFilterGeometry::top, 1, geometry.ph);
        }
    }
}

OutFilterPlot::AxisLabels OutFilterPlot::axisLabels (const OutFilterGeometry& geometry)
{
    const auto font = getAveriaFont (axisFontHeight);
    const auto bottom = (float) (OutFilterGeometry::top + geometry.ph);
    const auto innerRight = (float) geometry.inner().getRight();
    AxisLabels labels;

    for (size_t i = 0; i < labels.levels.size(); ++i)
    {
        const auto d = levelLabelValues[i];
        const auto y = geometry.levelToY ((float) d);
        // For example, 6 becomes "+6" and -12 becomes "-12". The box is right-justified and ends 2
        // pixels inside the inner right edge.
        labels.levels[i] = { (d > 0 ? "+" : "") + juce::String (d),
                             { rounded (innerRight - 24.0f), rounded (y - 5.0f), 22, 11 },
                             font, juce::Justification::right };
    }

    for (size_t i = 0; i < labels.frequencies.size(); ++i)
    {
        const auto f = frequencyLabelValues[i];
        const auto x = geometry.freqToX ((float) f);
        auto& label = labels.frequencies[i];
        // 100 becomes "100", 1000 becomes "1k" and 10000 becomes "10k". The label starts 2 pixels
        // right of its tick.
        label = { f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k",
                  { rounded (x + 2.0f), rounded (bottom - 16.0f), 32, 12 }, font, juce::Justification::left };

        // In a low plot the level labels come down to the frequency labels: one that would
        // come within a pixel of them goes before its tick instead of after it.
        const auto text = label.textBounds().expanded (1.0f);
        // This depends on the level labels having been placed in the loop above.
        const auto meetsLevels = std::any_of (labels.levels.begin(), labels.levels.end(),
                                              [&text] (const FittedText& level) { return level.textBounds().intersects (text); });

        if (meetsLevels)
        {
            // The flipped label ends 2 pixels left of its tick.
            label.box.setX (rounded (x - 2.0f) - label.box.getWidth());
            label.justification = juce::Justification::right;
        }
    }

    return labels;
}

void OutFilterPlot::paintAxisLabels (juce::Graphics& g, const OutFilterGeometry& geometry)
{
    const auto labels = axisLabels (geometry);
    const auto bottom = (float) (OutFilterGeometry::top + geometry.ph);

    g.setColour (tickColour.withAlpha (0.65f));

    for (size_t i = 0; i < labels.frequencies.size(); ++i)
    {
        // A tick 5 pixels high at the plot's bottom, at the same x as the label.
        g.fillRect (geometry.freqToX ((float) frequencyLabelValues[i]), bottom - 5.0f, 1.0f, 5.0f);
        labels.frequencies[i].draw (g);
    }

    g.setColour (paleColour.withAlpha (0.65f));

    for (const auto& label : labels.levels)
        label.draw (g);
}

void OutFilterPlot::paintChannelLabels (juce::Graphics& g, const OutFilterGeometry& geometry, int shownChannel)
{
    auto& labels = channelLabels;

    // Glyph paths and the glow mask are rebuilt only when the size or the shown channel changes.
    if (labels.width != geometry.width || labels.height != geometry.height || labels.shownChannel != shownChannel)
    {
        const auto font = getAveriaFont (channelLabelFontHeight);
        // For example, a width of 626 gives 135 + 10 = 145, and a width of 313 gives (int) 67.5 +
        // 10 = 77.
        const auto x = (float) ((int) ((float) geometry.width / 626.0f * 135.0f) + 10);
        const auto ph = (float) geometry.ph;
        const float baselines[2] { 14.0f + 0.25f * ph + 6.09f, 14.0f + 0.75f * ph + 6.09f };
        const char* const texts[2] { "Ch A", "Ch B" };

        for (int channel = 0; channel < 2; ++channel)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, texts[channel], x, baselines[channel]);
            labels.paths[channel].clear();
            glyphs.createPath (labels.paths[channel]);
        }

        // The shown label's glow: the blurred shape, kept as a mask.
        const auto& shown = labels.paths[shownChannel];
        // Expanded by the blur radius plus one, so the blur is not cut off at the image's edges.
        labels.shadowArea = shown.getBounds().getSmallestIntegerContainer().expanded (labelShadowRadius + 1);
        // At least 1×1, so an empty path still gets a valid image.
        labels.shadow = juce::Image (juce::Image::SingleChannel, juce::jmax (1, labels.shadowArea.getWidth()),
                                     juce::jmax (1, labels.shadowArea.getHeight()), true);
        {
            juce::Graphics mask (labels.shadow);
            // Shifts the origin so the path, in row coordinates, lands inside the image.
            mask.setOrigin (-labels.shadowArea.getPosition());
            juce::DropShadow (juce::Colours::white, labelShadowRadius, {}).drawForPath (mask, shown);
        }

        labels.width = geometry.width;
        labels.height = geometry.height;
        labels.shownChannel = shownChannel;
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        if (channel == shownChannel)
        {
            const auto colour = channelLabelColours[channel];
            g.setColour (colour.withAlpha (0.85f));
            // With the last argument true, the single-channel mask is filled with the current
            // colour, which tints the glow.
            g.drawImageAt (labels.shadow, labels.shadowArea.getX(), labels.shadowArea.getY(), true);
            g.setColour (colour);
        }
        else
        {
            // The label of the channel not shown is drawn pale and without a glow.
            g.setColour (paleColour.withAlpha (0.55f));
        }

        g.fillPath (labels.paths[channel]);
    }
}
