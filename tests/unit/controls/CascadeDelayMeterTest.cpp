// The echo display: cascades rebuilt from the published onset counters and delays, their
// amplitudes, lanes, hues and drift, and how the owner's modes change the picture.

#include "tests/helpers/ControlTestSupport.h"
#include "ui/controls/CascadeDelayMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pulsotrope::testing;

namespace
{
const juce::Colour background (0xff0a1018);

/** A display of the editor's reference size, connected to published values of its own. */
struct Display
{
    Display()
    {
        meter.setSize (626, 313); // c = 313, lane height 15.65, dot radius 3.5
        meter.onsetCountSourceA = &onsetsA;
        meter.onsetCountSourceB = &onsetsB;
        meter.delaySourceA = &delayA;
        meter.delaySourceB = &delayB;
        meter.stopTimer(); // the tests tick it themselves
        meter.lastTickMs = now;
    }

    void tickAt (double ms)
    {
        now = ms;
        meter.tick (now);
    }

    void onsetA (float delayMs) { delayA = delayMs; ++onsetsA; }
    void onsetB (float delayMs) { delayB = delayMs; ++onsetsB; }

    const CascadeLane& lane (int i) const { return meter.lanes[(size_t) i]; }

    std::atomic<int> onsetsA { 0 }, onsetsB { 0 };
    std::atomic<float> delayA { 0.0f }, delayB { 0.0f };
    double now = 100000.0;
    CascadeDelayMeter meter;
};

std::vector<float> amplitudesOf (const CascadeLane& lane)
{
    std::vector<float> amplitudes;
    for (const auto& dot : lane.dots)
        amplitudes.push_back (dot.amplitude);
    return amplitudes;
}

void expectAmplitudes (const CascadeLane& lane, const std::vector<float>& expected, const char* what)
{
    const auto actual = amplitudesOf (lane);
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-4f) << what << ", dot " << i;
}

float hueDistance (float a, float b)
{
    const auto d = std::abs (a - b);
    return juce::jmin (d, 1.0f - d);
}

bool isDotColour (juce::Colour pixel, float hue)
{
    return pixel.getAlpha() == 255 && hueDistance (pixel.getHue(), hue) < 0.03f && pixel.getSaturation() > 0.4f
        && pixel.getBrightness() > 0.6f;
}
} // namespace

TEST (CascadeDelayMeter, AnOnsetOfAStartsACascadeThatEchoesEveryDelayAndDrifts)
{
    Display display;
    display.onsetA (500.0f);
    const auto start = display.now;
    display.tickAt (start);

    const auto& lane = display.lane (0);
    EXPECT_EQ (lane.channel, 0);
    EXPECT_TRUE (lane.active);
    EXPECT_FLOAT_EQ (lane.decay, 0.33f) << "no feedback source: the fallback";
    expectAmplitudes (lane, { 0.9f }, "at the onset");
    EXPECT_FLOAT_EQ (display.meter.flash, 0.7f) << "lit and faded once in the same tick";
    EXPECT_FLOAT_EQ (lane.dots[0].ageMs, 0.0f);

    // The fallback factor: 0.9, then 0.297, 0.098, 0.032; the next (0.0107) is too faint.
    struct Step
    {
        double atMs;
        std::vector<float> amplitudes;
        bool active;
    };

    const Step steps[] = {
        { 499.0, { 0.9f }, true },
        { 500.0, { 0.9f, 0.297f }, true },
        { 1000.0, { 0.9f, 0.297f, 0.09801f }, true },
        { 1500.0, { 0.9f, 0.297f, 0.09801f, 0.032343f }, false },
        { 2000.0, { 0.9f, 0.297f, 0.09801f, 0.032343f }, false },
        { 3000.0, { 0.9f, 0.297f, 0.09801f, 0.032343f }, false }, // the onset dot is 3000 ms old: kept
        { 3001.0, { 0.297f, 0.09801f, 0.032343f }, false },       // and then gone
        { 4501.0, {}, false },
    };

    for (const auto& step : steps)
    {
        display.tickAt (start + step.atMs);
        const auto label = juce::String (step.atMs) + " ms";
        expectAmplitudes (lane, step.amplitudes, label.toRawUTF8());
        EXPECT_EQ (lane.active, step.active) << step.atMs;
    }
}

