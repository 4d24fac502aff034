// The output filter row's plot: its geometry, its curve against the engine's own filter,
// the curve kept until something changes, and what it paints.

#include "processor/engine/OutputFilter.h"
#include "tests/helpers/ControlTestSupport.h"
#include "tests/helpers/ProcessorState.h"
#include "tests/helpers/RepaintingWindow.h"
#include "ui/controls/OutFilterGeometry.h"
#include "ui/controls/OutFilterPlot.h"
#include "ui/controls/OutFilterResponse.h"
#include "ui/controls/OutFilterRow.h"
#include "ui/controls/PollClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace pulsotrope::testing;

// The row at the editor's default size.
constexpr int rowWidth = 558, rowHeight = 111;

using Complex = std::complex<double>;

Complex sectionResponse (const BiquadSection::Coefficients& c, double frequency, double sampleRate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

/** The engine's filter set up the way the processor sets it up every block. */
OutputFilter engineFilterFor (const OutFilterSettings& s, double sampleRate)
{
    OutputFilter filter;
    filter.prepare (sampleRate);

    // Twice, as over two blocks: the high-pass is limited by the previous block's low-pass.
    for (int block = 0; block < 2; ++block)
    {
        filter.setHighPass (s.highPass, s.highPassQ);
        filter.setBell (s.bellFrequency, s.bellGain, s.bellQ);
        filter.setLowPass (s.lowPass, s.lowPassQ);
        filter.setModeX (s.tiltMode);
        filter.setBassTilt (s.bassTiltFrequency, s.bassTiltGain);
        filter.setTrebleTilt (s.trebleTiltFrequency, s.trebleTiltGain);
        filter.setChainOrder (3);
    }

    return filter;
}

/** What the engine's filter does to a tone, from the coefficients it runs with. */
struct EngineResponse
{
    double heardDb;          // the layout the processor uses, then the DC blocker
    double layoutAsCascade;  // how far the layout is from a plain cascade of its sections, dB
    double dcBlockerDb;      // the 10 Hz DC blocker alone
};

EngineResponse engineResponse (const OutputFilter& filter, double frequency, double sampleRate)
{
    const auto c = filter.getSectionCoefficients();
    const auto response = [&] (const BiquadSection::Coefficients& s) { return sectionResponse (s, frequency, sampleRate); };
    const auto db = [] (Complex h) { return 20.0 * std::log10 (std::abs (h)); };

    // Pass mode adds the bell to the low-pass in parallel: hp (lp + bell - 1).
    const auto layout = filter.isModeX() ? response (c.bassTilt) * response (c.bell) * response (c.trebleTilt)
                                         : response (c.highPass) * (response (c.lowPass) + response (c.bell) - 1.0);
    const auto cascade = filter.isModeX() ? layout : response (c.highPass) * response (c.lowPass) * response (c.bell);

    return { db (layout * response (c.dcBlock)), db (layout) - db (cascade), db (response (c.dcBlock)) };
}

/** The curve's points as (frequency, level) pairs, read back from the painted path. */
std::vector<std::pair<double, double>> curveLevels (const OutFilterGeometry& geometry, const OutFilterSettings& settings)
{
    std::vector<std::pair<double, double>> levels;
    const auto curve = OutFilterPlot::responseCurve (geometry, settings);
    juce::Path::Iterator it (curve);

    while (it.next())
    {
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::lineTo)
            continue;

        const auto x = (int) std::lround (it.x1);
        const auto level = ((double) geometry.centre - (double) it.y1) / (double) geometry.half * 15.0;
        levels.emplace_back ((double) geometry.xToFreq (x), level);
    }

    return levels;
}

OutFilterSettings passSettings (float hp, float hpQ, float f, float g, float q, float lp, float lpQ)
{
    OutFilterSettings s;
    s.highPass = hp;
    s.highPassQ = hpQ;
    s.bellFrequency = f;
    s.bellGain = g;
    s.bellQ = q;
    s.lowPass = lp;
    s.lowPassQ = lpQ;
    return s;
}

OutFilterSettings tiltSettings (float bassF, float bassG, float f, float g, float q, float trebleF, float trebleG)
{
    OutFilterSettings s;
    s.tiltMode = true;
    s.bassTiltFrequency = bassF;
    s.bassTiltGain = bassG;
    s.bellFrequency = f;
    s.bellGain = g;
    s.bellQ = q;
    s.trebleTiltFrequency = trebleF;
    s.trebleTiltGain = trebleG;
    return s;
}
} // namespace

