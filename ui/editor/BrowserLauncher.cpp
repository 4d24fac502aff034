#include "ui/editor/BrowserLauncher.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// $0 is the opener, $1 the address, $2 the seconds after which the opener is left to run.
// The watchdog's USR1 ends the wait early, through the trap, with success; otherwise the
// opener's own exit status is the answer (127 when there is no such program).
constexpr const char* openerScript = "trap 'exit 0' USR1\n"
                                     "\"$0\" \"$1\" &\n"
                                     "opener=$!\n"
                                     "(sleep \"$2\"; kill -USR1 $$) &\n"
                                     "watchdog=$!\n"
                                     "wait \"$opener\"\n"
                                     "status=$?\n"
                                     "kill \"$watchdog\" 2>/dev/null\n"
                                     "exit \"$status\"\n";

/** The shell, its output and input on /dev/null, in a session of its own (the host's
    terminal and process group stay out of it), with no signal blocked and none ignored
    that it relies on: hosts often block or ignore some. */
pid_t spawnShell (const char* const* argv)
{
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;

    if (posix_spawn_file_actions_init (&files) != 0)
        return -1;

    if (posix_spawnattr_init (&attributes) != 0)
    {
        posix_spawn_file_actions_destroy (&files);
        return -1;
    }

    posix_spawn_file_actions_addopen (&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&files, 2, "/dev/null", O_WRONLY, 0);

    sigset_t none, defaults;
    sigemptyset (&none);
    sigemptyset (&defaults);

    for (const auto signal : { SIGUSR1, SIGCHLD, SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGALRM })
        sigaddset (&defaults, signal);

    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &defaults);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t shell = -1;

    if (posix_spawn (&shell, "/bin/sh", &files, &attributes, const_cast<char* const*> (argv), environ) != 0)
        shell = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&files);
    return shell;
}
} // namespace

BrowserLauncher::BrowserLauncher (juce::String openerProgram, int detachAfter)
    : opener (std::move (openerProgram)), detachAfterSeconds (detachAfter)
{
}

BrowserLauncher::~BrowserLauncher()
{
    stopTimer();

    for (const auto& opening : waiting)
    {
        if (opening.shell <= 0)
            continue;

        // Only a shell that is still ours and still running is ended; one that has
        // ended is reaped by the same call.
        int status = 0;

        if (::waitpid (opening.shell, &status, WNOHANG) == 0)
        {
            ::kill (opening.shell, SIGKILL);

            while (::waitpid (opening.shell, &status, 0) < 0 && errno == EINTR)
            {
            }
        }
    }
}

void BrowserLauncher::open (const juce::URL& address, Callback onDone)
{
    const auto url = address.toString (true);
    const juce::String seconds (detachAfterSeconds);
    const char* const argv[] = { "/bin/sh", "-c", openerScript, opener.toRawUTF8(), url.toRawUTF8(), seconds.toRawUTF8(), nullptr };

    // A shell that could not be started is answered at the next tick, like the others.
    waiting.push_back ({ spawnShell (argv), std::move (onDone) });
    startTimer (pollIntervalMs);
}

void BrowserLauncher::timerCallback()
{
    std::vector<std::pair<Callback, bool>> answers;

    for (auto opening = waiting.begin(); opening != waiting.end();)
    {
        bool opened = false;

        if (opening->shell > 0)
        {
            int status = 0;
            const auto result = ::waitpid (opening->shell, &status, WNOHANG);

            if (result == 0 || (result < 0 && errno == EINTR))
            {
                ++opening;
                continue;
            }

            // A host that reaps every child (or ignores SIGCHLD) leaves no answer to read:
            // the opener is then taken to have worked.
            opened = result < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
        }

        answers.emplace_back (std::move (opening->onDone), opened);
        opening = waiting.erase (opening);
    }

    if (waiting.empty())
        stopTimer();

    // Last: an answer may open another address.
    for (auto& [onDone, opened] : answers)
        if (onDone)
            onDone (opened);
}