TEST (CascadeDelayMeter, TheDecayFactorFollowsItsSourceAndStaysBelowOne)
{
    struct Case
    {
        float feedback;
        float decay;
        int echoes; // before the amplitude falls below 0.02
    };

    const Case cases[] = {
        { 0.5f, 0.5f, 5 },   // 0.45 0.225 0.1125 0.05625 0.028
        { 0.0f, 0.0f, 0 },
        { -0.3f, 0.0f, 0 },
        { 1.0f, CascadeDelayMeter::maxDecay, 74 }, // 0.855 * 0.95^73 = 0.0204
        { 4.0f, CascadeDelayMeter::maxDecay, 74 },
    };

    for (const auto& c : cases)
    {
        Display display;
        std::atomic<float> feedback { c.feedback };
        display.meter.feedbackSource = &feedback;
        display.onsetA (10.0f);
        display.tickAt (display.now + 33.0);
        EXPECT_FLOAT_EQ (display.lane (0).decay, c.decay) << c.feedback;

        int echoes = 0;
        for (int tick = 1; tick <= 200 && display.lane (0).active; ++tick)
        {
            const auto before = display.lane (0).dots.size();
            display.tickAt (display.now + 10.0); // one echo per tick
            echoes += (int) (display.lane (0).dots.size() - before);
        }

        EXPECT_FALSE (display.lane (0).active) << c.feedback << ": every cascade ends";
        EXPECT_EQ (echoes, c.echoes) << c.feedback;
    }
}

TEST (CascadeDelayMeter, AStalledMessageThreadCannotMakeOneTickRunAway)
{
    Display display;
    std::atomic<float> feedback { 1.0f };
    display.meter.feedbackSource = &feedback;
    display.onsetA (0.001f); // a millionth of the stall per echo
    display.tickAt (display.now + 33.0);

    // The thread comes back after a second: a million echoes fell due meanwhile.
    display.tickAt (display.now + 1000.0);
    EXPECT_EQ (display.lane (0).dots.size(), (size_t) CascadeDelayMeter::maxEchoesPerTick + 1);
    EXPECT_FALSE (display.lane (0).active) << "the skipped echoes took the cascade below the faintest";
}

TEST (CascadeDelayMeter, LanesAreTakenInTurnWithHuesOfTheirOwn)
{
    Display display;

    // Onsets of A and B in one tick: two consecutive lanes, the flash takes the second hue.
    display.onsetA (400.0f);
    display.onsetB (300.0f);
    display.tickAt (display.now + 33.0);
    EXPECT_EQ (display.lane (0).channel, 0);
    EXPECT_FLOAT_EQ (display.lane (0).delayMs, 400.0f);
    EXPECT_EQ (display.lane (1).channel, 1);
    EXPECT_FLOAT_EQ (display.lane (1).delayMs, 300.0f);
    EXPECT_FLOAT_EQ (display.lane (0).hue, 0.0f);
    EXPECT_FLOAT_EQ (display.lane (1).hue, 0.025f);
    EXPECT_FLOAT_EQ (display.meter.flashHue, 0.025f);

    // Many onsets between two ticks start one cascade.
    display.onsetsA += 5;
    display.tickAt (display.now + 33.0);
    EXPECT_EQ (display.meter.nextLane, 3);

    // 18 more fill the lanes; the 21st cascade takes lane 0 although it still has dots.
    for (int i = 0; i < 17; ++i)
    {
        display.onsetA (5000.0f);
        display.tickAt (display.now + 33.0);
    }

    EXPECT_EQ (display.meter.nextLane, 0);
    EXPECT_FALSE (display.lane (0).dots.empty());
    display.onsetB (250.0f);
    display.tickAt (display.now + 33.0);
    EXPECT_EQ (display.lane (0).channel, 1);
    EXPECT_FLOAT_EQ (display.lane (0).delayMs, 250.0f);
    expectAmplitudes (display.lane (0), { 0.9f }, "reused lane");
    EXPECT_NEAR (display.lane (0).hue, 20 * 0.025f, 1e-5f);
    EXPECT_EQ (display.meter.nextLane, 1);

    // The hue wraps around after 40 cascades.
    for (int i = 0; i < 19; ++i)
    {
        display.onsetA (5000.0f);
        display.tickAt (display.now + 33.0);
    }
    EXPECT_LT (hueDistance (display.meter.nextHue, 0.0f), 1e-4f);
}

