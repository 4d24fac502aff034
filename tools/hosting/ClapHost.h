#pragma once

#include "clap/ClapAbi.h"
#include "tools/hosting/ClapEventLists.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/eventfd.h>

namespace pulsotrope::hosting
{
/** The host side of one plug-in instance: the clap_host it is created with, the host
    extensions it may offer, and the main-thread loop that serves what the plug-in asks
    for (on_main_thread callbacks, flushes, timers and file descriptors).

    It also keeps a record of every call the plug-in made and of every call made on a
    thread CLAP does not allow for it, which tests assert on. The main thread is the
    thread that constructs the host; the audio thread is whichever thread is inside an
    AudioThreadScope. */
class ClapHost
{
public:
    enum class Extensions
    {
        none,  // get_extension answers null for everything, as some scanners do
        usual  // thread-check, log, params, state, latency, tail, audio and note ports, gui, timers, fds
    };

    explicit ClapHost (Extensions);
    ~ClapHost();

    const clap_host* get() const noexcept { return &host; }
    Extensions getExtensions() const noexcept { return extensions; }

    /** The instance this host serves; set once it is created. */
    void setPlugin (const clap_plugin* plugin) noexcept { served = plugin; }

    /** Flushes go through process() while the plug-in is active; say so. */
    void setPluginActive (bool isActive) noexcept { pluginActive = isActive; }

    /** While set, latency changes are allowed (the plug-in is being activated). */
    void setActivating (bool isActivating) noexcept { activating = isActivating; }

    /** The answer request_resize gives. */
    void setAcceptsResize (bool accepts) noexcept { acceptsResize = accepts; }

    /** Whether the loop calls on_main_thread after request_callback; some hosts never do
        (Qtractor 0.9.31). */
    void setAnswersCallbackRequests (bool answers) noexcept { answersCallbackRequests = answers; }

    bool isMainThread() const noexcept { return std::this_thread::get_id() == mainThread; }
    static bool isAudioThread() noexcept;

    /** Marks the current thread as the audio thread for its lifetime. */
    class AudioThreadScope
    {
    public:
        AudioThreadScope() noexcept;
        ~AudioThreadScope();

    private:
        bool previous;
    };

    //==============================================================================
    /** One pass of the main-thread loop without waiting. Main thread only. */
    void runPendingWork();

    /** Serves the plug-in for `duration`, sleeping in poll() between jobs. */
    void runFor (std::chrono::milliseconds duration);

    /** Called with what the plug-in pushed during a flush the loop made. */
    std::function<void (const ClapOutputEvents&)> onFlushedEvents;

    /** Called when the plug-in asks the host to rescan its parameters. */
    std::function<void (uint32_t flags)> onParamsRescan;

    //==============================================================================
    // What the plug-in asked for
    std::atomic<int> restartRequests { 0 }, processRequests { 0 }, callbackRequests { 0 };
    std::atomic<int> flushRequests { 0 }, dirtyMarks { 0 }, latencyChanges { 0 }, tailChanges { 0 };

    std::vector<uint32_t> getParamRescans() const;
    std::vector<std::pair<uint32_t, uint32_t>> getResizeRequests() const;
    std::vector<std::string> getThreadViolations() const;
    std::vector<std::string> getLogMessages() const;

    size_t getNumTimers() const;
    std::vector<int> getRegisteredFds() const;

private:
    static const void* getExtension (const clap_host*, const char* id);
    static ClapHost& from (const clap_host* h) { return *static_cast<ClapHost*> (h->host_data); }

    void requireMainThread (const char* call);
    void requireAudioThread (const char* call);
    void requireNotAudioThread (const char* call);
    void record (std::vector<std::string>& list, std::string text) const;

    /** Callbacks, flushes and due timers, without looking at the file descriptors. */
    void runPendingJobs();
    void fireDueTimers();
    void serviceFds (int timeoutMs);
    int millisecondsToNextTimer() const;

    /** Wakes runFor's poll: the plug-in asked for a callback or a flush (any thread). */
    void wakeMainThread() noexcept;

    clap_host host;
    Extensions extensions;
    std::thread::id mainThread;
    const clap_plugin* served = nullptr;
    std::atomic<bool> pluginActive { false }, activating { false }, acceptsResize { true }, answersCallbackRequests { true };
    std::atomic<bool> callbackPending { false }, flushPending { false };
    const int wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    mutable std::mutex lock;
    std::vector<uint32_t> paramRescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    mutable std::vector<std::string> threadViolations;
    std::vector<std::string> logMessages;

    struct Timer
    {
        uint32_t periodMs;
        std::chrono::steady_clock::time_point due;
    };

    std::map<clap_id, Timer> timers;
    clap_id nextTimerId = 1;
    std::map<int, uint32_t> fds;

    ClapOutputEvents flushed;
    ClapInputEvents noEvents;

    ClapHost (const ClapHost&) = delete;
    ClapHost& operator= (const ClapHost&) = delete;
};
} // namespace pulsotrope::hosting
