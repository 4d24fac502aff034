#pragma once

// The processes whose parent is the test process, read from /proc: what a host that
// started something (a browser's opener) has left behind, zombies included.

#include <juce_core/juce_core.h>

#include <fstream>
#include <map>
#include <unistd.h>

namespace pulsotrope::testing
{
/** Each child of this process by pid, with its state letter ('Z' for a zombie). */
inline std::map<int, char> childProcesses()
{
    std::map<int, char> children;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();

        if (pid <= 0)
            continue;

        // "pid (name) state ppid ...": the name may hold blanks and parentheses. Files of
        // /proc have no size, which juce::File would read by.
        std::ifstream in (entry.getFile().getChildFile ("stat").getFullPathName().toStdString());
        std::string line;
        std::getline (in, line);
        const auto fields = juce::StringArray::fromTokens (juce::String (line).fromLastOccurrenceOf (")", false, false).trim(), " ", "");

        if (fields.size() >= 2 && fields[1].getIntValue() == (int) ::getpid())
            children[pid] = (char) fields[0][0];
    }

    return children;
}
} // namespace pulsotrope::testing
