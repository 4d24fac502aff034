#include "clap/HostMessageLoop.h"

#include <algorithm>

namespace juce
{
// Defined in JUCE's Linux messaging code; JUCE's own plug-in clients declare it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace pulsotrope::clap
{
namespace
{
// Every live instance whose host offers fd support, oldest first; the first one owns the
// registration of JUCE's fds. Touched on the main thread only.
std::vector<HostMessageLoop*>& loopsWithFdSupport()
{
    static std::vector<HostMessageLoop*> loops;
    return loops;
}

// A busy editor must not keep the host's main thread for itself.
constexpr int maxMessagesPerTimerTick = 50;
constexpr double maxMillisecondsPerTimerTick = 10.0;

// Every instance has a timer, but JUCE's loop is one for the module: when the timer of
// another instance has just run it, there is nothing left to do. Main thread only.
double lastTimerDispatchMs = 0.0;
} // namespace

HostMessageLoop::HostMessageLoop (const clap_host& hostIn,
                                  const clap_host_timer_support* timers,
                                  const clap_host_posix_fd_support* fds)
    : host (hostIn), timerSupport (timers), fdSupport (fds)
{
    if (timerSupport != nullptr)
        if (! timerSupport->register_timer (&host, timerPeriodMs, &timerId))
            timerId = CLAP_INVALID_ID;

    if (fdSupport != nullptr)
    {
        auto& loops = loopsWithFdSupport();
        loops.push_back (this);

        if (loops.front() == this)
            takeOverFds();
    }
}

HostMessageLoop::~HostMessageLoop()
{
    if (timerId != CLAP_INVALID_ID)
        timerSupport->unregister_timer (&host, timerId);

    if (fdSupport == nullptr)
        return;

    auto& loops = loopsWithFdSupport();
    const bool wasOwner = ! loops.empty() && loops.front() == this;
    loops.erase (std::remove (loops.begin(), loops.end(), this), loops.end());

    if (wasOwner)
    {
        releaseFds();

        if (! loops.empty())
            loops.front()->takeOverFds();
    }
}

void HostMessageLoop::onTimer (clap_id id)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();

    if (id != timerId || start - lastTimerDispatchMs < timerPeriodMs / 2.0)
        return;

    lastTimerDispatchMs = start;

    // Xlib may already hold events it read while JUCE was talking to the server; the fd
    // then stays quiet, so give every callback a turn. They all check for pending work.
    for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);

    for (int i = 0; i < maxMessagesPerTimerTick; ++i)
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            break;

        if (juce::Time::getMillisecondCounterHiRes() - start > maxMillisecondsPerTimerTick)
            break;
    }
}

void HostMessageLoop::onFd (int fd, uint32_t)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void HostMessageLoop::fdCallbacksChanged()
{
    updateHostFds();
}

void HostMessageLoop::takeOverFds()
{
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    updateHostFds();
}

void HostMessageLoop::releaseFds()
{
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);

    for (auto fd : fdsRegisteredWithHost)
        fdSupport->unregister_fd (&host, fd);

    fdsRegisteredWithHost.clear();
}

void HostMessageLoop::updateHostFds()
{
    auto wanted = juce::LinuxEventLoopInternal::getRegisteredFds();
    std::sort (wanted.begin(), wanted.end());

    for (auto it = fdsRegisteredWithHost.begin(); it != fdsRegisteredWithHost.end();)
    {
        if (std::binary_search (wanted.begin(), wanted.end(), *it))
        {
            ++it;
        }
        else
        {
            fdSupport->unregister_fd (&host, *it);
            it = fdsRegisteredWithHost.erase (it);
        }
    }

    for (auto fd : wanted)
        if (std::find (fdsRegisteredWithHost.begin(), fdsRegisteredWithHost.end(), fd) == fdsRegisteredWithHost.end())
            if (fdSupport->register_fd (&host, fd, CLAP_POSIX_FD_READ))
                fdsRegisteredWithHost.push_back (fd);
}
} // namespace pulsotrope::clap
