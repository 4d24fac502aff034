// The editor repainted as a window repaints it, piece by piece, against the editor painted
// whole: every frame is the same picture, pixel for pixel, while the cascades play over
// the panels, the meters move and the initials logo fades, and while a host automates
// parameters, which repaints only what the new values change.

#include "tests/helpers/AutomationLanes.h"
#include "tests/helpers/CascadeOnsets.h"
#include "tests/helpers/RepaintingWindow.h"
#include "tests/unit/editor/EditorFixture.h"
#include "ui/controls/ComponentImageCache.h"
#include "ui/controls/PollClock.h"
#include "ui/editor/PiecewisePainter.h"

#include <gtest/gtest.h>

#include <utility>

using namespace pulsotrope::testing;

namespace
{
using P = PulsotropeProcessor;

juce::Image paintWhole (juce::Component& component, float scale = 1.0f)
{
    const auto size = (component.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

/** The number of pixels in which two images differ by more than JUCE's renderer differs
    from itself at the edge of a clip, and the first of them. (A shape that runs past the
    right edge of the clip's bounds loses 1/256 of its cover in the last column there, so
    the same picture painted through other clips may differ by a level or two in a column.) */
struct Difference
{
    int pixels = 0;
    juce::Point<int> first;
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    constexpr int tolerance = 2;
    Difference d;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! closeTo (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance) && d.pixels++ == 0)
                d.first = { x, y };

    return d;
}

/** A component that paints a picture of its own over a part of it and changes it. */
struct Picture : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkslategrey);
        g.setColour (colour);
        g.fillEllipse (getLocalBounds().toFloat().reduced (3.5f));
    }

    juce::Colour colour = juce::Colours::orange;
};
} // namespace

TEST (EditorRepaint, EachFramePaintedPieceByPieceIsTheEditorPaintedWhole)
{
    for (const bool fafo : { false, true })
    {
        EditorFixture fixture;

        if (fafo)
            fixture.processor.apvts.getParameter (P::PID_FAFO_MODE)->setValueNotifyingHost (1.0f);

        auto& editor = fixture.open();
        editor.cascadeMeter.stopTimer();
        RepaintingWindow window (editor);
        auto frame = window.makeFrame();
        window.paintWhatWasRepainted (frame); // the whole window, once
        auto now = editor.cascadeMeter.lastTickMs;
        int pixelsPainted = 0;

        // Long enough for every lane to be taken and reused, and for dots to leave the edge.
        for (int tick = 0; tick < 160; ++tick)
        {
            publishCascadeOnsets (fixture.processor, tick);
            fixture.processor.meterInA = 0.2f + 0.1f * (float) (tick % 7);
            fixture.processor.meterWetB = 0.1f + 0.05f * (float) (tick % 11);
            now += CascadeDelayMeter::tickIntervalMs;
            editor.cascadeMeter.tick (now);

            if (tick % 5 == 0)
                runMessageLoopFor (40); // the meters', lights' and logo's own timers

            pixelsPainted += window.paintWhatWasRepainted (frame);

            if (tick % 8 == 0 || tick > 150)
            {
                const auto d = compare (frame, paintWhole (editor));
                ASSERT_EQ (d.pixels, 0) << (fafo ? "FAFO" : "SANE") << ", tick " << tick << ", first at "
                                        << d.first.toString();
            }
        }

        // The lanes' stretches, not the display's whole area, on every tick.
        EXPECT_LT (pixelsPainted, 160 * editor.cascadeMeter.getWidth() * editor.cascadeMeter.getHeight() / 3)
            << (fafo ? "FAFO" : "SANE");
    }
}

