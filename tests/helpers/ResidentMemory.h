#pragma once

#include "tests/helpers/Sanitizers.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace pulsotrope::testing
{
/** The process's resident memory in bytes (0 where /proc cannot tell). */
inline size_t residentBytes()
{
    long pages = 0, resident = 0;

    if (auto* statm = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (statm);
    }

    return (size_t) resident * (size_t) ::sysconf (_SC_PAGESIZE);
}

/** How much resident memory may grow with nothing leaked because AddressSanitizer keeps
    freed memory back (its quarantine) before it reuses any: a little more than the
    quarantine, its `quarantine_size_mb` in ASAN_OPTIONS or else `defaultMegabytes` (the
    process's own default). 0 in a build without it. */
inline size_t sanitizerQuarantineAllowance ([[maybe_unused]] size_t defaultMegabytes)
{
#if PULSOTROPE_ADDRESS_SANITIZER
    auto megabytes = defaultMegabytes;

    if (const auto* options = std::getenv ("ASAN_OPTIONS"))
    {
        const char* key = "quarantine_size_mb=";

        for (const auto* found = std::strstr (options, key); found != nullptr; found = std::strstr (found + 1, key))
            if (found == options || std::strchr (": ,", found[-1]) != nullptr)
                megabytes = (size_t) std::strtoul (found + std::strlen (key), nullptr, 10);
    }

    // The shadow of what it holds, and each thread's own small quarantine.
    return megabytes * 3 / 2 * 1024 * 1024;
#else
    return 0;
#endif
}
} // namespace pulsotrope::testing
