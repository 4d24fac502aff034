#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pulsotrope::testing
{
/** A top-level X11 window a test host opens to embed a plug-in editor in, on its own
    connection, with what the test needs around it: the window id, its child windows, a
    capture of its pixels, and the X errors raised in the process meanwhile.

    Constructing it installs a process-wide X error handler that records errors instead
    of exiting, as real hosts do (Xlib's default handler ends the process, and the
    plug-in's X connection reports to the same handler). Keeps Xlib out of the tests. */
class X11TestWindow
{
public:
    X11TestWindow (const std::string& displayName, int width, int height, uint32_t backgroundRgb);
    ~X11TestWindow();

    bool isOpen() const noexcept { return window != 0; }
    unsigned long getWindowId() const noexcept { return window; }

    /** Waits until the server has handled every request so far. */
    void sync();

    int countChildWindows();

    /** A click of the first mouse button at (x, y) of the window, sent to the deepest
        window there (an embedded editor's) as the server sends a real one. */
    void click (int x, int y);

    /** The window's area as the screen shows it, 0xRRGGBB per pixel, row by row. */
    std::vector<uint32_t> capture();

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    struct Error
    {
        int errorCode, requestCode, minorCode;

        /** JUCE sets up a window with property requests for atoms that exist only under a
            window manager; a bare Xvfb answers them with BadAtom, which changes nothing. */
        bool isMissingWindowManagerAtom() const noexcept;
        std::string describe() const;
    };

    /** The X errors raised in this process since construction, on any connection. */
    std::vector<Error> getErrors() const;

    /** Makes the recording handler the process's X error handler again, keeping what it
        recorded: JUCE puts its own in place when it opens the display, and a JUCE host in
        the test process opens it after the window exists. */
    static void recordErrorsAgain();

    X11TestWindow (const X11TestWindow&) = delete;
    X11TestWindow& operator= (const X11TestWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
    int width, height;
};
} // namespace pulsotrope::testing
