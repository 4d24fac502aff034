/*
 * Implements the headless helpers the control tests share. setRaw converts plain values before
 * using the notifying setter, and paintToImage renders components into images. The pixel helpers
 * inspect those images through PixelTest predicates, which isColour builds on closeTo.
 * runMessageLoop and runMessageLoopFor pump the message loop so that posted callbacks and timers
 * run between test steps.
 */
#include "tests/helpers/ControlTestSupport.h"

#include <cstdlib>
#include <memory>

namespace pulsotrope::testing
{
ScopedPulsotLookAndFeel::ScopedPulsotLookAndFeel() : lookAndFeel (std::make_unique<PulsotLookAndFeel>())
{
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
}

ScopedPulsotLookAndFeel::~ScopedPulsotLookAndFeel()
{
    // This runs before the member's destructor, so the desktop default is cleared before the
    // look-and-feel it points at is deleted.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void ProcessorFixture::setRaw (const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);
    // Takes a plain value such as 25 ms and converts it, so callers need not know each range's
    // skew or decibel mapping.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::Image paintToImage (juce::Component& component)
{
    // The image is at least 1×1, so a component not yet sized still yields a valid image, cleared
    // to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                               int numberOfClicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The press and event positions and times coincide, and the final false marks no drag, so the
    // event reads as a fresh click at that position.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
             numberOfClicks, false };
}

void runMessageLoop()
{
    // Messages are delivered in order: once a marker posted now arrives, everything
    // posted before it has been handled. Each round also catches what the previous
    // round's handlers posted. Waiting for the marker (rather than for a fixed time)
    // keeps this right on a loaded machine.
    constexpr int rounds = 4;

    for (int round = 0; round < rounds; ++round)
    {
        // The flag is shared because after a timeout the function returns while the queued lambda
        // may still run and write to it.
        auto arrived = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });

        const auto giveUp = juce::Time::getMillisecondCounter() + 10000;

        while (! *arrived && juce::Time::getMillisecondCounter() < giveUp)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

void runMessageLoopFor (int milliseconds)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // Unlike runMessageLoop, this always waits the full time, which timer-driven behaviour needs.
    while (juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

//==============================================================================
bool closeTo (juce::Colour a, juce::Colour b, int tolerance)
{
    // Each channel, alpha included, is checked on its own: with tolerance 6, red 100 matches 106
    // but not 107.
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

PixelTest isColour (juce::Colour colour, int tolerance)
{
    return [colour, tolerance] (juce::Colour c) { return closeTo (c, colour, tolerance); };
}

int countPixels (const juce::Image& image, const PixelTest& test, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = image.getBounds();

    // Clips to the image: an area of (-5, -5, 10, 10) on a 100×100 image tests only the 25 pixels
    // of (0, 0, 5, 5).
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;

    return count;
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const PixelTest& test)
{
    juce::Rectangle<int> bounds;
    bool found = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! test (image.getPixelAt (x, y)))
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            // The first match replaces the empty start; matches at (2, 3) and (5, 1) give (2, 1,
            // 4, 3).
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    return bounds;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Different sizes fail before any pixel is read; after that, pixels must match exactly, with
    // no tolerance.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace pulsotrope::testing
