#include "tools/render/OutputFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pulsotrope::render
{
namespace
{
juce::String cannotWrite (const juce::File& file, const juce::String& why)
{
    return "cannot write " + file.getFullPathName() + ": " + why;
}

juce::String lastSystemError()
{
    return std::strerror (errno);
}
} // namespace

juce::String outputProblem (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return cannotWrite (file, "it is a folder; name a file");

        if (! S_ISREG (info.st_mode))
            return cannotWrite (file, "it is not a regular file (a device, pipe or socket), which the render does not replace");

        if (::access (path.toRawUTF8(), W_OK) != 0)
            return cannotWrite (file, lastSystemError());
    }

    // The render makes no folders: a mistyped path would leave new ones behind.
    const auto folder = file.getParentDirectory();

    if (! folder.exists())
        return cannotWrite (file, "the folder " + folder.getFullPathName() + " does not exist");

    if (! folder.isDirectory())
        return cannotWrite (file, folder.getFullPathName() + " is not a folder");

    // Whether the folder takes a regular file at all: for root, access() passes folders
    // such as /proc and /sys whose file system makes none, and whose files only pose as
    // regular ones. A file of our own is made and removed again.
    auto probe = folder.getChildFile (".pulsotrope-render-XXXXXX").getFullPathName().toStdString();
    const auto descriptor = ::mkstemp (probe.data());

    if (descriptor < 0)
        return cannotWrite (file, "the folder " + folder.getFullPathName() + " cannot hold files (" + lastSystemError() + ")");

    const bool regular = ::fstat (descriptor, &info) == 0 && S_ISREG (info.st_mode);
    ::close (descriptor);
    ::unlink (probe.c_str());

    if (! regular)
        return cannotWrite (file, "the folder " + folder.getFullPathName() + " cannot hold regular files");

    return {};
}

std::unique_ptr<juce::FileOutputStream> openOutputFile (const juce::File& file, juce::String& error)
{
    if (error = outputProblem (file); error.isNotEmpty())
        return nullptr;

    auto stream = std::make_unique<juce::FileOutputStream> (file);

    // A FileOutputStream appends to a file that is there.
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
    {
        error = cannotWrite (file, stream->getStatus().failed() ? stream->getStatus().getErrorMessage()
                                                                : juce::String ("it cannot be opened"));
        return nullptr;
    }

    return stream;
}

juce::String writeWholeFile (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::String error;
    auto stream = openOutputFile (file, error);

    if (stream == nullptr)
        return error;

    stream->write (data.getData(), data.getSize());
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    // The stream reports a write the disk took only in part as success: the size tells.
    if (status.failed())
        return cannotWrite (file, status.getErrorMessage());

    if (file.getSize() != (juce::int64) data.getSize())
        return cannotWrite (file, "the disk did not take the whole file");

    return {};
}
} // namespace pulsotrope::render
