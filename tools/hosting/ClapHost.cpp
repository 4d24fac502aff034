/*
 * Implements the host half of a CLAP plug-in test harness: the clap_host callbacks, the extension
 * tables handed out by getExtension, and a main-thread loop built on poll(). Callbacks that the
 * plug-in may make from any thread set atomic flags, bump counters or append to lists under
 * `lock`, and they write to an eventfd so that a waiting poll() returns. runFor and runPendingWork
 * then deliver on_main_thread calls, parameter flushes, timers and fd readiness back to the
 * plug-in. Thread checks compare the caller with the constructing thread and with a thread-local
 * audio flag, and they record any mismatch in threadViolations instead of failing.
 */
#include "tools/hosting/ClapHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pulsotrope::hosting
{
namespace
{
// A per-thread flag, so marking one thread as the audio thread does not affect any other.
thread_local bool onAudioThread = false;

// Shared by every host. The first entry finds its host through host_data; the second needs no host
// because the flag is thread-local.
const clap_host_thread_check threadCheckExtension {
    [] (const clap_host* h) { return static_cast<const ClapHost*> (h->host_data)->isMainThread(); },
    [] (const clap_host*) { return ClapHost::isAudioThread(); }
};
} // namespace

bool ClapHost::isAudioThread() noexcept { return onAudioThread; }

// Saving the previous value lets scopes nest: an inner scope's destructor leaves the thread still
// marked while the outer scope lives.
ClapHost::AudioThreadScope::AudioThreadScope() noexcept : previous (onAudioThread) { onAudioThread = true; }
ClapHost::AudioThreadScope::~AudioThreadScope() { onAudioThread = previous; }

//==============================================================================
ClapHost::ClapHost (Extensions extensionsToOffer)
    : extensions (extensionsToOffer), mainThread (std::this_thread::get_id())
{
    host.clap_version = { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION };
    host.host_data = this;
    host.name = "Pulsotrope test host";
    host.vendor = "Velmoran";
    host.url = "";
    host.version = "1.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host* h) { ++from (h).restartRequests; };
    host.request_process = [] (const clap_host* h) { ++from (h).processRequests; };
    // request_callback may arrive from any thread, so it only sets a flag and wakes the loop.
    // runPendingJobs makes the on_main_thread call later.
    host.request_callback = [] (const clap_host* h)
    {
        ++from (h).callbackRequests;
        from (h).callbackPending = true;
        from (h).wakeMainThread();
    };
}

ClapHost::~ClapHost()
{
    // eventfd returns -1 when it fails. Such a host still works, but runFor's poll is then woken
    // only by timeouts and by the plug-in's descriptors, since poll ignores negative descriptors.
    if (wakeFd >= 0)
        ::close (wakeFd);
}

void ClapHost::wakeMainThread() noexcept
{
    if (wakeFd >= 0)
    {
        // Adds 1 to the eventfd counter, which makes it readable. The descriptor is non-blocking,
        // so a failed write is dropped instead of stalling a plug-in thread.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }
}

const void* ClapHost::getExtension (const clap_host* h, const char* id)
{
    if (from (h).extensions == Extensions::none || id == nullptr)
        return nullptr;

    // Function-local statics are built once and shared by all hosts. Each callback finds its own
    // host from the clap_host pointer, so one table serves every instance. A log line holds the
    // numeric severity, a colon and the message; a null message is logged as empty.
    static const clap_host_log log {
        [] (const clap_host* hh, clap_log_severity severity, const char* message)
        {
            from (hh).record (from (hh).logMessages, std::to_string (severity) + ": " + (message != nullptr ? message : ""));
        }
    };

    static const clap_host_params params {
        [] (const clap_host* hh, uint32_t flags)
        {
            auto& self = from (hh);
            self.requireMainThread ("params.rescan");
            { const std::lock_guard<std::mutex> guard (self.lock); self.paramRescans.push_back (flags); }

            // The callback runs after the lock is released, so it may call getParamRescans without
            // deadlocking on the non-recursive mutex.
            if (self.onParamsRescan)
                self.onParamsRescan (flags);
        },
        [] (const clap_host* hh, clap_id, uint32_t) { from (hh).requireMainThread ("params.clear"); },
        [] (const clap_host* hh)
        {
            auto& self = from (hh);
            // A flush may be requested from any thread except the audio thread. runPendingJobs
            // serves it later, and only while the plug-in is inactive.
            self.requireNotAudioThread ("params.request_flush");
            ++self.flushRequests;
            self.flushPending = true;
            self.wakeMainThread();
        }
    };

    static const clap_host_state state {
        [] (const clap_host* hh) { from (hh).requireMainThread ("state.mark_dirty"); ++from (hh).dirtyMarks; }
    };

    static const clap_host_latency latency {
        [] (const clap_host* hh)
        {
            auto& self = from (hh);
            self.requireMainThread ("latency.changed");

            // The change is always counted, but outside setActivating it is also recorded as a
            // violation.
            if (! self.activating)
                self.record (self.threadViolations, "latency.changed outside activate()");

            ++self.latencyChanges;
        }
    };

    static const clap_host_tail tail {
        [] (const clap_host* hh) { from (hh).requireAudioThread ("tail.changed"); ++from (hh).tailChanges; }
    };

    // Every rescan flag is reported as supported; rescans themselves are only thread-checked.
    static const clap_host_audio_ports audioPorts {
        [] (const clap_host*, uint32_t) { return true; },
        [] (const clap_host* hh, uint32_t) { from (hh).requireMainThread ("audio_ports.rescan"); }
    };

    // Offers both the CLAP and the MIDI note dialects.
    static const clap_host_note_ports notePorts {
        [] (const clap_host*) -> uint32_t { return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI; },
        [] (const clap_host* hh, uint32_t) { from (hh).requireMainThread ("note_ports.rescan"); }
    };

    // Only request_resize does any work: it records the size and answers with acceptsResize. Show
    // and hide requests are refused, and the other calls are ignored.
    static const clap_host_gui gui {
        [] (const clap_host*) {},
        [] (const clap_host* hh, uint32_t width, uint32_t height)
        {
            auto& self = from (hh);
            { const std::lock_guard<std::mutex> guard (self.lock); self.resizeRequests.emplace_back (width, height); }
            return self.acceptsResize.load();
        },
        [] (const clap_host*) { return false; },
        [] (const clap_host*) { return false; },
        [] (const clap_host*, bool) {}
    };

    static const clap_host_timer_support timerSupport {
        [] (const clap_host* hh, uint32_t periodMs, clap_id* timerId)
        {
            auto& self = from (hh);
            self.requireMainThread ("timer_support.register_timer");

            if (timerId == nullptr)
                return false;

            const std::lock_guard<std::mutex> guard (self.lock);
            *timerId = self.nextTimerId++;
            // Ids count up from 1 and are not reused. The stored period is at least 1 ms, while
            // the first due time uses the period as given, so a 0 ms timer falls due at once and
            // then every millisecond.
            self.timers[*timerId] = { std::max (1u, periodMs), std::chrono::steady_clock::now() + std::chrono::milliseconds (periodMs) };
            return true;
        },
        [] (const clap_host* hh, clap_id timerId)
        {
            auto& self = from (hh);
            self.requireMainThread ("timer_support.unregister_timer");
            const std::lock_guard<std::mutex> guard (self.lock);
            return self.timers.erase (timerId) > 0;
        }
    };

    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* hh, int fd, uint32_t flags)
        {
            auto& self = from (hh);
            self.requireMainThread ("posix_fd_support.register_fd");
            const std::lock_guard<std::mutex> guard (self.lock);
            // emplace refuses a descriptor that is already registered, so a duplicate register
            // returns false and keeps the old flags.
            return self.fds.emplace (fd, flags).second;
        },
        [] (const clap_host* hh, int fd, uint32_t flags)
        {
            auto& self = from (hh);
            self.requireMainThread ("posix_fd_support.modify_fd");
            const std::lock_guard<std::mutex> guard (self.lock);
            const auto found = self.fds.find (fd);

            // Modifying or unregistering an unknown descriptor returns false.
            if (found == self.fds.end())
                return false;

            found->second = flags;
            return true;
        },
        [] (const clap_host* hh, int fd)
        {
            auto& self = from (hh);
            self.requireMainThread ("posix_fd_support.unregister_fd");
            const std::lock_guard<std::mutex> guard (self.lock);
            return self.fds.erase (fd) > 0;
        }
    };

    // Matches the id string exactly; an unknown id gets null.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_THREAD_CHECK))     return &threadCheckExtension;
    if (is (CLAP_EXT_LOG))              return &log;
    if (is (CLAP_EXT_PARAMS))           return &params;
    if (is (CLAP_EXT_STATE))            return &state;
    if (is (CLAP_EXT_LATENCY))          return &latency;
    if (is (CLAP_EXT_TAIL))             return &tail;
    if (is (CLAP_EXT_AUDIO_PORTS))      return &audioPorts;
    if (is (CLAP_EXT_NOTE_PORTS))       return &notePorts;
    if (is (CLAP_EXT_GUI))              return &gui;
    if (is (CLAP_EXT_TIMER_SUPPORT))    return &timerSupport;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &fdSupport;

    return nullptr;
}

