#include "processor/state/ExternalFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
/** Closes a file descriptor when it goes. */
struct ScopedFileDescriptor
{
    explicit ScopedFileDescriptor (int fdIn) : fd (fdIn) {}
    ~ScopedFileDescriptor() { if (fd >= 0) ::close (fd); }

    ScopedFileDescriptor (const ScopedFileDescriptor&) = delete;
    ScopedFileDescriptor& operator= (const ScopedFileDescriptor&) = delete;

    const int fd;
};
} // namespace

std::optional<OutsideText> readExternalTextFile (const juce::File& file, size_t maxBytes)
{
    // Checked before it is opened (opening a device can do things of its own), opened
    // without blocking and checked again on the open descriptor, so that nothing can put
    // a pipe in the file's place between the check and the read.
    struct stat named {};

    if (::stat (file.getFullPathName().toRawUTF8(), &named) != 0 || ! S_ISREG (named.st_mode))
        return std::nullopt;

    const ScopedFileDescriptor input (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    struct stat info {};

    if (input.fd < 0 || ::fstat (input.fd, &info) != 0 || ! S_ISREG (info.st_mode)
        || (juce::int64) info.st_size > (juce::int64) maxBytes)
        return std::nullopt;

    // Read up to one byte past the limit: a file that grows meanwhile is refused too.
    juce::MemoryBlock bytes ((size_t) info.st_size + 1);
    size_t total = 0;

    for (;;)
    {
        if (total == bytes.getSize())
            bytes.setSize (juce::jmin (maxBytes + 1, bytes.getSize() * 2));

        const auto wanted = bytes.getSize() - total;

        if (wanted == 0)
            return std::nullopt;

        const auto got = ::read (input.fd, static_cast<char*> (bytes.getData()) + total, wanted);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
            break;

        total += (size_t) got;

        if (total > maxBytes)
            return std::nullopt;
    }

    return OutsideText::fromFileBytes (bytes.getData(), total);
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return false;

    const juce::TemporaryFile temporary (file);
    const auto bytes = text.getNumBytesAsUTF8();

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (text.toRawUTF8(), bytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.getFile().getSize() == (juce::int64) bytes && temporary.overwriteTargetFileWithTemporary();
}