TEST (OutFilterGeometry, AtTheEditorsDefaultSize)
{
    const OutFilterGeometry g (rowWidth, rowHeight);

    EXPECT_EQ (g.x0, 120); // int (135 x 558 / 626)
    EXPECT_EQ (g.w, 396);  // int (445 x 558 / 626)
    EXPECT_EQ (g.ph, 97);
    EXPECT_EQ (g.centre, 62);
    EXPECT_FLOAT_EQ (g.half, 48.5f);
    EXPECT_FLOAT_EQ (g.centreLine, 62.5f);
    EXPECT_EQ (g.inner(), juce::Rectangle<int> (130, 14, 376, 97));

    // 20 Hz to 20 kHz over the inner rectangle, clamped beyond; whole pixels map back.
    EXPECT_FLOAT_EQ (g.freqToX (20.0f), 130.0f);
    EXPECT_FLOAT_EQ (g.freqToX (5.0f), 130.0f);
    EXPECT_NEAR (g.freqToX (20000.0f), 506.0f, 1.0e-3f);
    EXPECT_NEAR (g.freqToX (40000.0f), 506.0f, 1.0e-3f);
    EXPECT_NEAR (g.freqToX (632.456f), 318.0f, 1.0e-2f); // the middle of three decades
    EXPECT_FLOAT_EQ (g.xToFreq (130), 20.0f);
    EXPECT_FLOAT_EQ (g.xToFreq (0), 20.0f);
    EXPECT_NEAR (g.xToFreq (506), 20000.0f, 0.5f);
    EXPECT_FLOAT_EQ (g.xToFreq (600), 20000.0f);
    EXPECT_NEAR (g.xToFreq ((int) std::lround (g.freqToX (1000.0f))), 1000.0f, 10.0f);

    // 15 dB reach half the height (from the whole-pixel centre line).
    EXPECT_FLOAT_EQ (g.levelToY (15.0f), 13.5f);
    EXPECT_FLOAT_EQ (g.levelToY (-15.0f), 110.5f);
    EXPECT_FLOAT_EQ (OutFilterGeometry (rowWidth, 110).levelToY (15.0f), 14.0f) << "an even plot height";

    // Q 0.707 on the centre line, 10 at the top edge, below 0.3 drawn as 0.3.
    EXPECT_NEAR (g.hpLpQToY (0.707f), 62.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (g.hpLpQToY (10.0f), 14.0f);
    EXPECT_FLOAT_EQ (g.hpLpQToY (0.1f), g.hpLpQToY (0.3f));
    EXPECT_NEAR (g.hpLpQToY (0.3f), 62.0f + 0.37229813f / 1.1505805f * 48.5f, 1.0e-3f);

    // The Q bracket: 9 pixels at Q 17.31, the longest arm at Q 0.3.
    EXPECT_NEAR (OutFilterGeometry::qToArmPx (17.31f, 60.0f), 9.0f, 1.0e-3f);
    EXPECT_NEAR (OutFilterGeometry::qToArmPx (0.3f, 60.0f), 60.0f, 1.0e-3f);
    EXPECT_NEAR (OutFilterGeometry::qToArmPx (40.0f, 60.0f), 9.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (g.maxArmAt (318.0f), (198.0f - 8.0f) / 3.0f);
    EXPECT_FLOAT_EQ (g.maxArmAt (130.0f), 10.0f);
    EXPECT_EQ (g.maxArmAtPixel (318), 63);

    EXPECT_TRUE (g.isDrawable());
    EXPECT_FALSE (OutFilterGeometry (rowWidth, 14).isDrawable());
    EXPECT_FALSE (OutFilterGeometry (1, rowHeight).isDrawable());
}

TEST (OutFilterPlot, TheCurveIsTheFilterTheEngineRuns)
{
    // The engine runs at 48 kHz here, the rate the plot draws at. The plot adds its
    // sections' levels as a plain cascade and leaves the DC blocker out; in tilt mode it
    // adds fixed 20 Hz and 20 kHz band limits the engine does not have. So the curve is
    // compared with what the engine makes of a tone wherever those simplifications cost
    // less than 0.02 dB (the low end for the DC blocker, the band ends in tilt mode, and
    // in pass mode where a boosted or cut bell overlaps the low-pass, which the engine
    // adds in parallel).
    struct Case
    {
        const char* what;
        OutFilterSettings settings;
    };

    const Case cases[] = {
        { "defaults", passSettings (20.0f, 0.707f, 632.456f, 0.0f, 0.7f, 20000.0f, 0.707f) },
        { "high- and low-pass, flat bell", passSettings (80.0f, 0.707f, 1000.0f, 0.0f, 1.0f, 9000.0f, 1.2f) },
        { "resonant high-pass", passSettings (200.0f, 3.0f, 632.0f, 0.0f, 0.7f, 20000.0f, 0.707f) },
        { "resonant low-pass", passSettings (20.0f, 0.707f, 632.0f, 0.0f, 0.7f, 2000.0f, 10.0f) },
        { "wide boost", passSettings (20.0f, 0.707f, 1000.0f, 9.0f, 1.0f, 20000.0f, 0.707f) },
        { "narrow boost", passSettings (40.0f, 1.0f, 5000.0f, 12.0f, 17.31f, 20000.0f, 0.707f) },
        { "cut under a low-pass", passSettings (40.0f, 0.707f, 300.0f, -6.0f, 2.0f, 6000.0f, 0.707f) },
        { "widest cut", passSettings (20.0f, 0.707f, 100.0f, -12.0f, 0.3f, 20000.0f, 0.3f) },
        { "both tilts and a bell", tiltSettings (200.0f, 6.0f, 800.0f, -3.0f, 2.0f, 3000.0f, 4.0f) },
        { "bass tilt only", tiltSettings (316.0f, -9.0f, 632.0f, 0.0f, 0.7f, 1264.0f, 0.0f) },
        { "treble tilt, bass tilt below 0.01 dB", tiltSettings (100.0f, 0.005f, 632.0f, 0.0f, 0.7f, 5000.0f, -12.0f) },
        { "tilts at their limits", tiltSettings (20.0f, 12.0f, 2000.0f, 12.0f, 0.3f, 20000.0f, -12.0f) },
    };

    constexpr double negligible = 0.02;
    const OutFilterGeometry geometry (rowWidth, rowHeight);
    int total = 0;

    for (const auto& c : cases)
    {
        const auto engine = engineFilterFor (c.settings, OutFilterResponse::displaySampleRate);
        int compared = 0;

        for (const auto& [frequency, shown] : curveLevels (geometry, c.settings))
        {
            const auto heard = engineResponse (engine, frequency, OutFilterResponse::displaySampleRate);
            const auto bandLimits = c.settings.tiltMode
                                      ? OutFilterResponse::biquadMagDb (frequency, OutFilterResponse::fixedHighPass())
                                            + OutFilterResponse::biquadMagDb (frequency, OutFilterResponse::fixedLowPass())
                                      : 0.0;

            if (std::abs (heard.layoutAsCascade) > negligible || std::abs (heard.dcBlockerDb) > negligible
                || std::abs (bandLimits) > negligible
                || std::abs (heard.heardDb) > 14.9) // beyond 15 dB the curve rests on the plot's edge
                continue;

            EXPECT_NEAR (shown, heard.heardDb, 0.1) << c.what << " at " << frequency << " Hz";
            ++compared;
        }

        EXPECT_GE (compared, 10) << c.what;
        total += compared;
    }

    EXPECT_GT (total, 2500) << "of 12 x 377 points";
}

TEST (OutFilterPlot, TheCurveStaysInsideThePlot)
{
    const OutFilterGeometry geometry (rowWidth, rowHeight);
    const auto bounds = OutFilterPlot::responseCurve (geometry, passSettings (2000.0f, 10.0f, 4000.0f, 12.0f, 17.31f,
                                                                              2100.0f, 10.0f)).getBounds();

    EXPECT_FLOAT_EQ (bounds.getY(), 14.0f);
    EXPECT_FLOAT_EQ (bounds.getBottom(), 111.0f);
    EXPECT_FLOAT_EQ (bounds.getX(), 130.0f);
    EXPECT_FLOAT_EQ (bounds.getRight(), 506.0f);
}

TEST (OutFilterPlot, ATiltBelowOneHundredthOfADecibelIsLeftOut)
{
    // 0.009 dB at a 20 Hz pivot would tilt the highs by nearly 0.009 dB: left out, the
    // curve is exactly that of the bell and the fixed band limits.
    const auto withTilt = tiltSettings (20.0f, 0.009f, 632.0f, 0.0f, 0.7f, 20000.0f, -0.009f);
    const auto without = tiltSettings (20.0f, 0.0f, 632.0f, 0.0f, 0.7f, 20000.0f, 0.0f);
    const auto justAbove = tiltSettings (20.0f, 0.01f, 632.0f, 0.0f, 0.7f, 20000.0f, 0.0f);

    for (const auto f : { 100.0, 1000.0, 10000.0 })
    {
        EXPECT_EQ (OutFilterResponse (withTilt).levelDb (f), OutFilterResponse (without).levelDb (f)) << f;
        EXPECT_NE (OutFilterResponse (justAbove).levelDb (f), OutFilterResponse (without).levelDb (f)) << f;
    }
}

//==============================================================================
TEST (OutFilterPlot, PaintingAgainWithoutAChangeComputesNoCurve)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    auto row = makeOutFilterRow ("Out EQ", fixture.tree);
    row->setSize (rowWidth, rowHeight);

    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 2) << "one curve per channel";

    paintToImage (*row);
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 2);

    fixture.setRaw ("outFiltMidGainA", 5.0f); // linked: B follows
    runMessageLoop();
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 4);

    fixture.setRaw ("outFiltDeltaA", 1.0f); // no filter setting
    runMessageLoop();
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 4);

    row->setLinked (false);
    fixture.setRaw ("outFiltLpB", 3000.0f);
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 5) << "only B's curve changed";

    row->chanButtonB.onClick(); // B shown: the same curves, drawn in other strengths
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 5);

    row->setSize (rowWidth + 40, rowHeight);
    paintToImage (*row);
    EXPECT_EQ (row->getCurveComputationCount(), 7);
}

