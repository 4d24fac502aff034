#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

/** Tells a parameter listener, on any thread and without taking a lock there, whether it
    runs on JUCE's message thread.

    JUCE 7's MessageManager::existsAndIsCurrentThread() locks a mutex (in a plug-in the
    message thread can move from one thread to another), so a listener that host
    automation calls on the audio thread must not ask it first. This remembers the thread
    its owner was last told about on the message thread (at construction, then in every
    poll of the owner) and asks JUCE only on that thread; anywhere else the answer is no,
    at once. Just after the message thread has moved, the answer on the new one is no as
    well until the owner's next poll, which only hands the work to that poll. */
class MessageThreadCheck
{
public:
    /** Construct on the message thread. */
    MessageThreadCheck() noexcept { refresh(); }

    /** Call on the message thread. */
    void refresh() noexcept { lastMessageThread.store (std::this_thread::get_id(), std::memory_order_relaxed); }

    bool isMessageThread() const noexcept
    {
        return lastMessageThread.load (std::memory_order_relaxed) == std::this_thread::get_id()
            && juce::MessageManager::existsAndIsCurrentThread();
    }

private:
    std::atomic<std::thread::id> lastMessageThread {};

    static_assert (std::atomic<std::thread::id>::is_always_lock_free);
};
