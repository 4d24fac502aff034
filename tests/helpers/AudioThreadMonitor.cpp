// The replacements behind AudioThreadMonitor. Every function here runs for the whole
// process, on every thread, from before main() on: it checks a thread-local flag, and
// only on the watched thread counts and keeps the call stack, then hands over to the C
// library. The heap functions call glibc's own entry points (__libc_malloc and friends),
// so that nothing here allocates; the others are looked up once with dlsym(RTLD_NEXT).
//
// Under AddressSanitizer its runtime owns the heap and intercepts the same functions, so
// the replacements are left out: nothing is counted, and AudioThreadMonitor::isCounting
// tells the tests so.

#include "tests/helpers/AudioThreadMonitor.h"

#include <algorithm>
#include <cxxabi.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Declared by hand with C linkage because no public header declares these glibc entry points; the
// replacements below call them directly instead of looking them up, so a watched malloc never goes
// through dlsym.
extern "C"
{
void* __libc_malloc (size_t) noexcept;
void* __libc_calloc (size_t, size_t) noexcept;
void* __libc_realloc (void*, size_t) noexcept;
void* __libc_memalign (size_t, size_t) noexcept;
void* __libc_valloc (size_t) noexcept;
void* __libc_pvalloc (size_t) noexcept;
void __libc_free (void*) noexcept;
}

namespace
{
using Monitor = pulsotrope::testing::AudioThreadMonitor;

// backtrace() keeps at most this many return addresses per operation, the innermost ones. A record
// whose first frame in the module or the executable lies deeper than this gets no first frame in
// attribute().
constexpr int maxFrames = 24;
// 131072 records of 200 bytes each on a 64-bit build (two ints and 24 pointers), about 25 MiB of
// static storage. Operations past this many are still counted, but their stacks are dropped.
constexpr size_t maxRecords = 1 << 17;

// One counted operation and its raw call stack as backtrace() returned it; only the first
// numFrames entries of frames are valid.
struct Record
{
    Monitor::Operation operation;
    int numFrames;
    void* frames[maxFrames];
};

// Initial-exec thread-locals of the executable: reading them allocates nothing and takes
// no lock, also on threads the C library is still setting up.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool watched = false;

// Indexed by Operation. Atomic because the watched thread increments them while reset() and
// counts() may run on another thread; relaxed order is enough for plain counting.
std::atomic<uint64_t> counters[Monitor::numOperations];
std::atomic<uint64_t> bytesRequested { 0 };
// Counts every noted operation, also those beyond maxRecords, so attribute() can report taken
// minus recorded as unplaced; fetch_add gives each operation its own slot.
std::atomic<size_t> recordsTaken { 0 };
// A static array rather than a container, so recording a stack never allocates on the watched
// thread.
Record records[maxRecords];

// Frames 0 and 1 of every record are note() itself and the replacement that called it. The search
// for the first frame of the module or the executable starts past both, while libraryFrames starts
// at frame 1 so its chain begins with the replaced function's name.
constexpr int skippedFrames = 2;

#if ! PULSOTROPE_ADDRESS_SANITIZER
// Set while note() runs. If backtrace or anything else note() calls reaches a replaced function
// again, that nested call returns at once instead of recursing or counting itself.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool insideNote = false;

// Kept out of line: the stack it records starts with this function and the replacement
// that called it, which attribute() skips.
__attribute__ ((noinline)) void note (Monitor::Operation operation, size_t bytes = 0) noexcept
{
    // The path every unwatched thread takes: one thread-local read, then straight on to the C
    // library.
    if (! watched || insideNote)
        return;

    insideNote = true;
    counters[operation].fetch_add (1, std::memory_order_relaxed);
    bytesRequested.fetch_add (bytes, std::memory_order_relaxed);
    // Claimed even when the store is full; in that case the index is past maxRecords and only the
    // counters above keep the operation.
    const auto index = recordsTaken.fetch_add (1, std::memory_order_relaxed);

    if (index < maxRecords)
    {
        auto& record = records[index];
        record.operation = operation;
        // frames[0] is this function and frames[1] the replacement, because note() is never
        // inlined.
        record.numFrames = ::backtrace (record.frames, maxFrames);
    }

    insideNote = false;
}

// backtrace() loads the unwinder the first time it runs, which allocates: do that now,
// on the main thread, before anything is watched.
const bool unwinderLoaded = []
{
    // Two frames are enough, since only the loading matters. Storing the result in a
    // namespace-scope constant makes the lambda run during static initialisation, before main().
    void* frames[2];
    return ::backtrace (frames, 2) > 0;
}();

/** The C library's own function `name`, looked up once. A benign race: every thread that
    looks finds the same address. */
void* next (std::atomic<void*>& cache, const char* name) noexcept
{
    // Acquire pairs with the release store below, so a thread that finds the pointer set also sees
    // it fully published.
    auto* function = cache.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        // RTLD_NEXT skips this executable's own definitions and finds the next one in lookup
        // order, which is the C library's function and not the replacement itself.
        function = ::dlsym (RTLD_NEXT, name);
        cache.store (function, std::memory_order_release);
    }

