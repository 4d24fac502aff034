#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace pulsotrope::render
{
/** Why the render cannot write `file`, or an empty string. Only a regular file is ever
    replaced: a folder, a device, a pipe or a socket at the path is refused, never
    deleted (as root, replacing /dev/null would break the machine). The file's folder
    must exist and take regular files (a folder under /proc or /sys takes none). */
juce::String outputProblem (const juce::File& file);

/** Opens `file` for writing from its start, replacing a regular file there; makes no
    folder. On failure returns null and says why in `error`. */
std::unique_ptr<juce::FileOutputStream> openOutputFile (const juce::File& file, juce::String& error);

/** Writes `data` as the whole of `file`; returns an error message, or an empty string once
    every byte is on disk. (juce::File::replaceWithText ignores a failed write.) */
juce::String writeWholeFile (const juce::File& file, const juce::MemoryBlock& data);
} // namespace pulsotrope::render
