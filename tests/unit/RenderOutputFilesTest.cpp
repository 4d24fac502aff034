// The render tool's output files: an earlier, longer file is replaced exactly, a write
// that the disk takes only in part is reported, not passed as success, and no folder is
// made for an output.

#include "tests/helpers/FileSizeLimit.h"
#include "tools/render/OutputFiles.h"

#include <gtest/gtest.h>

namespace
{
using pulsotrope::render::outputProblem;
using pulsotrope::render::writeWholeFile;
using pulsotrope::testing::FileSizeLimit;

class RenderOutputFilesTest : public ::testing::Test
{
protected:
    // createTempFile returns a name that is not in use, and SetUp makes it a folder. TearDown
    // removes that folder and everything in it after each test.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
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

TEST_F (RenderOutputFilesTest, ReplacesALongerFileAndLeavesNothingElseInItsFolder)
{
    const auto file = folder.getChildFile ("out.txt");
    // A 5000-byte file followed by a 10-byte file: the second write must leave exactly 10 bytes,
    // with no tail left over from the first.
    ASSERT_EQ (writeWholeFile (file, bytes (5000, 'a')), "");
    ASSERT_EQ (writeWholeFile (file, bytes (10, 'b')), "");

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, bytes (10, 'b'));
    // Exactly one entry may remain in the folder, so no file made while checking the folder is
    // left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "the folder's check left a file";
}

TEST_F (RenderOutputFilesTest, MakesNoFolderAndRefusesFoldersThatTakeNoFiles)
{
    const auto inMissingFolder = folder.getChildFile ("new/folder/out.txt");
    EXPECT_EQ (writeWholeFile (inMissingFolder, bytes (10, 'a')),
               "cannot write " + inMissingFolder.getFullPathName() + ": the folder "
                   + inMissingFolder.getParentDirectory().getFullPathName() + " does not exist");
    // The refused write created neither the missing folder nor any of its parents.
    EXPECT_FALSE (folder.getChildFile ("new").exists());

    // These checks depend on a Linux /proc. A new file there is refused, and the message ends with
    // the system's own reason.
    EXPECT_EQ (outputProblem (juce::File ("/proc/out.txt")),
               "cannot write /proc/out.txt: the folder /proc cannot hold files (No such file or directory)");
    // An existing file under /proc is refused too; only the start of the message is checked,
    // because the reason that follows it can vary.
    EXPECT_TRUE (outputProblem (juce::File ("/proc/self/status")).startsWith ("cannot write /proc/self/status: "));
}

TEST_F (RenderOutputFilesTest, AWriteTheDiskTakesInPartIsAnError)
{
    const auto file = folder.getChildFile ("out.txt");
    juce::String error;

    {
        // The size limit lasts only for this scope: 10000 bytes are written against a limit of
        // 4096, and the partial write must come back as an error.
        const FileSizeLimit limit (4096);
        error = writeWholeFile (file, bytes (10000, 'c'));
    }

    EXPECT_EQ (error, "cannot write " + file.getFullPathName() + ": the disk did not take the whole file");
}