TEST (OutFilterPlot, PaintsTheShownChannelOverTheOther)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    auto row = makeOutFilterRow ("Out EQ", fixture.tree);
    row->setSize (rowWidth, rowHeight);
    const OutFilterGeometry geometry (rowWidth, rowHeight);
    const juce::Colour colourA (0xffa0d8d0), colourB (0xffe8d090);
    const auto paleText = [] (juce::Colour c) { return c.getBrightness() > 0.8f && c.getSaturation() < 0.25f; };

    // Where "Ch B" is written while unlinked.
    const juce::Rectangle<int> labelB (geometry.x0 + 12, 80, 36, 14);

    // Flat and linked: A's curve along the 0 dB line, no labels.
    auto image = paintToImage (*row);
    EXPECT_GT (countPixels (image, isColour (colourA, 12), { 150, 60, 120, 5 }), 200);
    EXPECT_EQ (countPixels (image, paleText, labelB), 0);

    // B behind a 2 kHz low-pass and shown: at 4 kHz B's curve runs low in full strength
    // over its stop band, A's stays on the 0 dB line in its fainter form; the channel
    // labels appear.
    row->setLinked (false);
    fixture.setRaw ("outFiltLpB", 2000.0f);
    row->chanButtonB.onClick();
    image = paintToImage (*row);

    const auto x = (int) geometry.freqToX (4000.0f);
    const auto yB = (int) geometry.levelToY ((float) OutFilterResponse (row->readSettings (1)).levelDb (4000.0));
    ASSERT_GT (yB, 80);
    EXPECT_GT (countPixels (image, isColour (colourB, 12), { x - 5, yB - 3, 10, 7 }), 10);

    const juce::Colour stopBand (0xff386878);
    const auto faintAOverStopBand = stopBand.interpolatedWith (colourA, 0.65f);
    EXPECT_GT (countPixels (image, isColour (faintAOverStopBand, 10), { x - 10, 58, 20, 9 }), 15);
    EXPECT_EQ (countPixels (image, isColour (colourA, 12), { x - 10, 58, 20, 9 }), 0);
    EXPECT_GT (countPixels (image, paleText, labelB), 20);
}