// The four lanes of AutomationLanes.h, moved from another thread before each frame and
// picked up by the poll, as in a host: the feedback and wet sliders, the numerator grid
// and (in FAFO mode) the output filter's plot follow. Each is repainted where the new
// value changes it: a slider's thumb, two cells, the part of the plot the curve, handle
// and stop band move through. Drawn whole, a frame would cost the two slider rows
// (17 000 pixels), the grid (14 000) and the filter row (62 000).
TEST (EditorRepaint, UnderHostAutomationEachFrameIsTheEditorPaintedWholeAndRepaintsOnlyWhatChanged)
{
    struct Case
    {
        bool fafo;
        int mostPixelsPerFrame;
    };

    for (const auto& c : { Case { false, 3000 }, Case { true, 24000 } })
    {
        EditorFixture fixture;

        if (c.fafo)
            fixture.processor.apvts.getParameter (P::PID_FAFO_MODE)->setValueNotifyingHost (1.0f);

        auto& editor = fixture.open();
        editor.cascadeMeter.stopTimer(); // still: what is repainted is the automation's
        RepaintingWindow window (editor);
        auto frame = window.makeFrame();
        window.paintWhatWasRepainted (frame);
        AutomatingThread host (fixture.processor.apvts);
        int pixelsPainted = 0, framesPainted = 0;

        // Four seconds of automation, a frame every poll: the numerators step several
        // times, the low-pass sweeps from 1.1 kHz up to 17 kHz and back.
        for (int tick = 0; tick < 120; ++tick)
        {
            host.automateTo (tick * PollClock::intervalMs * 0.001);
            PollClock::pollNow();
            runMessageLoop(); // what the poll posted (the link's copies reach the watchers)
            pixelsPainted += window.paintWhatWasRepainted (frame);
            ++framesPainted;

            if (tick % 10 == 0 || tick > 115)
            {
                const auto d = compare (frame, paintWhole (editor));
                ASSERT_EQ (d.pixels, 0) << (c.fafo ? "FAFO" : "SANE") << ", tick " << tick << ", first at "
                                        << d.first.toString();
            }
        }

        EXPECT_LT (pixelsPainted / framesPainted, c.mostPixelsPerFrame) << (c.fafo ? "FAFO" : "SANE");
        EXPECT_GT (pixelsPainted, 0) << "the automation is shown";
    }
}

TEST (EditorRepaint, FramesOnAScaledDisplayAreTheEditorPaintedWholeAtThatScale)
{
    constexpr float scale = 1.5f;
    EditorFixture fixture;
    fixture.processor.apvts.getParameter (P::PID_FAFO_MODE)->setValueNotifyingHost (1.0f);
    auto& editor = fixture.open();
    editor.cascadeMeter.stopTimer();
    RepaintingWindow window (editor);
    auto frame = window.makeFrame (scale);
    window.paintWhatWasRepainted (frame, scale);
    auto now = editor.cascadeMeter.lastTickMs;

    for (int tick = 0; tick < 50; ++tick)
    {
        publishCascadeOnsets (fixture.processor, tick);
        now += CascadeDelayMeter::tickIntervalMs;
        editor.cascadeMeter.tick (now);
        window.paintWhatWasRepainted (frame, scale);
    }

    const auto d = compare (frame, paintWhole (editor, scale));
    EXPECT_EQ (d.pixels, 0) << "first at " << d.first.toString();
}

