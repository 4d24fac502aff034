#pragma once

#include "tests/helpers/Sanitizers.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pulsotrope::testing
{
/** Counts, on one thread at a time, what a real-time audio thread must never do: touch
    the heap or take a lock.

    AudioThreadMonitor.cpp replaces, for the whole process, the C library's heap
    functions (malloc, calloc, realloc, free, the aligned forms; operator new and delete
    end there too) and its lock and wait functions: pthread mutexes (JUCE's
    CriticalSection, std::mutex), read-write locks, spin locks, condition waits,
    semaphores, futex system calls, sleeps and sched_yield (which JUCE's SpinLock calls
    once it has spun for a while; an uncontended SpinLock is an atomic exchange compiled
    into its module and cannot be seen from outside). The executable exports them (see
    AudioThreadMonitor.exports), so a module loaded later calls them too. Each one first
    checks whether its thread is being watched, so the rest of the process runs as usual.

    For every operation counted, the call stack is kept as well (up to a fixed number of
    operations), so a test can say which code took a lock: see origins(). */
class AudioThreadMonitor
{
public:
    enum Operation
    {
        heap,          // malloc, calloc, realloc, free and the aligned allocations
        mutexLock,     // pthread_mutex_lock and its timed forms
        mutexTryLock,  // pthread_mutex_trylock
        readWriteLock, // pthread_rwlock_* (taking one, any form)
        spinLock,      // pthread_spin_lock and _trylock
        conditionWait, // pthread_cond_wait and its timed forms
        semaphoreWait, // sem_wait and its timed and try forms
        futexWait,     // syscall (SYS_futex, a wait or lock operation)
        sleep,         // nanosleep, clock_nanosleep, usleep
        yield,         // sched_yield
        numOperations
    };

    static const char* nameOf (Operation) noexcept;

    /** False in a build with AddressSanitizer, whose runtime owns the heap and intercepts
        the same functions: there nothing is replaced and nothing counted, and a test that
        counts skips with `notCounting` as its reason. */
    static constexpr bool isCounting = ! PULSOTROPE_ADDRESS_SANITIZER;
    static constexpr const char* notCounting =
        "AddressSanitizer owns the heap in this build: heap operations and locks cannot be counted";

    struct Counts
    {
        std::array<uint64_t, numOperations> of {};

        uint64_t heapOperations() const noexcept { return of[heap]; }

        /** Every operation that takes or waits for a lock (all but heap, sleep and yield). */
        uint64_t locks() const noexcept;
        uint64_t total() const noexcept;

        Counts& operator+= (const Counts&) noexcept;
        std::string describe() const;
    };

    /** Watches the current thread for its lifetime. One at a time, on any thread. */
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope();

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Forgets every count and stack recorded so far. Not while a Scope is open. */
    static void reset() noexcept;

    /** What the watched scopes counted since the last reset. */
    static Counts counts() noexcept;

    /** The bytes the watched scopes asked the heap for since the last reset; a realloc
        asks for its block's whole new size. Every growth of a buffer is such a request,
        so this bounds what growing buffers copied, whatever the allocator does. */
    static uint64_t heapBytesRequested() noexcept;

    //==============================================================================
    /** Where the recorded operations came from: the first frame of the call stack (from
        the operation outwards) that lies in either the executable or the given module.
        Operations made by the module's code (or by the libraries it called) count for
        the module; those made by the executable's own code (the test host, also when
        the module called back into it) count for the host. */
    struct Origin
    {
        std::string callChain;  // the innermost frames of the module (or of the host), joined by " <- "
        bool inOurCode = false; // in the module, and a frame of its stack is none of JUCE's, the VST3 SDK's or the standard library's
        bool inModule = false;
        Counts counts;
    };

    struct Attribution
    {
        Counts inModule, inHost;
        size_t unrecorded = 0;        // operations beyond the stack store, counted but not placed
        std::vector<Origin> origins;  // the module's and the host's, most frequent first

        /** The counts, and each origin's per `unit` over `perUnits` of them. */
        std::string describe (uint64_t perUnits, const char* unit = "block") const;
    };

    /** Places the stacks recorded since the last reset. `modulePath` is the shared object
        the module was loaded from. Names functions with addr2line when it is installed.
        Call on any thread once the watched scopes are closed. */
    static Attribution attribute (const std::string& modulePath, int framesInChain = 4);
};
} // namespace pulsotrope::testing