TEST (OutFilterPlot, TiltModeDrawsThePivotMarkersOnTheTopEdge)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    fixture.setRaw ("outFiltEqModeXA", 1.0f);
    fixture.setRaw ("outFiltEqModeXB", 1.0f);
    auto row = makeOutFilterRow ("Out EQ", fixture.tree);
    row->setSize (rowWidth, rowHeight);
    const OutFilterGeometry geometry (rowWidth, rowHeight);

    const auto image = paintToImage (*row);
    const auto gold = isColour (juce::Colour (0xffd4a84a), 10);
    const auto bassX = (int) geometry.freqToX (316.0f), trebleX = (int) geometry.freqToX (1264.0f);

    const auto bassMarker = juce::Rectangle<int> (bassX - 14, 0, 28, 28);
    const auto trebleMarker = juce::Rectangle<int> (trebleX - 14, 0, 28, 28);
    EXPECT_GT (countPixels (image, gold, bassMarker), 150) << "the gold half with its pale dot";
    EXPECT_GT (countPixels (image, gold, trebleMarker), 5) << "the pale half's gold dot";
    EXPECT_LT (countPixels (image, gold, trebleMarker), 60);
    EXPECT_EQ (countPixels (image, gold, { bassX - 14, 30, 28, 20 }), 0) << "nothing below the markers";
}

