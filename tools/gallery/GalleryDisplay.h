#pragma once

#include <memory>

namespace pulsotrope::testing
{
class XvfbDisplay;
}

namespace gallery
{
/** A private X server for the sheets that draw desktop windows (dialogs, message boxes):
    JUCE lays those out against a display, so without one they are skipped. Started
    before JUCE first looks for a display, and kept until the process ends. It also
    installs an X error handler: a bare server answers JUCE's window set-up with errors
    that Xlib's default handler would turn into an exit. */
class GalleryDisplay
{
public:
    GalleryDisplay();
    ~GalleryDisplay();

    GalleryDisplay (const GalleryDisplay&) = delete;
    GalleryDisplay& operator= (const GalleryDisplay&) = delete;

private:
    std::unique_ptr<pulsotrope::testing::XvfbDisplay> xvfb;
};

/** True when JUCE has a display to lay desktop windows out against. */
bool hasDisplay();
} // namespace gallery
