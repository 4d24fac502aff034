#pragma once

// Shared fixtures for the control tests: everything runs without a display. Components
// are painted into images, mouse input is synthesised, timers are ticked directly and
// posted messages are delivered by running the message loop for a moment.

#include "processor/PulsotropeProcessor.h"
#include "ui/controls/PulsotLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace pulsotrope::testing
{
/** Installs a PulsotLookAndFeel as the desktop default for its lifetime, as the editor
    does. */
class ScopedPulsotLookAndFeel
{
public:
    ScopedPulsotLookAndFeel();
    ~ScopedPulsotLookAndFeel();

    PulsotLookAndFeel& get() noexcept { return *lookAndFeel; }

private:
    std::unique_ptr<PulsotLookAndFeel> lookAndFeel;
};

/** A processor whose parameter tree and published values the controls bind to. */
struct ProcessorFixture
{
    PulsotropeProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.apvts;

    float raw (const juce::String& id) const { return tree.getRawParameterValue (id)->load(); }
    void setRaw (const juce::String& id, float value);
};

/** The component painted on its own into an ARGB image of its size. */
juce::Image paintToImage (juce::Component&);

/** A synthetic mouse event on the component at the given local position. */
juce::MouseEvent mouseEventAt (juce::Component&, juce::Point<float> position,
                               juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                               int numberOfClicks = 1);

/** Delivers every message posted so far (async updates, button clicks), and those that
    their handlers post in turn, a few levels deep. */
void runMessageLoop();

/** Runs the message loop, timers included, for a while. */
void runMessageLoopFor (int milliseconds);

//==============================================================================
// Pixel helpers.
using PixelTest = std::function<bool (juce::Colour)>;

/** True when the two colours' channels differ by at most the tolerance. */
bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 6);

/** A test for pixels close to the colour. */
PixelTest isColour (juce::Colour, int tolerance = 6);

int countPixels (const juce::Image&, const PixelTest&, juce::Rectangle<int> area = {});

/** The smallest rectangle holding every matching pixel (empty when none matches). */
juce::Rectangle<int> boundsOfPixels (const juce::Image&, const PixelTest&);

/** True when the two images have the same size and every pixel alike. */
bool samePixels (const juce::Image&, const juce::Image&);
} // namespace pulsotrope::testing
