#pragma once

#include <string>
#include <vector>

namespace pulsotrope::testing
{
/** A test's hands and eyes on an X server, on its own connection: it moves the pointer,
    clicks and presses keys as a user does (the XTEST extension, so the events reach the
    plug-in as real input), moves windows as a user does, and lists the windows on the
    screen with their titles and where they lie. Keeps Xlib out of the tests. */
class X11Desktop
{
public:
    explicit X11Desktop (const std::string& displayName);
    ~X11Desktop();

    /** Whether the display is open and offers XTEST. */
    bool isReady() const noexcept { return display != nullptr && hasXTest; }

    int getScreenWidth() const;
    int getScreenHeight() const;

    /** A left click at a point of the screen. */
    void click (int x, int y);

    /** A key pressed and released, named as X names key symbols ("Down", "Return", "Escape"). */
    void pressKey (const std::string& keySymbolName);

    void moveWindow (unsigned long window, int x, int y);

    struct Window
    {
        unsigned long id;
        std::string title;
        int x, y, width, height;
        /** Shown outside the window manager's care, as menus and tooltips are. */
        bool overrideRedirect;
    };

    /** The mapped windows directly on the screen (children of the root window), bottom to top. */
    std::vector<Window> visibleWindows();

    /** Waits until the server has handled every request so far. */
    void sync();

    X11Desktop (const X11Desktop&) = delete;
    X11Desktop& operator= (const X11Desktop&) = delete;

private:
    void* display = nullptr;
    bool hasXTest = false;
};
} // namespace pulsotrope::testing