//==============================================================================
void ClapHost::record (std::vector<std::string>& list, std::string text) const
{
    // Every list is read and written under `lock`, because plug-in callbacks may append from any
    // thread while a test reads.
    const std::lock_guard<std::mutex> guard (lock);
    list.push_back (std::move (text));
}

void ClapHost::requireMainThread (const char* call)
{
    if (! isMainThread())
        record (threadViolations, std::string (call) + " off the main thread");
}

void ClapHost::requireAudioThread (const char* call)
{
    if (! isAudioThread())
        record (threadViolations, std::string (call) + " off the audio thread");
}

void ClapHost::requireNotAudioThread (const char* call)
{
    if (isAudioThread())
        record (threadViolations, std::string (call) + " on the audio thread");
}

std::vector<uint32_t> ClapHost::getParamRescans() const
{
    // Each getter returns a copy taken under the lock, so the caller can read it while the plug-in
    // keeps appending.
    const std::lock_guard<std::mutex> guard (lock);
    return paramRescans;
}

std::vector<std::pair<uint32_t, uint32_t>> ClapHost::getResizeRequests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return resizeRequests;
}

std::vector<std::string> ClapHost::getThreadViolations() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return threadViolations;
}

std::vector<std::string> ClapHost::getLogMessages() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return logMessages;
}

