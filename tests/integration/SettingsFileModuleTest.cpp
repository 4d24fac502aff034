// The per-user settings file as every host meets it: each built module creates an
// instance with a settings file a user's machine can hold in place, and plays through it.
// Each instance is created in a child process (the instance probe), so that a file that
// crashed or blocked the creation fails its own run and nothing else.

#include "processor/state/AppPrefs.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/MalformedTexts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>

namespace
{
using namespace pulsotrope::testing;

// Far longer than a creation takes on a loaded machine; a probe still running by then
// is stuck.
constexpr int probeTimeoutMs = 120000;

juce::String settingsDocument (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

juce::String value (const juce::String& name, const juce::String& text)
{
    return "  <VALUE name=\"" + name + "\" val=\"" + text + "\"/>\n";
}

/** Every key of ours, starting in MIDI mode. */
juce::String allOurValues()
{
    return value ("optStartupOnsetSrc", "2") + value ("optStickyScSelect", "0") + value ("optStickySend", "0")
         + value ("optStickyScGain", "1") + value ("optStickyScFilter", "0") + value ("optStickyScSensitivity", "1")
         + value ("lastFileChooserDir", "/tmp");
}

/** `count` keys of others, as a file that collected them over the years holds them. */
juce::String keysOfOthers (int count)
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < count; ++i)
        text << value ("key" + juce::String (i).paddedLeft ('0', 7), "1");

    return text.toString();
}

void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}

void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

struct SettingsCase
{
    const char* name;
    std::function<void (const juce::File&)> make;
    int expectedOnsetSource;
};

const SettingsCase settingsCases[] = {
    { "NoFile", [] (const juce::File&) {}, 0 },
    { "AValidFileAmongKeysOfOthers", [] (const juce::File& f) { writeText (f, settingsDocument (keysOfOthers (20000) + allOurValues())); }, 2 },
    { "Nested50000LevelsDeep", [] (const juce::File& f)
      {
          writeText (f, settingsDocument (juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000) + allOurValues()));
      }, 0 },
    // A comment that seems to end where it begins hides the nesting from a simple reader.
    { "NestingHiddenInACommentThatGoesOn", [] (const juce::File& f)
      {
          writeText (f, settingsDocument ("<!--><![CDATA[-->" + juce::String::repeatedString ("<a>", 200000) + "]]>" + allOurValues()));
      }, 0 },
    { "APipe", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, 0 },
    { "AFolder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, 0 },
    { "ALinkToAnEndlessDevice", [] (const juce::File& f) { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); }, 0 },
    { "FortyThousandKeys", [] (const juce::File& f) { writeText (f, settingsDocument (allOurValues() + keysOfOthers (40000))); }, 0 },
    { "OneAndAHalfMillionKeys", [] (const juce::File& f) { writeText (f, settingsDocument (allOurValues() + keysOfOthers (1500000))); }, 0 },
    // JUCE's own parser loops for ever on the first and overflows its stack on the second
    // (each C0 BC is '<' to it); neither reaches it.
    { "AnInstructionBeforeText", [] (const juce::File& f) { writeBytes (f, malformed::settingsWithInstructionBeforeText); }, 0 },
    { "AnInstructionBeforeTextThenOurValues", [] (const juce::File& f)
      {
          writeText (f, "<PROPERTIES><?p?>x" + allOurValues() + "</PROPERTIES>");
      }, 2 },
    { "TwoHundredThousandOverlongTagStarts", [] (const juce::File& f) { writeBytes (f, malformed::settingsNestedInOverlongTags()); }, 0 },
    { "LargerThanAnySettingsFile", [] (const juce::File& f)
      {
          writeText (f, settingsDocument (allOurValues() + "<!--" + juce::String::repeatedString ("x", (int) maxAppPrefsFileBytes) + "-->"));
      }, 0 },
};

struct ProbeRun
{
    bool finished = false;
    juce::String output;
};

ProbeRun runProbe (const juce::File& module, const juce::File& home)
{
    juce::ChildProcess process;
    ProbeRun run;

    if (! process.start (juce::StringArray { PULSOTROPE_INSTANCE_PROBE, module.getFullPathName(), home.getFullPathName() }))
        return run;

    run.finished = process.waitForProcessToFinish (probeTimeoutMs);

    if (! run.finished)
        process.kill();

    run.output = process.readAllProcessOutput();
    return run;
}

/** What a file holds, or a mark for anything that is not a regular file (never read). */
juce::String contentOf (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "(nothing)";

    return S_ISREG (info.st_mode) ? file.loadFileAsString() : juce::String ("(not a regular file)");
}

class SettingsFileModuleTest : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pulsotrope-probe-home-XXXXXX";
        ASSERT_NE (::mkdtemp (pattern), nullptr);
        home = juce::File (pattern);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    }

    void TearDown() override { home.deleteRecursively(); }

    juce::File settingsFile() const { return home.getChildFile (".Pulsotrope").getChildFile ("Pulsotrope.settings"); }

    juce::File module() const
    {
        return std::get<0> (GetParam()) == "VST3" ? builtVst3Bundle() : builtClapModule();
    }

    const SettingsCase& settingsCase() const { return settingsCases[std::get<1> (GetParam())]; }

    juce::File home;
};
} // namespace

TEST_P (SettingsFileModuleTest, AnInstanceIsCreatedAndPlaysAndTheFileStaysAsItWas)
{
    settingsCase().make (settingsFile());
    const auto before = contentOf (settingsFile());

    const auto run = runProbe (module(), home);

    ASSERT_TRUE (run.finished) << "the instance was not created within " << probeTimeoutMs / 1000 << " s";
    EXPECT_TRUE (run.output.contains ("probe ok")) << run.output;
    EXPECT_TRUE (run.output.contains ("onsetSource=" + juce::String (settingsCase().expectedOnsetSource))) << run.output;

    // Creating and deleting an instance changes no preference, so nothing is written.
    EXPECT_TRUE (contentOf (settingsFile()) == before);
}

INSTANTIATE_TEST_SUITE_P (
    BothModules, SettingsFileModuleTest,
    ::testing::Combine (::testing::Values (std::string ("VST3"), std::string ("CLAP")), ::testing::Range (0, (int) std::size (settingsCases))),
    [] (const ::testing::TestParamInfo<std::tuple<std::string, int>>& param)
    {
        return std::get<0> (param.param) + "_" + settingsCases[std::get<1> (param.param)].name;
    });
