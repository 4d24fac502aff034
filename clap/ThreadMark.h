#pragma once

#include <atomic>
#include <thread>

namespace pulsotrope::clap
{
/** Marks the thread inside a scope, so that callbacks, which may run on any thread, can
    ask whether they run inside it.

    A thread-local flag would do the same, but a module's thread-local storage is
    allocated, under the dynamic loader's lock, the first time each thread touches it:
    on a host's audio thread, in its first process() call. One scope at a time. */
class ThreadMark
{
public:
    bool isCurrentThread() const noexcept { return thread.load (std::memory_order_acquire) == std::this_thread::get_id(); }

    /** Marks the current thread while it lives, when `mark` is set. */
    class Scope
    {
    public:
        Scope (ThreadMark& ownerIn, bool mark = true) noexcept
            : owner (ownerIn), previous (owner.thread.load (std::memory_order_relaxed)), marking (mark)
        {
            if (marking)
                owner.thread.store (std::this_thread::get_id(), std::memory_order_release);
        }

        ~Scope()
        {
            if (marking)
                owner.thread.store (previous, std::memory_order_release);
        }

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;

    private:
        ThreadMark& owner;
        const std::thread::id previous;
        const bool marking;
    };

private:
    std::atomic<std::thread::id> thread {};

    static_assert (std::atomic<std::thread::id>::is_always_lock_free);
};
} // namespace pulsotrope::clap
