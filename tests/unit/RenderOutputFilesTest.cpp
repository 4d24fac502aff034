// The render tool's output files: an earlier, longer file is replaced exactly, and a
// write that the disk takes only in part is reported, not passed as success.

#include "tools/render/OutputFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
using pulsotrope::render::writeWholeFile;

class RenderOutputFilesTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("render-output-files");
};

juce::MemoryBlock bytes (size_t size, char value)
{
    juce::MemoryBlock block (size);
    block.fillWith ((juce::uint8) value);
    return block;
}

/** Limits the size of every file this process writes, as a full disk does, while it lives. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST_F (RenderOutputFilesTest, ReplacesALongerFileAndMakesItsFolder)
{
    const auto file = folder.getChildFile ("new/folder/out.txt");
    ASSERT_EQ (writeWholeFile (file, bytes (5000, 'a')), "");
    ASSERT_EQ (writeWholeFile (file, bytes (10, 'b')), "");

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, bytes (10, 'b'));
}

TEST_F (RenderOutputFilesTest, AWriteTheDiskTakesInPartIsAnError)
{
    const auto file = folder.getChildFile ("out.txt");
    juce::String error;

    {
        const FileSizeLimit limit (4096);
        error = writeWholeFile (file, bytes (10000, 'c'));
    }

    EXPECT_EQ (error, "cannot write " + file.getFullPathName() + ": the disk did not take the whole file");
}