TEST (CascadeDelayMeter, AnOnsetWithoutADelayStartsNothingAndIsNotRemembered)
{
    Display display;
    display.onsetA (0.0f);
    display.tickAt (display.now + 33.0);
    EXPECT_TRUE (display.lane (0).dots.empty());
    EXPECT_EQ (display.meter.lastOnsetCountA, 1);

    display.delayA = 300.0f; // the delay arrives, the onset does not come again
    display.tickAt (display.now + 33.0);
    EXPECT_TRUE (display.lane (0).dots.empty());
    EXPECT_EQ (display.meter.nextLane, 0);

    display.meter.delaySourceB = nullptr;
    display.onsetB (300.0f);
    display.tickAt (display.now + 33.0);
    EXPECT_EQ (display.meter.nextLane, 0) << "no delay source for B";
    EXPECT_EQ (display.meter.lastOnsetCountB, 1);
}

TEST (CascadeDelayMeter, DotsDriftOutwardsWithTrailsTowardsTheCentre)
{
    Display display;
    display.onsetA (10000.0f); // no echo in the next seconds
    display.onsetB (10000.0f);
    display.tickAt (display.now + 33.0);
    display.tickAt (display.now + 1500.0 - 33.0); // both onset dots are 1500 ms old
    display.meter.flash = 0.0f;

    const auto image = paintToImage (display.meter);
    const auto yA = (int) (0.5f * 313.0f / 20.0f), yB = (int) (1.5f * 313.0f / 20.0f);

    // Half-way out: A at 313 - 156.5, B at 313 + 156.5.
    EXPECT_TRUE (isDotColour (image.getPixelAt (156, yA), 0.0f)) << image.getPixelAt (156, yA).toDisplayString (true);
    EXPECT_TRUE (isDotColour (image.getPixelAt (469, yB), 0.025f));
    EXPECT_EQ (image.getPixelAt (469, yA), background) << "A drifts left only";
    EXPECT_EQ (image.getPixelAt (140, yA), background) << "no trail outwards";

    // The trail (half an echo interval, capped by the age: 156.5 px) fades towards the centre.
    const auto near = image.getPixelAt (170, yA), far = image.getPixelAt (290, yA);
    EXPECT_GT (near.getRed(), far.getRed());
    EXPECT_GT ((int) far.getRed(), (int) background.getRed());
    EXPECT_EQ (image.getPixelAt (320, yA), background);
}

TEST (CascadeDelayMeter, ShortDelaysAndYoungDotsHaveNoTrail)
{
    // c = 313: a trail of at most 1 px for dots up to 3000 / 313 ms old, or for every dot of
    // a lane whose delay is at most 6000 / 313 ms.
    struct Case
    {
        float delayMs;
        double ageMs;
        bool trail;
    };

    const Case cases[] = {
        { 10000.0f, 9.0, false },
        { 10000.0f, 100.0, true },
        { 19.0f, 2000.0, false },
        { 100.0f, 2000.0, true },
    };

    for (const auto& c : cases)
    {
        Display display;
        display.onsetA (c.delayMs);
        display.tickAt (display.now);
        display.tickAt (display.now + c.ageMs);
        display.meter.flash = 0.0f;

        // Keep only the onset dot, so the test looks at one trail.
        auto& lane = display.meter.lanes[0];
        lane.dots.resize (1);
        lane.active = false;

        const auto image = paintToImage (display.meter);
        const auto x = 313.0f - (float) c.ageMs / 3000.0f * 313.0f;
        const auto trailPixel = image.getPixelAt ((int) (x + 4.5f), 7); // just beside the dot
        EXPECT_EQ (trailPixel != background, c.trail) << c.delayMs << " ms, " << c.ageMs << " ms old";
    }
}

TEST (CascadeDelayMeter, TheCentreFlashMarksEachStartAndFades)
{
    Display display;
    display.onsetB (300.0f);
    display.tickAt (display.now + 33.0);

    const auto image = paintToImage (display.meter);
    const auto flashColour = juce::Colour::fromHSV (0.0f, 0.3f, 1.0f, 0.7f); // the first hue, faded once
    EXPECT_TRUE (closeTo (image.getPixelAt (313, 300), background.overlaidWith (flashColour), 3));
    EXPECT_EQ (image.getPixelAt (318, 300), background) << "4 px wide at this height";

    for (int tick = 0; tick < 12; ++tick)
        display.tickAt (display.now + 33.0);

    EXPECT_LT (display.meter.flash, 0.01f);
    EXPECT_EQ (paintToImage (display.meter).getPixelAt (313, 300), background);
}

