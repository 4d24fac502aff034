#pragma once

// How a fuzz target reports a broken oracle: both sides on stderr, then an abort, which the
// fuzzer and the corpus replay both take as a failure.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pulsotrope::fuzzing
{
/** Prints `text`, of which only some bytes around `focus` when it is long, with every byte
    that is not printable ASCII as \xNN. */
inline void printExcerpt (const char* label, std::string_view text, size_t focus)
{
    constexpr size_t context = 400;
    const auto from = focus > context ? focus - context : 0;
    const auto to = std::min (text.size(), focus + context);

    std::fprintf (stderr, "%s (%zu bytes, from byte %zu): ", label, text.size(), from);

    for (auto i = from; i < to; ++i)
    {
        const auto byte = (unsigned char) text[i];

        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            std::fputc (byte, stderr);
        else
            std::fprintf (stderr, "\\x%02X", byte);
    }

    std::fprintf (stderr, "%s\n", to < text.size() ? "..." : "");
}

/** Reports that `ours` and `expected` differ where they should not, and aborts. */
[[noreturn]] inline void failOracle (std::string_view what, std::string_view ours, std::string_view expected)
{
    const auto differ = std::mismatch (ours.begin(), ours.begin() + (std::ptrdiff_t) std::min (ours.size(), expected.size()),
                                       expected.begin());
    const auto at = (size_t) (differ.first - ours.begin());

    std::fprintf (stderr, "\n==== oracle failed: %.*s (first difference at byte %zu)\n", (int) what.size(), what.data(), at);
    printExcerpt ("ours    ", ours, at);
    printExcerpt ("expected", expected, at);
    std::fflush (stderr);
    std::abort();
}

inline std::string_view viewOf (const juce::String& text) { return text.toRawUTF8(); }

inline std::string_view viewOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace pulsotrope::fuzzing