TEST (EditorRepaint, AComponentImageCacheShowsWhatItsComponentPaintsAndKeepsItThroughFading)
{
    juce::Component parent;
    parent.setOpaque (true);
    parent.setSize (200, 120);
    Picture picture;
    picture.setBounds (20, 10, 120, 90);
    picture.setCachedComponentImage (new ComponentImageCache (picture));
    parent.addAndMakeVisible (picture);
    parent.setVisible (true);

    const auto reference = [&]
    {
        Picture plain;
        plain.colour = picture.colour;
        plain.setBounds (picture.getBounds());
        plain.setAlpha (picture.getAlpha());
        juce::Component holder;
        holder.setSize (parent.getWidth(), parent.getHeight());
        holder.addAndMakeVisible (plain);
        return paintWhole (holder);
    };

    EXPECT_EQ (compare (paintWhole (parent), reference()).pixels, 0);

    // A repaint of part of it draws that part again from the component.
    picture.colour = juce::Colours::teal;
    picture.repaint (0, 0, 60, 90);
    picture.repaint (70, 40, 50, 50);
    const auto partly = paintWhole (parent);
    EXPECT_EQ (partly.getPixelAt (20 + 30, 10 + 45), reference().getPixelAt (20 + 30, 10 + 45));
    EXPECT_NE (partly.getPixelAt (20 + 64, 10 + 20), reference().getPixelAt (20 + 64, 10 + 20))
        << "outside what was repainted, the kept picture stays";

    picture.repaint();
    EXPECT_EQ (compare (paintWhole (parent), reference()).pixels, 0);

    // Painted under a clip, only what lies in it is drawn.
    juce::Image clipped (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
    {
        juce::Graphics g (clipped);
        g.reduceClipRegion (30, 30, 20, 20);
        parent.paintEntireComponent (g, false);
    }
    EXPECT_EQ (clipped.getPixelAt (40, 40), reference().getPixelAt (40, 40));
    EXPECT_EQ (clipped.getPixelAt (80, 80).getAlpha(), 0);

    // On a display of more pixels the picture has as many: as sharp as painting directly.
    {
        Picture plain;
        plain.colour = picture.colour;
        plain.setBounds (picture.getBounds());
        juce::Component holder;
        holder.setSize (parent.getWidth(), parent.getHeight());
        holder.addAndMakeVisible (plain);
        EXPECT_EQ (compare (paintWhole (parent, 2.0f), paintWhole (holder, 2.0f)).pixels, 0);
    }

    // A faded image component keeps its picture: the fade repaints its place in the parent.
    CachedImageComponent logo;
    juce::Image logoPicture (juce::Image::ARGB, 50, 50, true);
    juce::Graphics (logoPicture).fillAll (juce::Colours::white);
    logo.setImage (logoPicture);
    logo.setBounds (150, 60, 40, 40);
    parent.addAndMakeVisible (logo);
    paintWhole (parent);

    juce::Graphics (logoPicture).fillAll (juce::Colours::red); // the kept picture is still white
    logo.setAlpha (0.5f);
    const auto faded = paintWhole (parent);
    const auto pixel = faded.getPixelAt (170, 80);
    EXPECT_NEAR (pixel.getAlpha(), 128, 2) << "at half opacity";
    EXPECT_EQ (pixel.getGreen(), pixel.getRed()) << "the kept white picture, not the red one";
}

// A component may learn of a change while it is drawn (the output filter's plot follows a
// change made on the message thread before it paints) and ask for its place to be painted
// again: the cached picture draws that place again next time instead of keeping it.
TEST (EditorRepaint, WhatIsRepaintedWhileAComponentImageCacheDrawsIsDrawnAgainNextTime)
{
    struct Follower : Picture
    {
        void paint (juce::Graphics& g) override
        {
            if (std::exchange (changeOther, false))
            {
                other->colour = juce::Colours::teal;
                other->repaint();
            }

            Picture::paint (g);
        }

        Picture* other = nullptr;
        bool changeOther = false;
    };

    juce::Component window, panel;
    window.setSize (200, 100);
    panel.setOpaque (true);
    panel.setBounds (window.getLocalBounds());
    Picture second;
    Follower first;
    first.other = &second;
    first.setBounds (0, 0, 100, 100);
    second.setBounds (100, 0, 100, 100);
    panel.addAndMakeVisible (first);
    panel.addAndMakeVisible (second);
    panel.setCachedComponentImage (new ComponentImageCache (panel));
    window.addAndMakeVisible (panel);
    window.setVisible (true);
    paintWhole (window);

    // Only the first is repainted; while it draws, the second changes and asks again.
    first.changeOther = true;
    first.repaint();
    paintWhole (window);
    const auto next = paintWhole (window);
    EXPECT_EQ (juce::Colour (next.getPixelAt (150, 50)), juce::Colours::teal) << "the second drawn again";
}

TEST (EditorRepaint, PiecesAreEachPaintedAloneAndTheRestOfTheClipToo)
{
    struct Counting : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            clips.push_back (g.getClipBounds());
            g.fillAll (juce::Colours::black);
        }

        std::vector<juce::Rectangle<int>> clips;
    };

    juce::Component window;
    window.setSize (300, 200);
    Counting content;
    content.setOpaque (true);
    content.setBounds (window.getLocalBounds());
    content.setCachedComponentImage (new PiecewisePainter (content));
    window.addAndMakeVisible (content);
    window.setVisible (true);

    juce::Image image (juce::Image::ARGB, 300, 200, true);
    const auto paintUnder = [&] (const juce::RectangleList<int>& clip)
    {
        content.clips.clear();
        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, clip);
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
    };

    paintUnder (juce::RectangleList<int> (window.getLocalBounds())); // what was pending since it was made

    content.repaint (10, 10, 30, 20);
    content.repaint (200, 150, 40, 30);
    juce::RectangleList<int> clip;
    clip.add ({ 10, 10, 30, 20 });
    clip.add ({ 200, 150, 40, 30 });
    clip.add ({ 100, 100, 5, 5 }); // exposed by the window, not repainted by the content
    paintUnder (clip);

    ASSERT_EQ (content.clips.size(), 3u);
    EXPECT_EQ (content.clips[0], juce::Rectangle<int> (10, 10, 30, 20));
    EXPECT_EQ (content.clips[1], juce::Rectangle<int> (200, 150, 40, 30));
    EXPECT_EQ (content.clips[2], juce::Rectangle<int> (100, 100, 5, 5));

    // One repainted rectangle, or none: one pass, as JUCE paints it.
    content.repaint (50, 50, 10, 10);
    paintUnder (juce::RectangleList<int> ({ 50, 50, 10, 10 }));
    EXPECT_EQ (content.clips.size(), 1u);
    paintUnder (juce::RectangleList<int> ({ 0, 0, 300, 200 }));
    ASSERT_EQ (content.clips.size(), 1u);
    EXPECT_EQ (content.clips[0], juce::Rectangle<int> (0, 0, 300, 200));
}