TEST (CascadeDelayMeter, TheOwnersSwitchesChangeThePicture)
{
    Display display;
    display.onsetA (10000.0f);
    display.tickAt (display.now + 33.0);
    display.tickAt (display.now + 1467.0); // the dot is 1500 ms old, at x = 156.5

    struct Case
    {
        const char* what;
        bool displayOn, noBackground;
        float alpha;
        juce::Colour corner; // inside the rounded box
        bool dot;
    };

    const Case cases[] = {
        { "SANE: opaque box with the dots", true, false, 1.0f, background, true },
        { "FAFO: faint overlay without background", true, true, 0.3f, juce::Colour(), true },
        { "display off: the box only", false, false, 1.0f, background, false },
        { "display off in FAFO: nothing", false, true, 0.3f, juce::Colour(), false },
    };

    for (const auto& c : cases)
    {
        display.meter.displayOn = c.displayOn;
        display.meter.noBackground = c.noBackground;
        display.meter.setAlpha (c.alpha);

        const auto image = paintToImage (display.meter);
        EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), c.corner.getARGB()) << c.what;

        const auto dotPixel = image.getPixelAt (156, 7);
        if (! c.dot)
            EXPECT_EQ (dotPixel.getARGB(), c.corner.getARGB()) << c.what;
        else if (c.noBackground)
            EXPECT_NEAR (dotPixel.getAlpha(), 0.3f * 0.9f * 255.0f, 8.0f) << c.what;
        else
            EXPECT_TRUE (isDotColour (dotPixel, 0.0f)) << c.what;
    }
}

TEST (CascadeDelayMeter, EachTickRepaintsWhatChangedAndLittleElse)
{
    for (const bool faint : { false, true })
    {
        Display display;
        display.meter.noBackground = faint;
        display.meter.opacity = faint ? 0.3f : 1.0f;
        const auto wholeArea = display.meter.getWidth() * display.meter.getHeight();
        auto before = paintToImage (display.meter);
        int repaintedPixels = 0;

        // Every lane taken and taken again, cascades ending and dots leaving the edge.
        for (int tick = 0; tick < 200; ++tick)
        {
            if (tick % 9 == 0)
                display.onsetA (tick % 2 == 0 ? 250.0f : 700.0f);
            if (tick % 13 == 4)
                display.onsetB (180.0f);

            display.tickAt (display.now + 33.0);
            const auto after = paintToImage (display.meter);
            const auto& repainted = display.meter.getLastRepaintedAreas();

            for (int y = 0; y < after.getHeight(); ++y)
                for (int x = 0; x < after.getWidth(); ++x)
                    if (after.getPixelAt (x, y) != before.getPixelAt (x, y))
                    {
                        ASSERT_TRUE (repainted.containsPoint ({ x, y })) << "tick " << tick << " at " << x << ", " << y;
                    }

            for (const auto& area : repainted)
                repaintedPixels += area.getWidth() * area.getHeight();

            before = after;
        }

        EXPECT_LT (repaintedPixels, 200 * wholeArea / 4) << "the lanes' stretches, not the whole display";
    }

    Display idle;
    idle.tickAt (idle.now + 33.0);
    EXPECT_TRUE (idle.meter.getLastRepaintedAreas().isEmpty()) << "an empty display repaints nothing";
}

TEST (CascadeDelayMeter, TheBoxIsTheRoundedRectangleItsPartsAddUpTo)
{
    // The box is filled in pieces (straight parts as rectangles, the corners as the rounded
    // shape within them): the pixels of one rounded rectangle, whole or through any clip.
    // (In the display's last column JUCE's renderer gives the whole shape 255/256 of its
    // cover, as it does to any shape reaching the right edge of the clip; the pieces there
    // may be a level or two more opaque.)
    Display display;
    display.meter.setSize (300, 150);
    juce::Image reference (juce::Image::ARGB, 300, 150, true);
    {
        juce::Graphics g (reference);
        g.setColour (background);
        g.fillRoundedRectangle (0.0f, 0.0f, 300.0f, 150.0f, 150.0f / 313.0f * 4.0f);
    }

    const juce::Rectangle<int> clips[] = { { 0, 0, 300, 150 }, { 0, 0, 7, 7 }, { 290, 140, 10, 10 }, { 1, 60, 298, 3 } };

    for (const auto& clip : clips)
    {
        juce::Image image (juce::Image::ARGB, 300, 150, true);
        {
            juce::Graphics g (image);
            g.reduceClipRegion (clip);
            display.meter.paint (g);
        }

        for (int y = clip.getY(); y < clip.getBottom(); ++y)
        {
            for (int x = clip.getX(); x < clip.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y), expected = reference.getPixelAt (x, y);

                if (x < 299)
                    ASSERT_EQ (pixel, expected) << clip.toString() << " at " << x << ", " << y;
                else
                    ASSERT_TRUE (closeTo (pixel, expected, 2)) << clip.toString() << " at " << x << ", " << y;
            }
        }
    }
}

