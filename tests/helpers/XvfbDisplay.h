#pragma once

#include <string>
#include <sys/types.h>

namespace pulsotrope::testing
{
/** A private X server (Xvfb) for one test process, on a free display number (the server
    reports through -displayfd when it is ready), so tests never depend on a display
    being present and never clash with each other. The server dies with the test process. */
class XvfbDisplay
{
public:
    XvfbDisplay();
    ~XvfbDisplay();

    bool isRunning() const noexcept { return pid > 0 && ! name.empty(); }

    /** ":N", for XOpenDisplay and DISPLAY. */
    const std::string& getName() const noexcept { return name; }

    /** Why the server did not start. */
    const std::string& getError() const noexcept { return error; }

    XvfbDisplay (const XvfbDisplay&) = delete;
    XvfbDisplay& operator= (const XvfbDisplay&) = delete;

private:
    void start (int displayNumber);

    pid_t pid = -1;
    std::string name, error;
};
} // namespace pulsotrope::testing
