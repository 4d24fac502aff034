/*
 * Tests three polling displays: MeterBar, LEDComponent and DelayReadout each read a published
 * value through their source pointer when timerCallback runs, keep their own copy (level, glow
 * with lastCount, shownMs) and paint from that copy. The tests call timerCallback by hand instead
 * of running a timer, so each tick is deterministic. They then inspect the copy directly or paint
 * the component into an image and measure its pixels. Sources are either local atomics or the
 * processor's published fields, reached through ProcessorFixture.
 */
#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/DelayReadout.h"
#include "ui/controls/LEDComponent.h"
#include "ui/controls/MeterBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pulsotrope::testing;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/** The filled width along the bar's middle row, in pixels. */
int filledWidth (const juce::Image& image)
{
    int width = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt (x, image.getHeight() / 2).getAlpha() > 127)
            width = x + 1;
    return width;
}
} // namespace

TEST (MeterBar, WidthAndZoneColourFollowTheLevel)
{
    struct Case
    {
        float peak;
        int width;        // of 144 px: -60 dB empty, +12 dB full
        juce::uint32 colour;
    };

    // Worked: 144 pixels over 72 dB is 2 per dB. 1.0 is 0 dB, 60 above the floor, so 120 pixels.
    // 0.5 is −6.02 dB, giving 53.98 × 2 ≈ 108. 0.25 gives 47.96 × 2 ≈ 96. 0.6 is −4.44 dB, giving
    // 55.56 × 2 ≈ 111.
    const Case cases[] = {
        { 1.0f, 120, 0xff882828 },   // 0 dB: 60/72 of the width
        { 0.5f, 108, 0xff88882e },   // -6.02 dB lies in the -12..-6 zone
        { 0.25f, 96, 0xff28522e },   // -12.04 dB
        { 0.6f, 111, 0xff885028 },   // -4.4 dB
        { 5.0f, 144, 0xff882828 },   // beyond +12 dB: full
        { 0.001f, 0, 0 },            // -60 dB: empty
        { 0.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // A fresh bar for each case: one tick takes the peak at once, so level equals the
        // published value before painting.
        std::atomic<float> published { c.peak };
        MeterBar bar;
        bar.setBounds (0, 0, 144, 10);
        bar.source = &published;
        bar.timerCallback();

        const auto image = paintToImage (bar);
        EXPECT_NEAR (filledWidth (image), c.width, 1) << c.peak;

        if (c.width > 0)
        {
            // Row 5 is the middle of the 10-pixel bar; the exact ARGB comparison at mid-fill
            // requires each zone to be one flat colour.
            EXPECT_EQ (image.getPixelAt (c.width / 2, 5).getARGB(), c.colour) << c.peak;
        }
    }
}

TEST (MeterBar, RisesAtOnceAndFallsByAFactorPerTick)
{
    ProcessorFixture fixture;
    auto& published = fixture.processor.meterWetA;
    published = 1.0f;
    MeterBar bar;
    bar.source = &published;

    bar.timerCallback();
    EXPECT_FLOAT_EQ (bar.level, 1.0f);

    published = 0.0f;
    for (int tick = 0; tick < 20; ++tick)
        bar.timerCallback();
    // 0.92^20 ≈ 0.189; 20 ticks in 0.66 s puts the ticks about 33 ms apart.
    EXPECT_NEAR (bar.level, std::pow (0.92f, 20.0f), 1e-5f); // about 0.19 after 0.66 s

    published = 0.5f;
    bar.timerCallback();
    // A peak above the decayed level (0.5 > 0.19) replaces it on the same tick.
    EXPECT_FLOAT_EQ (bar.level, 0.5f);
}

TEST (MeterBar, NonFiniteLevelsCountAsSilence)
{
    std::atomic<float> published { 1.0f };
    MeterBar bar;
    bar.setBounds (0, 0, 144, 10);
    bar.source = &published;
    bar.timerCallback();

    // NaN and infinity must both leave level finite and below the earlier 1.0, so infinity is not
    // taken as a very high peak.
    for (const auto bad : { notANumber, std::numeric_limits<float>::infinity() })
    {
        published = bad;
        bar.timerCallback();
        EXPECT_TRUE (std::isfinite (bar.level));
        EXPECT_LT (bar.level, 1.0f);
    }

    published = 0.0f;
    // 0.92^200 ≈ 6e-8, far below the −60 dB floor, so the bar draws nothing.
    for (int tick = 0; tick < 200; ++tick)
        bar.timerCallback();
    EXPECT_EQ (filledWidth (paintToImage (bar)), 0);
}

TEST (MeterBar, WithoutASourceKeepsItsState)
{
    MeterBar bar;
    bar.level = 0.5f;
    // With source left null, the tick neither reads nor decays, so level stays exactly as it was
    // set.
    bar.timerCallback();
    EXPECT_FLOAT_EQ (bar.level, 0.5f);
}

//==============================================================================
TEST (LEDComponent, FlashesOnEachCounterChangeAndFades)
{
    ProcessorFixture fixture;
    auto& onsets = fixture.processor.onsetCountB;
    onsets = 7;
    LEDComponent light;
    light.setBounds (0, 0, 12, 12);
    light.source = &onsets;
    // Setting lastCount to the counter's current value makes the first tick see no change, so glow
    // stays at 0.
    light.lastCount = 7; // connected to a running counter: no flash

    light.timerCallback();
    EXPECT_FLOAT_EQ (light.glow, 0.0f);

    onsets = 10; // more than one onset between two ticks
    light.timerCallback();
    // A jump of three onsets still gives one full flash: glow goes to 1 and lastCount catches up
    // with the new count.
    EXPECT_FLOAT_EQ (light.glow, 1.0f);
    EXPECT_EQ (light.lastCount, 10);
    EXPECT_TRUE (closeTo (paintToImage (light).getPixelAt (6, 6), light.lampColour, 2));

    for (int tick = 0; tick < 8; ++tick)
        light.timerCallback();
    // 0.75^8 ≈ 0.1001, so each tick multiplies glow by 0.75.
    EXPECT_NEAR (light.glow, 0.1f, 0.001f); // 0.75^8

    light.glow = 0.0f;
    // At zero glow the centre pixel still shows the lamp colour at 0.35 brightness, so an idle
    // light is dim rather than dark.
    EXPECT_TRUE (closeTo (paintToImage (light).getPixelAt (6, 6), light.lampColour.withMultipliedBrightness (0.35f), 2));

    onsets = 11;
    light.timerCallback();
    EXPECT_FLOAT_EQ (light.glow, 1.0f);
}

//==============================================================================
TEST (DelayReadout, ShowsWholeMillisecondsAndIgnoresSmallMoves)
{
    struct Step
    {
        float published;
        float shown;
        const char* text;
    };

    // Traced: shownMs moves only when the new value is more than 0.5 away, so 120.4 and 119.5
    // (exactly 0.5 away) keep 120, while 120.9 and 121.6 move. The text truncates toward zero, so
    // −0.4 reads "0" with no sign. A non-finite value sets shownMs to 0, and 4000 afterwards moves
    // again.
    const Step steps[] = {
        { 120.0f, 120.0f, "120" },
        { 120.4f, 120.0f, "120" },  // within 0.5 ms: kept
        { 119.5f, 120.0f, "120" },
        { 120.9f, 120.9f, "120" },  // truncated, not rounded
        { 121.6f, 121.6f, "121" },
        { -3.7f, -3.7f, "-3" },     // toward zero
        { -0.4f, -0.4f, "0" },
        { 4000.0f, 4000.0f, "4000" },
        { notANumber, 0.0f, "0" },  // a non-finite delay reads as 0
        { 4000.0f, 4000.0f, "4000" },
        { std::numeric_limits<float>::infinity(), 0.0f, "0" },
    };

    ProcessorFixture fixture;
    auto& published = fixture.processor.delayMsA;
    DelayReadout readout ("A");
    readout.source = &published;

    for (const auto& step : steps)
    {
        published = step.published;
        readout.timerCallback();
        EXPECT_FLOAT_EQ (readout.shownMs, step.shown) << step.published;
        EXPECT_EQ (readout.getNumberText(), step.text) << step.published;
    }
}

TEST (DelayReadout, DrawsCaptionLeftAndNumberCentred)
{
    ScopedPulsotLookAndFeel installed;
    std::atomic<float> published { 250.0f };
    DelayReadout readout ("B");
    readout.setBounds (0, 0, 120, 30);
    readout.source = &published;
    readout.timerCallback();

    const auto image = paintToImage (readout);
    // The number is found by its accent colour and the caption by bright, nearly grey pixels, so
    // the two are told apart by colour alone.
    const auto numberInk = boundsOfPixels (image, isColour (readout.accentColour, 12));
    const auto captionInk = boundsOfPixels (image, [] (juce::Colour c)
                                            { return c.getBrightness() > 0.7f && c.getSaturation() < 0.2f; });

    ASSERT_FALSE (numberInk.isEmpty());
    ASSERT_FALSE (captionInk.isEmpty());
    EXPECT_LT (captionInk.getRight(), numberInk.getX());
    EXPECT_LT (captionInk.getX(), 12);
    EXPECT_NEAR (numberInk.getCentreY(), 15, 3);
    // Starting past x = 30 in the 120-pixel box shows that the number is not packed against the
    // caption.
    EXPECT_GT (numberInk.getX(), 30); // number and unit are centred together
    // (60, 2) lies above the text, so it reads the opaque background colour.
    EXPECT_EQ (image.getPixelAt (60, 2).getARGB(), 0xff121820u);
}
