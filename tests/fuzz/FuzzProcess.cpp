/*
 * One FuzzProcess per process gives every target a fresh folder under /tmp that becomes HOME and
 * is removed at exit, JUCE's GUI initialisation, and one processor made on first use. That first
 * processor() call also records the parameter identifiers and a clean binary state: a fresh
 * processor's save with the bank's slots deleted. Targets call settle at the start of each input,
 * and every round it restores that clean state, clears the histories and delivers pending
 * messages.
 */
#include "tests/fuzz/FuzzProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pulsotrope::fuzzing
{
namespace
{
// A function-local static, so the path is there for removeFolderAtExit, which std::atexit can only
// take as a plain function without arguments.
std::string& folderToRemoveAtExit()
{
    static std::string path;
    return path;
}

void removeFolderAtExit()
{
    std::error_code ignored;
    std::filesystem::remove_all (folderToRemoveAtExit(), ignored);
}
} // namespace

FuzzProcess& FuzzProcess::get()
{
    // Never destroyed: a fuzzer ends the process from anywhere, and JUCE's objects must
    // not be torn down behind it.
    static auto* instance = new FuzzProcess();
    return *instance;
}

FuzzProcess::FuzzProcess()
{
    char pattern[] = "/tmp/pulsotrope-fuzz-XXXXXX";

    // mkdtemp fills in the X's in place, so afterwards pattern holds the made folder's path;
    // without that folder no target can write its files, so the process aborts.
    if (::mkdtemp (pattern) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    folder = juce::File (pattern);
    folderToRemoveAtExit() = pattern;
    std::atexit (removeFolderAtExit);

    ::setenv ("HOME", pattern, 1);

    // As in the test main: no display that JUCE could open.
    ::setenv ("DISPLAY", "unix:65000", 1);

    // Made only after HOME and DISPLAY are set, so JUCE starts with both already in place.
    juceInitialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

PulsotropeProcessor& FuzzProcess::processor()
{
    if (made == nullptr)
    {
        // The parameter identifiers and the clean state are taken here, once, from the same fresh
        // processor.
        made = std::make_unique<PulsotropeProcessor>();
        ids = made->getParameterIds();

        juce::MemoryBlock fresh;
        made->getStateInformation (fresh);
        const auto state = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), (int) fresh.getSize());
        // Only the bank's slots go, and the bank element stays, so restoring this state stays
        // quick however many slots an input made.
        state->getChildByName ("PresetBank")->deleteAllChildElements();
        juce::AudioProcessor::copyXmlToBinary (*state, clean);
    }

    return *made;
}

const juce::StringArray& FuzzProcess::parameterIds()
{
    processor();
    return ids;
}

juce::File FuzzProcess::writeInputFile (const void* bytes, size_t size)
{
    // Written as they are: JUCE's replaceWithData deletes the file for no bytes.
    const auto file = folder.getChildFile ("input");
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write (static_cast<const char*> (bytes), (std::streamsize) size);
    out.close();

    // Checked after close, so a write or a flush that failed is caught as well.
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::abort();
    }

    return file;
}

void FuzzProcess::settle()
{
    // With inputsPerRound at 256, calls 1 to 255 return here and the 256th resets the count and
    // does the work.
    if (++inputsThisRound < inputsPerRound)
        return;

    inputsThisRound = 0;
    restoreCleanState();
    // Runs the message loop for 2 ms so that change messages queued by earlier inputs are
    // delivered and do not pile up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
}

void FuzzProcess::restoreCleanState()
{
    auto& p = processor();

    if (! p.restoreStateInformation (clean.getData(), (int) clean.getSize()))
    {
        std::fprintf (stderr, "the clean state does not restore\n");
        std::abort();
    }

    // Cleared after the restore, so undo and redo entries from earlier inputs do not carry over
    // into later ones.
    p.undoStack.clear();
    p.redoStack.clear();
}
} // namespace pulsotrope::fuzzing
