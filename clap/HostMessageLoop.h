#pragma once

#include "clap/ClapAbi.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <vector>

namespace pulsotrope::clap
{
/** Runs JUCE's message loop on the host's main thread, driven by the host's
    posix-fd-support (JUCE's message socket and X11 connection wake the host at once)
    and timer-support (a steady backstop, also for X events Xlib has already read).

    Each plug-in instance owns one. JUCE's file descriptors are shared by every instance
    in the module, so one instance at a time registers them with its host; when it goes,
    the next instance with fd support takes them over. Main thread only. */
class HostMessageLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    HostMessageLoop (const clap_host&,
                     const clap_host_timer_support*,
                     const clap_host_posix_fd_support*);
    ~HostMessageLoop() override;

    /** Whether the host runs us at all; without either extension JUCE's messages wait. */
    bool canDriveMessages() const noexcept { return timerId != CLAP_INVALID_ID || fdSupport != nullptr; }

    void onTimer (clap_id id);
    void onFd (int fd, uint32_t flags);

    static constexpr uint32_t timerPeriodMs = 16;

private:
    void fdCallbacksChanged() override;

    void takeOverFds();
    void releaseFds();
    void updateHostFds();

    const clap_host& host;
    const clap_host_timer_support* timerSupport;
    const clap_host_posix_fd_support* fdSupport;
    clap_id timerId = CLAP_INVALID_ID;
    std::vector<int> fdsRegisteredWithHost;

    JUCE_DECLARE_NON_COPYABLE (HostMessageLoop)
};
} // namespace pulsotrope::clap
