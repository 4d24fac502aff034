#include "tests/helpers/XvfbDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pulsotrope::testing
{
namespace
{
constexpr int startTimeoutMs = 10000;
constexpr int displayFdInChild = 3;
constexpr int firstDisplayNumber = 100;
constexpr int displayNumberSpread = 400;
constexpr int attempts = 32;
} // namespace

XvfbDisplay::XvfbDisplay()
{
    // Display numbers from a high range, away from :0, which programs without a DISPLAY
    // connect to by default; the next one when another server has taken a number.
    const auto first = firstDisplayNumber + (int) (::getpid() % displayNumberSpread);

    for (int attempt = 0; attempt < attempts && ! isRunning(); ++attempt)
        start (first + attempt);
}

void XvfbDisplay::start (int displayNumber)
{
    int pipeFds[2];

    if (::pipe (pipeFds) != 0)
    {
        error = std::string ("pipe: ") + std::strerror (errno);
        return;
    }

    const auto parent = ::getpid();
    const auto child = ::fork();

    if (child < 0)
    {
        error = std::string ("fork: ") + std::strerror (errno);
        ::close (pipeFds[0]);
        ::close (pipeFds[1]);
        return;
    }

    if (child == 0)
    {
        // The server must not outlive a test process that crashes.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (::getppid() != parent)
            ::_exit (1);

        // The read end goes first: it may be the very descriptor the server writes to.
        ::close (pipeFds[0]);
        ::dup2 (pipeFds[1], displayFdInChild);

        if (pipeFds[1] != displayFdInChild)
            ::close (pipeFds[1]);

        const auto display = ":" + std::to_string (displayNumber);
        const auto fdText = std::to_string (displayFdInChild);
        // Large enough to show the editor whole at the largest scale a host may ask for
        // (4 x 1340 x 875).
        ::execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", fdText.c_str(), "-screen", "0", "5400x3600x24",
                  "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
        ::_exit (127);
    }

    ::close (pipeFds[1]);

    // Xvfb writes the display number and a newline once it accepts connections, and
    // exits without a word when the display is taken.
    std::string number;
    pollfd reader { pipeFds[0], POLLIN, 0 };

    while (number.find ('\n') == std::string::npos && ::poll (&reader, 1, startTimeoutMs) > 0)
    {
        char buffer[16];
        const auto n = ::read (pipeFds[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        number.append (buffer, (size_t) n);
    }

    ::close (pipeFds[0]);

    const auto end = number.find ('\n');

    if (end == std::string::npos || end == 0)
    {
        ::kill (child, SIGTERM);
        ::waitpid (child, nullptr, 0);
        error = "Xvfb did not start on :" + std::to_string (displayNumber)
              + " (is it installed? scripts/install-dependencies.sh installs it)";
        return;
    }

    pid = child;
    name = ":" + number.substr (0, end);
}

XvfbDisplay::~XvfbDisplay()
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGTERM);

    int status = 0;
    ::waitpid (pid, &status, 0);
}
} // namespace pulsotrope::testing