size_t ClapHost::getNumTimers() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return timers.size();
}

std::vector<int> ClapHost::getRegisteredFds() const
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<int> result;

    for (const auto& entry : fds)
        result.push_back (entry.first);

    return result;
}

//==============================================================================
void ClapHost::runPendingWork()
{
    // Does nothing until setPlugin has been called.
    if (served == nullptr)
        return;

    runPendingJobs();
    // A zero timeout polls the descriptors once without waiting.
    serviceFds (0);
}

void ClapHost::runPendingJobs()
{
    // exchange clears the flag before answering, so any number of requests since the last pass
    // yield a single on_main_thread call. With answersCallbackRequests off, the request is cleared
    // and dropped.
    if (callbackPending.exchange (false) && answersCallbackRequests && served->on_main_thread != nullptr)
        served->on_main_thread (served);

    // While active, the plug-in hands its events over in process() instead.
    if (! pluginActive && flushPending.exchange (false))
    {
        if (auto* params = static_cast<const clap_plugin_params*> (served->get_extension (served, CLAP_EXT_PARAMS)))
        {
            // Cleared first so that onFlushedEvents sees only this flush's events; the plug-in
            // gets an empty input list.
            flushed.clear();
            params->flush (served, noEvents.get(), flushed.get());

            if (onFlushedEvents)
                onFlushedEvents (flushed);
        }
    }

    fireDueTimers();
}