TEST (OutFilterPlot, ARowTooSmallForAPlotPaintsOnlyTheChannelLabels)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    fixture.setRaw ("outFiltLpB", 5000.0f);
    auto row = makeOutFilterRow ("Out EQ", fixture.tree);
    ASSERT_FALSE (row->linked);
    row->setSize (rowWidth, 14);

    const auto image = paintToImage (*row);
    const auto plotBackground = isColour (juce::Colour (0xff1c2c34).withAlpha (0.6f), 8);
    EXPECT_EQ (countPixels (image, plotBackground), 0);
    EXPECT_EQ (row->getCurveComputationCount(), 0);

    // The labels' tops reach into the row.
    const auto labelArea = juce::Rectangle<int> (120, 0, 60, 14);
    EXPECT_GT (countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 100; }, labelArea), 5);
}

TEST (OutFilterPlot, AFrequencyLabelThatWouldRunIntoTheLevelLabelsGoesBeforeItsTick)
{
    ScopedPulsotLookAndFeel lookAndFeel;

    struct Case
    {
        int width, height;
        bool tenKBeforeItsTick;
        const char* size;
    };

    // The row in the editor at its default, two in-between, its minimum and its maximum
    // size: only in the lowest plots do -6 and -12 come down to 10k.
    const Case cases[] = {
        { 558, 111, false, "default" },
        { 470, 94, false, "1127 x 724" },
        { 401, 81, true, "960 x 612" },
        { 376, 77, true, "minimum" },
        { 1167, 194, false, "maximum" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const OutFilterGeometry geometry (c.width, c.height);
        const auto labels = OutFilterPlot::axisLabels (geometry);
        const char* const texts[] = { "100", "1k", "10k" };

        for (size_t i = 0; i < labels.frequencies.size(); ++i)
        {
            const auto& label = labels.frequencies[i];
            const auto tick = geometry.freqToX (i == 0 ? 100.0f : (i == 1 ? 1000.0f : 10000.0f));
            const auto before = i == 2 && c.tenKBeforeItsTick;
            EXPECT_EQ (label.text, texts[i]);

            if (before)
                EXPECT_LE (label.inkBounds().getRight(), tick - 1.0f) << label.text;
            else
                EXPECT_GE (label.inkBounds().getX(), tick + 1.0f) << label.text;

            for (const auto& level : labels.levels)
                EXPECT_FALSE (label.inkBounds().expanded (0.5f).intersects (level.inkBounds().expanded (0.5f)))
                    << label.text << " and " << level.text;
        }

        // The level labels stay where they are, right-aligned inside the plot.
        for (const auto& level : labels.levels)
            EXPECT_LE (level.inkBounds().getRight(), (float) geometry.inner().getRight());
    }
}

//==============================================================================
// A change of the filter repaints the part of the plot it moves (the curves, a handle, a
// stop band's edge, the glow) and the frame shows the row as painted whole (but for the
// renderer's own rounding where a shape runs past a clip's edge, two levels at most).
TEST (OutFilterPlot, AChangeRepaintsWhatItMovesAndTheFrameIsTheRowPaintedWhole)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    const auto rowArea = rowWidth * rowHeight;

    struct Case
    {
        const char* what;
        std::function<void (ProcessorFixture&)> setUp, change;
        int mostPixels; // 0: the whole row
    };

    const auto set = [] (std::vector<std::pair<const char*, float>> values)
    {
        return [values] (ProcessorFixture& f)
        {
            for (const auto& [id, value] : values)
                f.setRaw (id, value);
        };
    };

    const auto nothing = [] (ProcessorFixture&) {};
    const auto unlinked = set ({ { "outFiltLpB", 9000.0f } });
    const auto tilted = set ({ { "outFiltEqModeXA", 1.0f }, { "outFiltEqModeXB", 1.0f } });
    const auto lowPassAt5k = set ({ { "outFiltLpA", 5000.0f }, { "outFiltLpB", 5000.0f } });

    const Case cases[] = {
        { "a low-pass a little lower", lowPassAt5k, set ({ { "outFiltLpA", 4700.0f } }), rowArea / 2 },
        { "a low-pass an octave lower", lowPassAt5k, set ({ { "outFiltLpA", 2500.0f } }), rowArea * 3 / 4 },
        { "a high-pass", nothing, set ({ { "outFiltHpA", 60.0f } }), rowArea / 2 },
        { "the bell's frequency", nothing, set ({ { "outFiltMidFreqA", 700.0f } }), 0 },
        { "the bell's gain", nothing, set ({ { "outFiltMidGainA", 3.0f } }), 0 },
        { "the bell's Q", nothing, set ({ { "outFiltMidQA", 2.0f } }), 0 },
        { "a low-pass Q", lowPassAt5k, set ({ { "outFiltLpQA", 3.0f } }), 0 },
        { "the other channel's low-pass", unlinked, set ({ { "outFiltLpB", 7000.0f } }), rowArea / 2 },
        { "the other channel's bell", unlinked, set ({ { "outFiltMidGainB", -5.0f } }), 0 },
        { "a bass tilt", tilted, set ({ { "outFiltBassTiltGainA", 4.0f } }), 0 },
        { "a treble tilt's pivot", tilted, set ({ { "outFiltTrebTiltFreqA", 2000.0f } }), 0 },
        { "the other channel's tilt", [&] (ProcessorFixture& f) { tilted (f); f.setRaw ("outFiltBassTiltGainB", 2.0f); },
          set ({ { "outFiltBassTiltFreqB", 500.0f } }), 0 },
        { "the EQ mode", nothing, set ({ { "outFiltEqModeXA", 1.0f } }), 0 },
        { "the route and the delta", nothing, set ({ { "outFiltRouteA", 1.0f }, { "outFiltDeltaA", 1.0f } }), rowArea / 4 },
    };

    for (const auto& c : cases)
    {
        ProcessorFixture fixture;
        c.setUp (fixture);
        auto row = makeOutFilterRow ("Out EQ", fixture.tree);
        row->setSize (rowWidth, rowHeight);
        RepaintingWindow window (*row);
        auto frame = window.makeFrame();
        window.paintWhatWasRepainted (frame);

        c.change (fixture);
        runMessageLoop();
        const auto pixels = window.paintWhatWasRepainted (frame);

        EXPECT_EQ (window.countPixelsLeftBehind (frame, 2), 0) << c.what;
        EXPECT_GT (pixels, 0) << c.what;
        EXPECT_LE (pixels, c.mostPixels > 0 ? c.mostPixels : rowArea) << c.what;
    }
}

