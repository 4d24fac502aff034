/*
 * Starts a private X server, points DISPLAY at it when it runs, and asks JUCE's desktop for a
 * primary display in hasDisplay.
 */
#include "tools/gallery/GalleryDisplay.h"

#include "tests/helpers/XvfbDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace gallery
{
namespace
{
// Nothing the gallery draws depends on what the server refuses.
int ignoreError (Display*, XErrorEvent*) { return 0; }
} // namespace

GalleryDisplay::GalleryDisplay() : xvfb (std::make_unique<pulsotrope::testing::XvfbDisplay>())
{
    ::XSetErrorHandler (ignoreError);

    // If the server did not start, DISPLAY keeps whatever the environment already held.
    if (xvfb->isRunning())
        ::setenv ("DISPLAY", xvfb->getName().c_str(), 1);
}

GalleryDisplay::~GalleryDisplay() = default;

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace gallery
