// The render tool's output files: an earlier, longer file is replaced exactly, and a
// write that the disk takes only in part is reported, not passed as success.

#include "tests/helpers/FileSizeLimit.h"
#include "tools/render/OutputFiles.h"

#include <gtest/gtest.h>

namespace
{
using pulsotrope::render::writeWholeFile;
using pulsotrope::testing::FileSizeLimit;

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