TEST (CascadeDelayMeter, ClearingEmptiesTheLanesUntilTheNextOnset)
{
    Display display;
    display.onsetA (200.0f);
    display.onsetB (200.0f);
    display.tickAt (display.now + 33.0);
    display.tickAt (display.now + 400.0);

    display.meter.clearLanes();
    for (const auto& lane : display.meter.lanes)
    {
        EXPECT_TRUE (lane.dots.empty());
        EXPECT_FALSE (lane.active);
        EXPECT_EQ (lane.delayMs, 0.0f);
    }

    display.tickAt (display.now + 600.0);
    EXPECT_EQ (countPixels (paintToImage (display.meter), [] (juce::Colour c) { return c != background; },
                            { 4, 4, 618, 305 }),
               0);

    display.onsetA (200.0f);
    display.tickAt (display.now + 33.0);
    EXPECT_EQ (display.lane (2).dots.size(), 1u);
}

TEST (CascadeDelayMeter, ClicksPassThroughAndTheTimerRunsAt33Ms)
{
    CascadeDelayMeter meter;
    bool interceptsSelf = true, interceptsChildren = false;
    meter.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);
    EXPECT_FALSE (interceptsSelf);
    EXPECT_TRUE (interceptsChildren);
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);
    EXPECT_TRUE (meter.displayOn);
    EXPECT_FALSE (meter.noBackground);
}

TEST (CascadeDelayMeter, TakesTheMouseOnlyWhileItsBoxHidesWhatLiesBeneath)
{
    juce::Component owner;
    juce::TextButton beneath;
    CascadeDelayMeter meter;
    meter.stopTimer();
    owner.setSize (626, 313);
    beneath.setBounds (owner.getLocalBounds());
    meter.setBounds (owner.getLocalBounds());
    owner.addAndMakeVisible (beneath);
    owner.addAndMakeVisible (meter);
    owner.setVisible (true);

    struct Case
    {
        bool noBackground;
        float opacity;
        bool displayOn;
        bool meterTakesIt;
    };

    const Case cases[] = {
        { false, 1.0f, true, true },   // the owner's SANE box
        { false, 1.0f, false, true },  // switched off: the box stays
        { true, 0.3f, true, false },   // the owner's FAFO overlay
        { true, 1.0f, true, false },   // no box
        { false, 0.3f, true, false },  // a box that lets what is beneath show
    };

    for (const auto& c : cases)
    {
        meter.noBackground = c.noBackground;
        meter.opacity = c.opacity;
        meter.displayOn = c.displayOn;
        SCOPED_TRACE (juce::String (c.noBackground ? "no box" : "box") + " at " + juce::String (c.opacity)
                      + (c.displayOn ? "" : ", display off"));

        for (const auto& p : { juce::Point<int> (1, 1), juce::Point<int> (313, 150), juce::Point<int> (624, 311) })
            EXPECT_EQ (owner.getComponentAt (p), c.meterTakesIt ? static_cast<juce::Component*> (&meter) : &beneath);
    }
}

TEST (CascadeDelayMeter, ReadsTheProcessorsPublishedValues)
{
    ProcessorFixture fixture;
    CascadeDelayMeter meter;
    meter.stopTimer();
    meter.onsetCountSourceA = &fixture.processor.onsetCountA;
    meter.onsetCountSourceB = &fixture.processor.onsetCountB;
    meter.delaySourceA = &fixture.processor.delayMsA;
    meter.delaySourceB = &fixture.processor.delayMsB;
    meter.lastOnsetCountA = fixture.processor.onsetCountA.load();
    meter.lastOnsetCountB = fixture.processor.onsetCountB.load();

    fixture.processor.delayMsB = 250.0f;
    ++fixture.processor.onsetCountB;
    meter.timerCallback();
    EXPECT_EQ (meter.lanes[0].channel, 1);
    EXPECT_FLOAT_EQ (meter.lanes[0].delayMs, 250.0f);
}
