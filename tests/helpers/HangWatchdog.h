#pragma once

// Ends the test process with a message when a call that must return soon has not, so that
// a reader that hangs fails its test at once instead of holding the machine until the
// suite's time-out (some hangs also eat memory without bound).

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace pulsotrope::testing
{
class HangWatchdog
{
public:
    HangWatchdog (std::string whatIn, std::chrono::seconds limit = std::chrono::seconds (60))
        : what (std::move (whatIn)),
          watcher ([this, limit]
                   {
                       std::unique_lock<std::mutex> lock (mutex);

                       if (! done.wait_for (lock, limit, [this] { return finished; }))
                       {
                           std::fprintf (stderr, "\n%s did not return within %lld s\n", what.c_str(), (long long) limit.count());
                           std::abort();
                       }
                   })
    {
    }

    ~HangWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }

        done.notify_one();
        watcher.join();
    }

    HangWatchdog (const HangWatchdog&) = delete;
    HangWatchdog& operator= (const HangWatchdog&) = delete;

private:
    const std::string what;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};
} // namespace pulsotrope::testing
