/*
 * Records X errors for the whole process in a vector that a mutex guards. recordError appends each
 * error and returns, so Xlib carries on instead of exiting. The constructor clears the earlier
 * records and installs the handler before opening its display. It then creates and maps a plain
 * window at the root's origin and syncs. click finds the deepest window under the point and sends
 * it a synthetic press and release. capture reads the root rectangle starting at (0, 0), so it
 * relies on the window lying there.
 */
#include "tests/helpers/X11TestWindow.h"

#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

namespace pulsotrope::testing
{
namespace
{
std::mutex errorLock;
std::vector<X11TestWindow::Error> recordedErrors;

int recordError (Display*, XErrorEvent* event)
{
    const std::lock_guard<std::mutex> guard (errorLock);
    // Errors from any connection in the process come here, possibly from different threads, hence
    // the lock.
    recordedErrors.push_back ({ (int) event->error_code, (int) event->request_code, (int) event->minor_code });
    return 0;
}

Display* asDisplay (void* d) { return static_cast<Display*> (d); }
} // namespace

X11TestWindow::X11TestWindow (const std::string& displayName, int widthIn, int heightIn, uint32_t backgroundRgb)
    : width (widthIn), height (heightIn)
{
    {
        const std::lock_guard<std::mutex> guard (errorLock);
        // Clearing the records here makes getErrors cover only the time since this window was
        // constructed.
        recordedErrors.clear();
    }

    ::XSetErrorHandler (recordError);
    // The handler is already installed, so errors on this connection are recorded as well.
    display = ::XOpenDisplay (displayName.c_str());

    if (display == nullptr)
        return;

    auto* d = asDisplay (display);
    const auto screen = DefaultScreen (d);
    // The window is placed at (0, 0) of the root, which lets click use x and y as root coordinates
    // and lets capture read from the root.
    window = ::XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, (unsigned) width, (unsigned) height, 0,
                                    BlackPixel (d, screen), backgroundRgb);
    ::XMapWindow (d, window);
    ::XSync (d, False);
}

// Installs the handler again but leaves recordedErrors untouched.
void X11TestWindow::recordErrorsAgain()
{
    ::XSetErrorHandler (recordError);
}

X11TestWindow::~X11TestWindow()
{
    if (display == nullptr)
        return;

    if (window != 0)
        ::XDestroyWindow (asDisplay (display), window);

    ::XCloseDisplay (asDisplay (display));
}

void X11TestWindow::sync()
{
    if (display != nullptr)
        ::XSync (asDisplay (display), False);
}

// Returns 0 without a window and -1 if the query fails; otherwise it returns the number of direct
// children. Only the count is kept, so the list is freed.
int X11TestWindow::countChildWindows()
{
    if (window == 0)
        return 0;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (::XQueryTree (asDisplay (display), window, &root, &parent, &children, &count) == 0)
        return -1;

    if (children != nullptr)
        ::XFree (children);

    return (int) count;
}

void X11TestWindow::click (int x, int y)
{
    if (window == 0)
        return;

    auto* d = asDisplay (display);
    ::Window target = window;
    int targetX = x, targetY = y;

    // Each pass translates the point from the top-level window into the current target. It
    // descends into the child that contains the point until there is none. For example, a click at
    // (10, 10) over an editor child placed at (5, 5) ends with that editor as the target and the
    // point at (5, 5).
    for (;;)
    {
        ::Window child = 0;

        if (! ::XTranslateCoordinates (d, window, target, x, y, &targetX, &targetY, &child) || child == 0)
            break;

        target = child;
    }

    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        auto& button = event.xbutton;
        button.type = type;
        button.display = d;
        button.window = target;
        button.root = DefaultRootWindow (d);
        button.time = CurrentTime;
        button.x = targetX;
        button.y = targetY;
        button.x_root = x;
        button.y_root = y;
        button.same_screen = True;
        button.button = Button1;
        // On release the state still includes Button1Mask, because the server reports the state
        // from before the event.
        button.state = type == ButtonRelease ? Button1Mask : 0;
        ::XSendEvent (d, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    ::XSync (d, False);
}

std::vector<uint32_t> X11TestWindow::capture()
{
    std::vector<uint32_t> pixels;

    if (window == 0)
        return pixels;

    auto* d = asDisplay (display);

    // From the root window: what the screen shows there, the embedded windows included.
    auto* image = ::XGetImage (d, DefaultRootWindow (d), 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    pixels.reserve ((size_t) (width * height));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back ((uint32_t) (XGetPixel (image, x, y) & 0xffffff));

    XDestroyImage (image);
    return pixels;
}

bool X11TestWindow::Error::isMissingWindowManagerAtom() const noexcept
{
    // Only BadAtom on the three property requests counts as harmless; the same code on any other
    // request does not.
    return errorCode == BadAtom
        && (requestCode == X_ChangeProperty || requestCode == X_DeleteProperty || requestCode == X_GetProperty);
}

std::string X11TestWindow::Error::describe() const
{
    // For example, errorCode 5, requestCode 18 and minorCode 0 read "X error 5 on request 18.0".
    return "X error " + std::to_string (errorCode) + " on request " + std::to_string (requestCode) + "." + std::to_string (minorCode);
}

std::vector<X11TestWindow::Error> X11TestWindow::getErrors() const
{
    // Returns a copy taken under the lock, so a concurrent handler cannot change it while it is
    // read.
    const std::lock_guard<std::mutex> guard (errorLock);
    return recordedErrors;
}
} // namespace pulsotrope::testing
