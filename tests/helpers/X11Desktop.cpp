/*
 * Implements X11Desktop on one Xlib connection of its own. The constructor opens the display and
 * checks for XTEST, and isReady reports whether both succeeded. The connection is held as a void
 * pointer so the header needs no Xlib, and asDisplay casts it back. The input methods send their
 * events through XTEST, so the server treats them as real device input, and then sync.
 * visibleWindows reads the root window's direct children and keeps only the viewable ones,
 * together with their titles and geometry.
 */
#include "tests/helpers/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace pulsotrope::testing
{
namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

// Reads WM_NAME and converts it through the UTF-8 text list, keeping only the first string. An
// unnamed window, or a failed conversion, gives an empty title. The string list and the property
// value are both freed.
std::string titleOf (Display* d, ::Window window)
{
    XTextProperty property {};

    if (::XGetWMName (d, window, &property) == 0 || property.value == nullptr)
        return {};

    std::string title;
    char** list = nullptr;
    int count = 0;

    if (::Xutf8TextPropertyToTextList (d, &property, &list, &count) == Success && list != nullptr)
    {
        if (count > 0 && list[0] != nullptr)
            title = list[0];

        ::XFreeStringList (list);
    }

    ::XFree (property.value);
    return title;
}
} // namespace

X11Desktop::X11Desktop (const std::string& displayName)
{
    display = ::XOpenDisplay (displayName.c_str());

    if (display == nullptr)
        return;

    int event = 0, error = 0, major = 0, minor = 0;
    // XTEST is a separate server extension, so it can be missing even on an open display; isReady
    // needs both.
    hasXTest = ::XTestQueryExtension (asDisplay (display), &event, &error, &major, &minor) != 0;
}

X11Desktop::~X11Desktop()
{
    if (display != nullptr)
        ::XCloseDisplay (asDisplay (display));
}

int X11Desktop::getScreenWidth() const { return DisplayWidth (asDisplay (display), DefaultScreen (asDisplay (display))); }
int X11Desktop::getScreenHeight() const { return DisplayHeight (asDisplay (display), DefaultScreen (asDisplay (display))); }

void X11Desktop::sync()
{
    ::XSync (asDisplay (display), False);
}

// The pointer is moved before button 1 is pressed and released, so the press lands at (x, y). sync
// makes the server handle all three events before the call returns.
void X11Desktop::click (int x, int y)
{
    auto* d = asDisplay (display);
    ::XTestFakeMotionEvent (d, DefaultScreen (d), x, y, CurrentTime);
    ::XTestFakeButtonEvent (d, 1, True, CurrentTime);
    ::XTestFakeButtonEvent (d, 1, False, CurrentTime);
    sync();
}

void X11Desktop::pressKey (const std::string& keySymbolName)
{
    auto* d = asDisplay (display);
    // The name becomes a keysym, and the keysym becomes a keycode in the server's current keyboard
    // mapping.
    const auto code = ::XKeysymToKeycode (d, ::XStringToKeysym (keySymbolName.c_str()));
    ::XTestFakeKeyEvent (d, code, True, CurrentTime);
    ::XTestFakeKeyEvent (d, code, False, CurrentTime);
    sync();
}

void X11Desktop::moveWindow (unsigned long window, int x, int y)
{
    ::XMoveWindow (asDisplay (display), window, x, y);
    sync();
}

std::vector<X11Desktop::Window> X11Desktop::visibleWindows()
{
    auto* d = asDisplay (display);
    std::vector<Window> windows;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    // XQueryTree lists the root's direct children in stacking order, bottom first. If the query
    // fails, the list comes back empty.
    if (::XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return windows;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes {};

        // Windows that are unmapped, or whose attributes cannot be read, are skipped.
        if (::XGetWindowAttributes (d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        windows.push_back ({ children[i], titleOf (d, children[i]), attributes.x, attributes.y,
                             attributes.width, attributes.height, attributes.override_redirect != 0 });
    }

    if (children != nullptr)
        ::XFree (children);

    return windows;
}
} // namespace pulsotrope::testing
