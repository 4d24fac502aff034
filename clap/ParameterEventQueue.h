#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pulsotrope::clap
{
/** A parameter change made inside the plug-in (by its editor or its own logic) that the
    host has to learn about. */
struct ParameterEvent
{
    enum class Kind : uint8_t { gestureBegin, value, gestureEnd };

    Kind kind = Kind::value;
    uint32_t parameterIndex = 0;
    double hostValue = 0.0;
};

/** A fixed-size, lock-free queue of parameter events: any thread may push (the editor on
    the main thread, the processor on the audio thread), one thread at a time drains
    (process or flush, which CLAP never runs at once). Nothing allocates after
    construction; a full queue refuses the event and the caller resynchronises the host.

    Each cell carries a sequence number telling producers and the consumer whose turn it
    is, the classic bounded-queue design by Dmitry Vyukov. */
class ParameterEventQueue
{
public:
    static constexpr size_t capacity = 4096;

    ParameterEventQueue() noexcept
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    bool push (const ParameterEvent& event) noexcept
    {
        auto position = enqueuePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (intptr_t) sequence - (intptr_t) position;

            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.event = event;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = enqueuePosition.load (std::memory_order_relaxed);
            }
        }
    }

    /** Single consumer. */
    bool pop (ParameterEvent& event) noexcept
    {
        auto& cell = cells[dequeuePosition & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);

        if ((intptr_t) sequence - (intptr_t) (dequeuePosition + 1) < 0)
            return false;

        event = cell.event;
        cell.sequence.store (dequeuePosition + capacity, std::memory_order_release);
        ++dequeuePosition;
        return true;
    }

private:
    static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");
    static constexpr size_t mask = capacity - 1;

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        ParameterEvent event;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) size_t dequeuePosition = 0;
};
} // namespace pulsotrope::clap
