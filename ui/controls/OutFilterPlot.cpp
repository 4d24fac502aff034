#include "ui/controls/OutFilterPlot.h"

#include "ui/controls/OutFilterHandles.h"
#include "ui/controls/OutFilterResponse.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <algorithm>
#include <cmath>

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
constexpr float pivotOffsetX = 14.736841f;
constexpr float pivotOffsetY = -0.7368412f;

int rounded (float value) noexcept
{
    return (int) std::lround (value);
}

void paintPivotMarker (juce::Graphics& g, const juce::Drawable* marker, float x)
{
    if (marker != nullptr)
        marker->draw (g, 1.0f, juce::AffineTransform::scale (pivotScale).translated (x - pivotOffsetX, pivotOffsetY));
}
} // namespace

//==============================================================================
juce::Path OutFilterPlot::responseCurve (const OutFilterGeometry& geometry, const OutFilterSettings& settings)
{
    const OutFilterResponse response (settings);
    const auto inner = geometry.inner();
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);

    juce::Path path;
    path.preallocateSpace (3 * (inner.getWidth() + 1) + 3);

    for (int x = inner.getX(); x <= inner.getRight(); ++x)
    {
        const auto level = (float) response.levelDb (geometry.xToFreq (x));
        const auto y = juce::jlimit (top, bottom, geometry.levelToY (level));

        if (x == inner.getX())
            path.startNewSubPath ((float) x, y);
        else
            path.lineTo ((float) x, y);
    }

    return path;
}

const juce::Path& OutFilterPlot::strokedCurve (int channel, const OutFilterGeometry& geometry,
                                               const OutFilterSettings& settings, float thickness)
{
    auto& cached = curves[channel];
    const auto pointsChanged = cached.width != geometry.width || cached.height != geometry.height
                            || cached.settings != settings;

    if (pointsChanged)
    {
        cached.points = responseCurve (geometry, settings);
        cached.settings = settings;
        cached.width = geometry.width;
        cached.height = geometry.height;
        ++curveComputations;
    }

    if (pointsChanged || cached.thickness != thickness)
    {
        cached.stroked.clear();
        juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (cached.stroked, cached.points);
        cached.thickness = thickness;
    }

    return cached.stroked;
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

            if (hpX - (float) inner.getX() > 0.0f)
                g.fillRect ((float) inner.getX(), top, hpX - (float) inner.getX(), height);

            if ((float) inner.getRight() - lpX > 0.0f)
                g.fillRect (lpX, top, (float) inner.getRight() - lpX, height);
        }

        g.setColour (OutFilterHandles::handleColour.withAlpha (0.18f));
        g.fillRect ((float) inner.getX(), geometry.centreLine - 0.5f, (float) inner.getWidth(), 1.0f);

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
    const auto otherChannel = 1 - scene.shownChannel;
    const auto& other = scene.other;
    const auto top = (float) OutFilterGeometry::top, bottom = (float) (geometry.ph + OutFilterGeometry::top);

    g.setColour (channelColours[otherChannel].withAlpha (otherAlpha));
    g.fillPath (strokedCurve (otherChannel, geometry, other, otherThickness));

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
    g.fillPath (strokedCurve (scene.shownChannel, geometry, shown, shownThickness));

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

void OutFilterPlot::paintBellGlow (juce::Graphics& g, const OutFilterGeometry& geometry, const OutFilterSettings& shown)
{
    const auto inner = geometry.inner().toFloat();
    const auto t = (std::log10 (shown.bellQ) + 0.522878706f) / 1.76117587f;
    const auto k = t < 0.0f ? 0.45f : (t > 1.0f ? 0.0f : 0.45f * (1.0f - t));
    const auto spread = k * inner.getWidth() + 4.0f;
    const auto xb = geometry.freqToX (shown.bellFrequency);

    const auto left = juce::jmax (inner.getX(), xb - spread), right = juce::jmin (inner.getRight(), xb + spread);

    if (right <= left)
        return;

    // A horizontal gradient from nothing at xb - spread to alpha 0.55 at the bell and back,
    // drawn a pixel column at a time: every column is one colour, and solid fills cost
    // far less than the renderer's gradient fill over the full height.
    for (auto x = (int) std::floor (left); (float) x < right; ++x)
    {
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
        labels.levels[i] = { (d > 0 ? "+" : "") + juce::String (d),
                             { rounded (innerRight - 24.0f), rounded (y - 5.0f), 22, 11 },
                             font, juce::Justification::right };
    }

    for (size_t i = 0; i < labels.frequencies.size(); ++i)
    {
        const auto f = frequencyLabelValues[i];
        const auto x = geometry.freqToX ((float) f);
        auto& label = labels.frequencies[i];
        label = { f < 1000 ? juce::String (f) : juce::String (f / 1000) + "k",
                  { rounded (x + 2.0f), rounded (bottom - 16.0f), 32, 12 }, font, juce::Justification::left };

        // In a low plot the level labels come down to the frequency labels: one that would
        // come within a pixel of them goes before its tick instead of after it.
        const auto text = label.textBounds().expanded (1.0f);
        const auto meetsLevels = std::any_of (labels.levels.begin(), labels.levels.end(),
                                              [&text] (const FittedText& level) { return level.textBounds().intersects (text); });

        if (meetsLevels)
        {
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

    if (labels.width != geometry.width || labels.height != geometry.height || labels.shownChannel != shownChannel)
    {
        const auto font = getAveriaFont (channelLabelFontHeight);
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
        labels.shadowArea = shown.getBounds().getSmallestIntegerContainer().expanded (labelShadowRadius + 1);
        labels.shadow = juce::Image (juce::Image::SingleChannel, juce::jmax (1, labels.shadowArea.getWidth()),
                                     juce::jmax (1, labels.shadowArea.getHeight()), true);
        {
            juce::Graphics mask (labels.shadow);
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
            g.drawImageAt (labels.shadow, labels.shadowArea.getX(), labels.shadowArea.getY(), true);
            g.setColour (colour);
        }
        else
        {
            g.setColour (paleColour.withAlpha (0.55f));
        }

        g.fillPath (labels.paths[channel]);
    }
}