void ClapHost::runFor (std::chrono::milliseconds duration)
{
    // The deadline is taken first, so time spent in the jobs counts against `duration`.
    const auto end = std::chrono::steady_clock::now() + duration;

    if (served == nullptr)
        return;

    // One poll per turn, waiting until the next timer falls due (rounded up, so that the
    // loop never spins through the last fraction of a millisecond), a file descriptor of
    // the plug-in's wakes it, or the plug-in asks for a callback or a flush.
    for (;;)
    {
        runPendingJobs();

        const auto now = std::chrono::steady_clock::now();

        if (now >= end)
            break;

        // Rounded up, so 2.3 ms left gives a 3 ms timeout. The next timer also caps the wait: a
        // timer due in 1 ms with 50 ms left gives 1.
        const auto remaining = (int) std::chrono::ceil<std::chrono::milliseconds> (end - now).count();
        serviceFds (std::max (0, std::min (remaining, millisecondsToNextTimer())));
    }
}

int ClapHost::millisecondsToNextTimer() const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto now = std::chrono::steady_clock::now();
    // With no timers the wait is capped at 1000 ms, and an overdue timer gives 0.
    auto result = 1000;

    for (const auto& entry : timers)
        result = std::min (result, (int) std::chrono::ceil<std::chrono::milliseconds> (entry.second.due - now).count());

    return std::max (0, result);
}

void ClapHost::fireDueTimers()
{
    const auto* support = static_cast<const clap_plugin_timer_support*> (served->get_extension (served, CLAP_EXT_TIMER_SUPPORT));

    // Without the plug-in's timer extension, nothing fires and due times are not advanced.
    if (support == nullptr)
        return;

    // Ids are gathered under the lock and on_timer is called after the lock is released, so the
    // plug-in may register or unregister timers from inside on_timer.
    std::vector<clap_id> due;

    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto now = std::chrono::steady_clock::now();

        for (auto& entry : timers)
        {
            if (entry.second.due <= now)
            {
                due.push_back (entry.first);
                // Rescheduled from now rather than from the old due time, so a late pass fires a
                // timer once instead of catching up on missed periods.
                entry.second.due = now + std::chrono::milliseconds (entry.second.periodMs);
            }
        }
    }

    for (auto id : due)
        support->on_timer (served, id);
}

void ClapHost::serviceFds (int timeoutMs)
{
    // The registered descriptors are copied under the lock, so poll() waits without holding it.
    std::vector<pollfd> polled;

    {
        const std::lock_guard<std::mutex> guard (lock);

        for (const auto& entry : fds)
        {
            short events = 0;

            if ((entry.second & CLAP_POSIX_FD_READ) != 0)  events |= POLLIN;
            if ((entry.second & CLAP_POSIX_FD_WRITE) != 0) events |= POLLOUT;

            polled.push_back ({ entry.first, events, 0 });
        }
    }

    // The wake eventfd goes last, so it can be told apart from the others and removed after
    // poll().
    polled.push_back ({ wakeFd, POLLIN, 0 });

    // A timeout (0) or an error (-1) ends the pass without reporting anything.
    if (::poll (polled.data(), (nfds_t) polled.size(), timeoutMs) <= 0)
        return;

    if ((polled.back().revents & POLLIN) != 0)
    {
        std::uint64_t requests = 0;
        // Reading resets the eventfd counter to zero, so the next poll() blocks again instead of
        // returning at once.
        [[maybe_unused]] const auto read = ::read (wakeFd, &requests, sizeof (requests));
    }

    polled.pop_back();

    const auto* support = static_cast<const clap_plugin_posix_fd_support*> (served->get_extension (served, CLAP_EXT_POSIX_FD_SUPPORT));

    if (support == nullptr)
        return;

    for (const auto& entry : polled)
    {
        uint32_t flags = 0;

        if ((entry.revents & POLLIN) != 0)                       flags |= CLAP_POSIX_FD_READ;
        if ((entry.revents & POLLOUT) != 0)                      flags |= CLAP_POSIX_FD_WRITE;
        // poll() reports errors and hang-ups even though they were not requested; these become
        // CLAP_POSIX_FD_ERROR.
        if ((entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) flags |= CLAP_POSIX_FD_ERROR;

        // Descriptors with no events are not reported.
        if (flags != 0)
            support->on_fd (served, entry.fd, flags);
    }
}
} // namespace pulsotrope::hosting