// A host sweeping the low-pass from the audio thread, followed at each poll: far below the
// cutoff the curve moves by less than the renderer can show, which is left as it is and
// never adds up to a visible difference.
TEST (OutFilterPlot, ALowPassSweptByTheHostIsFollowedFrameByFrame)
{
    ScopedPulsotLookAndFeel lookAndFeel;
    ProcessorFixture fixture;
    auto row = makeOutFilterRow ("Out EQ", fixture.tree);
    row->setSize (rowWidth, rowHeight);
    RepaintingWindow window (*row);
    auto frame = window.makeFrame();
    window.paintWhatWasRepainted (frame);
    auto& lowPass = parameter (fixture.processor, "outFiltLpA");
    int pixels = 0;

    for (int step = 0; step < 120; ++step)
    {
        const auto frequency = 600.0f * std::pow (2.0f, 5.0f * (float) (step < 60 ? step : 120 - step) / 60.0f);
        std::thread host ([&] { lowPass.setValueNotifyingHost (lowPass.convertTo0to1 (frequency)); });
        host.join();
        PollClock::pollNow();
        runMessageLoop();
        pixels += window.paintWhatWasRepainted (frame);
        ASSERT_EQ (window.countPixelsLeftBehind (frame, 2), 0) << "step " << step << ", " << frequency << " Hz";
    }

    EXPECT_LT (pixels / 120, rowWidth * rowHeight / 2) << "less than half the row a frame";
    EXPECT_EQ (fixture.raw ("outFiltLpB"), fixture.raw ("outFiltLpA")) << "B followed while linked";
}