    return function;
}

// Gives each replacement its own function-local cache, so each name is looked up once.
// decltype(&::name) takes the function pointer type from the system header's declaration, and
// #name supplies the string for dlsym.
#define PULSOTROPE_NEXT(name) \
    static std::atomic<void*> cache { nullptr }; \
    const auto real = reinterpret_cast<decltype (&::name)> (next (cache, #name))
#endif
} // namespace

#if ! PULSOTROPE_ADDRESS_SANITIZER

//==============================================================================
// The heap
extern "C"
{
// Noted before forwarding, so a watched malloc is counted and its stack recorded even when the
// allocation itself fails or the size is zero.
void* malloc (size_t size) noexcept
{
    note (Monitor::heap, size);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    // Records count times size as the bytes requested; the element count and size are forwarded to
    // glibc unchanged.
    note (Monitor::heap, count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size) noexcept
{
    // Every call counts as one heap operation with the whole new size, including realloc(nullptr,
    // n) and realloc(p, 0).
    note (Monitor::heap, size);
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    // free(nullptr) does nothing in C and is not counted, so deleting a null pointer on the audio
    // thread leaves no trace.
    if (p != nullptr)
        note (Monitor::heap);

    __libc_free (p);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    note (Monitor::heap, size);
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    // Forwarded to the same glibc entry point as memalign, with the same arguments.
    note (Monitor::heap, size);
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    // Counted before the arguments are checked, so a rejected call still shows up as a heap
    // operation.
    note (Monitor::heap, size);

    // Alignment must be a power of two and at least a pointer's size. For example, 24 fails
    // because 24 & 23 is 16, and 4 fails on a 64-bit build because it is less than 8.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* p = __libc_memalign (alignment, size);

    // On failure *result is left untouched and only the error code is returned.
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void* valloc (size_t size) noexcept
{
    note (Monitor::heap, size);
    return __libc_valloc (size);
}

void* pvalloc (size_t size) noexcept
{
    note (Monitor::heap, size);
    return __libc_pvalloc (size);
}

//==============================================================================
// Locks and waits
int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    // Timed and clock forms below count as mutexLock too, while trylock has its own category.
    // locks() adds all of them together.
    PULSOTROPE_NEXT (pthread_mutex_lock);
    note (Monitor::mutexLock);
    return real (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    PULSOTROPE_NEXT (pthread_mutex_trylock);
    note (Monitor::mutexTryLock);
    return real (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const timespec* until) noexcept
{
    PULSOTROPE_NEXT (pthread_mutex_timedlock);
    note (Monitor::mutexLock);
    return real (mutex, until);
}

int pthread_mutex_clocklock (pthread_mutex_t* mutex, clockid_t clock, const timespec* until) noexcept
{
    PULSOTROPE_NEXT (pthread_mutex_clocklock);
    note (Monitor::mutexLock);
    return real (mutex, clock, until);
}

// Stamps out the four one-argument rwlock functions. All count as readWriteLock, whether read,
// write or try; releasing a lock is not replaced and not counted.
#define PULSOTROPE_RWLOCK(name) \
    int name (pthread_rwlock_t* lock) noexcept \
    { \
        PULSOTROPE_NEXT (name); \
        note (Monitor::readWriteLock); \
        return real (lock); \
    }

PULSOTROPE_RWLOCK (pthread_rwlock_rdlock)
PULSOTROPE_RWLOCK (pthread_rwlock_wrlock)
PULSOTROPE_RWLOCK (pthread_rwlock_tryrdlock)
PULSOTROPE_RWLOCK (pthread_rwlock_trywrlock)

int pthread_rwlock_timedrdlock (pthread_rwlock_t* lock, const timespec* until) noexcept
{
    PULSOTROPE_NEXT (pthread_rwlock_timedrdlock);
    note (Monitor::readWriteLock);
    return real (lock, until);
}

int pthread_rwlock_timedwrlock (pthread_rwlock_t* lock, const timespec* until) noexcept
{
    PULSOTROPE_NEXT (pthread_rwlock_timedwrlock);
    note (Monitor::readWriteLock);
    return real (lock, until);
}

int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
    PULSOTROPE_NEXT (pthread_spin_lock);
    note (Monitor::spinLock);
    return real (lock);
}

int pthread_spin_trylock (pthread_spinlock_t* lock) noexcept
{
    PULSOTROPE_NEXT (pthread_spin_trylock);
    note (Monitor::spinLock);
    return real (lock);
}

int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    PULSOTROPE_NEXT (pthread_cond_wait);
    note (Monitor::conditionWait);
    return real (condition, mutex);
}

int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
{
    PULSOTROPE_NEXT (pthread_cond_timedwait);
    note (Monitor::conditionWait);
    return real (condition, mutex, until);
}

int pthread_cond_clockwait (pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, const timespec* until)
{
    PULSOTROPE_NEXT (pthread_cond_clockwait);
    note (Monitor::conditionWait);
    return real (condition, mutex, clock, until);
}

int sem_wait (sem_t* semaphore)
{
    PULSOTROPE_NEXT (sem_wait);
    note (Monitor::semaphoreWait);
    return real (semaphore);
}

int sem_trywait (sem_t* semaphore) noexcept
{
    PULSOTROPE_NEXT (sem_trywait);
    note (Monitor::semaphoreWait);
    return real (semaphore);
}

int sem_timedwait (sem_t* semaphore, const timespec* until)
{
    PULSOTROPE_NEXT (sem_timedwait);
    note (Monitor::semaphoreWait);
    return real (semaphore, until);
}

int sem_clockwait (sem_t* semaphore, clockid_t clock, const timespec* until)
{
    PULSOTROPE_NEXT (sem_clockwait);
    note (Monitor::semaphoreWait);
    return real (semaphore, clock, until);
}

// Always reads six arguments, the most a Linux system call takes, and passes all six on, so the
// real syscall receives the same values whichever call this is.
long syscall (long number, ...) noexcept
{
    va_list args;
    va_start (args, number);
    long a[6];

    for (auto& arg : a)
        arg = va_arg (args, long);

    va_end (args);

    if (number == SYS_futex)
    {
        // FUTEX_CMD_MASK strips the private and realtime-clock flags. For example,
        // FUTEX_WAIT_PRIVATE is FUTEX_WAIT plus the private flag and still matches FUTEX_WAIT
        // here.
        const auto command = (int) a[1] & FUTEX_CMD_MASK;

        // Only operations that can block are counted; FUTEX_WAKE and the other non-waiting
        // commands pass through uncounted.
        if (command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET || command == FUTEX_LOCK_PI
            || command == FUTEX_LOCK_PI2 || command == FUTEX_WAIT_REQUEUE_PI)
            note (Monitor::futexWait);
    }

    PULSOTROPE_NEXT (syscall);
    return real (number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

int nanosleep (const timespec* duration, timespec* remaining)
{
    PULSOTROPE_NEXT (nanosleep);
    note (Monitor::sleep);
    return real (duration, remaining);
}

int clock_nanosleep (clockid_t clock, int flags, const timespec* duration, timespec* remaining)
{
    PULSOTROPE_NEXT (clock_nanosleep);
    note (Monitor::sleep);
    return real (clock, flags, duration, remaining);
}

int usleep (useconds_t microseconds)
{
    PULSOTROPE_NEXT (usleep);
    note (Monitor::sleep);
    return real (microseconds);
}

int sched_yield() noexcept
{
    PULSOTROPE_NEXT (sched_yield);
    note (Monitor::yield);
    return real();
}
} // extern "C"
#endif

//==============================================================================
namespace pulsotrope::testing
{
// The names are in the order of Operation and must stay in step with it when an operation is
// added. An out-of-range value gives "?".
const char* AudioThreadMonitor::nameOf (Operation operation) noexcept
{
    static const char* const names[numOperations] = {
        "heap", "mutex lock", "mutex try-lock", "read-write lock", "spin lock",
        "condition wait", "semaphore wait", "futex wait", "sleep", "yield"
    };

    return operation < numOperations ? names[operation] : "?";
}

uint64_t AudioThreadMonitor::Counts::locks() const noexcept
{
    // For example, heap 5, mutexLock 2 and sleep 1 give a total of 8, and locks() returns 8 - 5 -
    // 1 = 2.
    return total() - of[heap] - of[sleep] - of[yield];
}

uint64_t AudioThreadMonitor::Counts::total() const noexcept
{
    uint64_t sum = 0;

    for (auto count : of)
        sum += count;

    return sum;
}

AudioThreadMonitor::Counts& AudioThreadMonitor::Counts::operator+= (const Counts& other) noexcept
{
    for (int i = 0; i < numOperations; ++i)
        of[(size_t) i] += other.of[(size_t) i];

    return *this;
}

// For example, heap 3, mutexLock 2 and yield 1 read "3 heap operations, 2 locks (mutex lock 2,
// yield 1)". Yield is listed by name even though it is not counted in locks().
std::string AudioThreadMonitor::Counts::describe() const
{
    std::ostringstream text;
    text << of[heap] << " heap operations, " << locks() << " locks";

    std::string separator = " (";

    for (int i = mutexLock; i < numOperations; ++i)
    {
        if (of[(size_t) i] == 0)
            continue;

        text << separator << nameOf ((Operation) i) << " " << of[(size_t) i];
        separator = ", ";
    }

    // The separator changes only once something has been printed, so the closing bracket appears
    // only when one was opened, as in "3 heap operations, 0 locks".
    if (separator != " (")
        text << ")";

    return text.str();
}

// The flag is thread-local, so the destructor must run on the thread that built the Scope. A
// nested Scope on the same thread would clear the flag early when it closes, which is why only one
// may be open at a time.
AudioThreadMonitor::Scope::Scope() noexcept { watched = true; }
AudioThreadMonitor::Scope::~Scope()         { watched = false; }

void AudioThreadMonitor::reset() noexcept
{
    // The stacks in records are not cleared: lowering recordsTaken is enough, since attribute()
    // reads only the first min(recordsTaken, maxRecords) of them.
    for (auto& counter : counters)
        counter.store (0);

    recordsTaken.store (0);
    bytesRequested.store (0);
}

uint64_t AudioThreadMonitor::heapBytesRequested() noexcept
{
    return bytesRequested.load();
}

// Each counter is loaded separately, so a snapshot taken while a scope is open may mix moments.
AudioThreadMonitor::Counts AudioThreadMonitor::counts() noexcept
{
    Counts result;

    for (int i = 0; i < numOperations; ++i)
        result.of[(size_t) i] = counters[i].load();

    return result;
}

//==============================================================================
namespace
{
// A loaded ELF object: base is its load bias, and segments are the half-open address ranges of its
// loadable segments.
struct LoadedObject
{
    std::string path;
    uintptr_t base = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> segments;

    bool contains (uintptr_t address) const noexcept
    {
        return std::any_of (segments.begin(), segments.end(),
                            [address] (const auto& s) { return address >= s.first && address < s.second; });
    }
};

// realpath resolves symbolic links and relative parts, so two spellings of one file compare equal;
// when it fails, the path is returned as given.
std::string canonical (const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath (path.c_str(), resolved) != nullptr ? std::string (resolved) : path;
}

/** The executable (the object without a name) and the object loaded from `modulePath`. */
std::pair<LoadedObject, LoadedObject> findObjects (const std::string& modulePath)
{
    // Passed through the callback's void* argument, because the callback is a captureless lambda
    // that converts to a plain function pointer.
    struct Search
    {
        std::string wanted;
        LoadedObject executable, module;
        bool first = true;
    } search { canonical (modulePath), {}, {}, true };

    ::dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        LoadedObject* target = nullptr;

        // dl_iterate_phdr reports the main program first, with an empty name, so it is recognised
        // by position rather than by path.
        if (s.first)
            target = &s.executable;
        else if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0 && canonical (info->dlpi_name) == s.wanted)
            target = &s.module;

        s.first = false;

        if (target == nullptr)
            return 0;

        // For the executable this is overwritten after the walk with the real path of
        // /proc/self/exe.
        target->path = s.wanted;
        target->base = info->dlpi_addr;

        for (int i = 0; i < info->dlpi_phnum; ++i)
        {
            const auto& header = info->dlpi_phdr[i];

            // Runtime range = bias + p_vaddr up to bias + p_vaddr + p_memsz. For example, bias
            // 0x7f0000000000, p_vaddr 0x1000 and p_memsz 0x500 give [0x7f0000001000,
            // 0x7f0000001500).
            if (header.p_type == PT_LOAD)
                target->segments.emplace_back (info->dlpi_addr + header.p_vaddr,
                                               info->dlpi_addr + header.p_vaddr + header.p_memsz);
        }

        // Zero tells dl_iterate_phdr to keep going, so every loaded object is visited.
        return 0;
    }, &search);

    search.executable.path = canonical ("/proc/self/exe");

    // Code linked into the executable itself (the in-process tests) is "the module".
    if (search.wanted == search.executable.path)
        search.module = search.executable;

    return { search.executable, search.module };
}

/** A function's name for the report: the innermost function inlined at the address and,
    when that is not the function compiled there, the latter in brackets. */
struct FunctionName
{
    std::string innermost, compiled;

    // For example, innermost "f" inlined into compiled "g" reads "f [in g]"; a name without
    // inlining reads just "f".
    std::string describe() const { return compiled.empty() || compiled == innermost ? innermost : innermost + " [in " + compiled + "]"; }
};

/** Names for addresses of `object`, through addr2line; "0x…" where it cannot say. */
std::map<uintptr_t, FunctionName> functionNames (const LoadedObject& object, const std::set<uintptr_t>& addresses)
{
    std::map<uintptr_t, FunctionName> names;
    std::vector<uintptr_t> list (addresses.begin(), addresses.end());
    // Addresses are looked up 256 per addr2line run, which keeps each command line bounded.
    constexpr size_t batch = 256;

    for (size_t start = 0; start < list.size(); start += batch)
    {
        std::ostringstream command;
        // -a echoes each address before its results, -i adds inlined frames, -f prints function
        // names and -C demangles them.
        command << "addr2line -a -i -C -f -e '" << object.path << "'";

        const auto end = std::min (list.size(), start + batch);

        // A return address points after its call: look up the call itself.
        for (size_t i = start; i < end; ++i)
            command << " 0x" << std::hex << (list[i] - 1 - object.base);

        command << " 2>/dev/null";

        if (auto* pipe = ::popen (command.str().c_str(), "r"))
        {
            // For each address: the address, then a function and a file line for each
            // function inlined there, innermost first, and the compiled function last.
            char line[8192];
            // Starts one before the batch; it wraps when start is 0 and is brought back to start
            // by the first address line, which is defined for unsigned values.
            size_t index = start - 1;
            bool expectFunction = false;

            while (::fgets (line, sizeof (line), pipe) != nullptr)
            {
                std::string text (line);
                // Removes the trailing newline, and a carriage return if present.
                text.erase (text.find_last_not_of ("\r\n") + 1);

                if (text.rfind ("0x", 0) == 0)
                {
                    ++index;
                    expectFunction = true;
                    continue;
                }

                if (expectFunction && index < end && text != "??")
                {
                    auto& name = names[list[index]];

                    if (name.innermost.empty())
                        name.innermost = text;

                    name.compiled = text;
                }

                // After an address, lines alternate function, file line, function, and so on; the
                // flag tracks which kind comes next.
                expectFunction = ! expectFunction;
            }

            ::pclose (pipe);
        }
    }

    // Addresses that got no name, for example when addr2line is missing, fall back to their offset
    // from the object's base.
    for (auto address : list)
    {
        if (names.count (address) == 0)
        {
            std::ostringstream offset;
            offset << "0x" << std::hex << (address - object.base);
            names[address] = { offset.str(), {} };
        }
    }

    return names;
}

/** The qualified name of a demangled function, without the return type templates show. */
std::string qualifiedName (const std::string& function)
{
    // Cuts off the argument list, then drops everything up to the last space outside template
    // brackets. For example, "std::vector<int> foo::bar(int)" becomes "foo::bar", and the space in
    // "std::map<int, int>" is kept because it sits at depth 1.
    const auto end = function.find ('(');
    const auto name = function.substr (0, end);
    int depth = 0;
    size_t start = 0;

    for (size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            --depth;
        else if (name[i] == ' ' && depth == 0 && name.compare (i + 1, 8, "operator") != 0 && name.compare (0, 8, "operator") != 0)
            start = i + 1;
    }

    return name.substr (start);
}

/** The frames between the operation and the first frame of the module or the executable
    (the C and C++ libraries' exported functions), innermost first, e.g. "malloc <- operator new". */
std::string libraryFrames (const Record& record, int end)
{
    // Starts at frame 1, the replaced function. Frames dladdr cannot match to an exported symbol
    // are skipped, so the chain lists only named library entry points.
    std::string frames;

    for (int f = skippedFrames - 1; f < end; ++f)
    {
        Dl_info info {};

        if (::dladdr (record.frames[f], &info) == 0 || info.dli_sname == nullptr)
            continue;

        int status = 0;
        char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
        const std::string name = status == 0 && demangled != nullptr ? std::string (demangled) : std::string (info.dli_sname);
        // __cxa_demangle returns a malloc'd buffer, or null on failure. This runs after the
        // watched scopes are closed, so the allocations are not counted.
        std::free (demangled);
        frames += (frames.empty() ? "" : " <- ") + name;
    }

    return frames;
}

bool isLibraryFunction (const std::string& function)
{
    const auto name = qualifiedName (function);

    // "0x" catches the offsets used for unnamed addresses, so a frame without a name never marks a
    // stack as our code.
    for (const auto* prefix : { "juce::", "Steinberg::", "std::", "__gnu_cxx::", "VST3::", "operator new", "operator delete", "0x" })
        if (name.rfind (prefix, 0) == 0)
            return true;

    return false;
}
} // namespace

// Works in two passes: first find each record's first frame and collect the addresses to name,
// then name them in batches and group records by origin.
AudioThreadMonitor::Attribution AudioThreadMonitor::attribute (const std::string& modulePath, int framesInChain)
{
    Attribution result;
    const auto objects = findObjects (modulePath);
    const auto& executable = objects.first;
    const auto& module = objects.second;

    const auto taken = recordsTaken.load();
    const auto recorded = std::min (taken, maxRecords);
    result.unrecorded = taken - recorded;

    // Each record's first frame in the module or the executable, and which of the two.
    std::vector<int> firstFrame (recorded, -1);
    std::vector<bool> inModule (recorded, false);
    std::set<uintptr_t> moduleAddresses, executableAddresses;

    for (size_t r = 0; r < recorded; ++r)
    {
        const auto& record = records[r];

        // Stops at the first frame that lies in either object. When the module is the executable
        // itself, every such frame counts for the module.
        for (int f = skippedFrames; f < record.numFrames && firstFrame[r] < 0; ++f)
        {
            const auto address = reinterpret_cast<uintptr_t> (record.frames[f]);

            if (module.contains (address) || executable.contains (address))
            {
                firstFrame[r] = f;
                inModule[r] = module.contains (address);
            }
        }

        // A record with no frame in either object stays in inHost, because inModule[r] is still
        // false.
        auto& counts = inModule[r] ? result.inModule : result.inHost;
        ++counts.of[(size_t) record.operation];

        const auto& object = inModule[r] ? module : executable;
        auto& addresses = inModule[r] ? moduleAddresses : executableAddresses;

        // Only frames of the chosen object are collected, so each object is passed to addr2line
        // once, with all of its addresses.
        if (firstFrame[r] >= 0)
            for (int f = firstFrame[r]; f < record.numFrames; ++f)
                if (object.contains (reinterpret_cast<uintptr_t> (record.frames[f])))
                    addresses.insert (reinterpret_cast<uintptr_t> (record.frames[f]));
    }

    const auto moduleNames = functionNames (module, moduleAddresses);
    const auto executableNames = functionNames (executable, executableAddresses);
    std::map<std::tuple<bool, std::string, bool>, Counts> byOrigin;

    for (size_t r = 0; r < recorded; ++r)
    {
        const auto& record = records[r];
        const auto& object = inModule[r] ? module : executable;
        const auto& names = inModule[r] ? moduleNames : executableNames;
        // Begins with the library frames up to the first frame found, or all frames when there is
        // none.
        std::string chain = libraryFrames (record, firstFrame[r] >= 0 ? firstFrame[r] : record.numFrames);
        int inChain = 0;
        bool ours = false;

        for (int f = std::max (0, firstFrame[r]); firstFrame[r] >= 0 && f < record.numFrames; ++f)
        {
            const auto address = reinterpret_cast<uintptr_t> (record.frames[f]);

            if (! object.contains (address))
                continue;

            const auto& name = names.at (address);
            // Set when any frame of the object, by its innermost or its compiled name, is outside
            // the library prefixes. Every frame is checked, not only those shown in the chain.
            ours = ours || ! isLibraryFunction (name.innermost) || ! isLibraryFunction (name.compiled.empty() ? name.innermost : name.compiled);

            if (inChain++ < framesInChain)
                chain += (chain.empty() ? "" : " <- ") + name.describe();
        }

        // The key is (inModule, chain, ours), so records with identical chains merge into one
        // origin, and the map orders the origins before they are sorted by frequency.
        ++byOrigin[{ inModule[r], chain.empty() ? std::string ("(no frame of the module or the executable)") : chain, ours }]
              .of[(size_t) record.operation];
    }

    // inOurCode requires inModule, so a host origin is never labelled as our code.
    for (const auto& entry : byOrigin)
        result.origins.push_back ({ std::get<1> (entry.first), std::get<0> (entry.first) && std::get<2> (entry.first),
                                    std::get<0> (entry.first), entry.second });

    // A stable sort keeps the map's order among origins with equal totals, so the report stays the
    // same from run to run.
    std::stable_sort (result.origins.begin(), result.origins.end(),
                      [] (const Origin& a, const Origin& b) { return a.counts.total() > b.counts.total(); });
    return result;
}

std::string AudioThreadMonitor::Attribution::describe (uint64_t perUnits, const char* unit) const
{
    const auto perBlock = [perUnits] (uint64_t n)
    {
        std::ostringstream text;
        text.precision (2);
        // The divisor is at least 1, and two decimals are shown. For example, 300 operations over
        // 100 blocks read "3.00".
        text << std::fixed << (double) n / (double) std::max<uint64_t> (1, perUnits);
        return text.str();
    };

    std::ostringstream text;
    text << "  in the module: " << inModule.describe() << " = " << perBlock (inModule.heapOperations())
         << " heap operations and " << perBlock (inModule.locks()) << " locks per " << unit << "\n";
    text << "  in the host:   " << inHost.describe() << "\n";

    if (unrecorded > 0)
        text << "  (" << unrecorded << " more operations were counted but not placed)\n";

    for (const auto& origin : origins)
    {
        text << "    " << perBlock (origin.counts.total()) << "/" << unit;

        for (int i = 0; i < numOperations; ++i)
            if (origin.counts.of[(size_t) i] > 0)
                text << " " << nameOf ((Operation) i);

        // Host origins are tagged [host]; module origins are tagged [our code] when inOurCode is
        // set, and [JUCE] otherwise.
        text << (! origin.inModule ? "  [host] " : origin.inOurCode ? "  [our code] " : "  [JUCE] ") << origin.callChain << "\n";
    }

    return text.str();
}
} // namespace pulsotrope::testing
