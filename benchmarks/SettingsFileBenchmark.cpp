// Settings file benchmarks: reading a settings file that holds our seven keys after a
// number of keys of others, as a new instance reads it (time per read); and the same
// files read by JUCE's own PropertiesFile, which stores each key after a search through
// those before it, for comparison.

#include "processor/state/AppPrefs.h"
#include "tests/helpers/MalformedTexts.h"

#include <benchmark/benchmark.h>

#include <map>

namespace
{
/** A settings file in the form JUCE writes, holding `keysOfOthers` keys before ours.
    Written once per size and removed when the benchmark ends. */
class SettingsFiles
{
public:
    ~SettingsFiles() { folder.deleteRecursively(); }

    const juce::File& withKeysOfOthers (int keysOfOthers)
    {
        auto& file = files[keysOfOthers];

        if (file == juce::File())
        {
            folder.createDirectory();
            file = folder.getChildFile (juce::String (keysOfOthers) + ".settings");

            juce::FileOutputStream out (file);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

            for (int i = 0; i < keysOfOthers; ++i)
                out << "  <VALUE name=\"key" << juce::String (i).paddedLeft ('0', 7) << "\" val=\"1\"/>\n";

            for (const auto* key : AppPrefKeys::all)
                out << "  <VALUE name=\"" << key << "\" val=\"1\"/>\n";

            out << "</PROPERTIES>\n";
        }

        return file;
    }

private:
    const juce::File folder { juce::File::createTempFile ("pulsotrope-settings-benchmark") };
    std::map<int, juce::File> files;
};

SettingsFiles& settingsFiles()
{
    static SettingsFiles files;
    return files;
}

void setCounters (benchmark::State& state, const juce::File& file, int keysTaken)
{
    state.counters["bytes"] = (double) file.getSize();
    state.counters["keys_taken"] = keysTaken;
}

void BM_ReadSettingsFile (benchmark::State& state)
{
    const auto& file = settingsFiles().withKeysOfOthers ((int) state.range (0));
    int taken = 0;

    for (auto _ : state)
        taken = readAppPrefsFile (file).size();

    setCounters (state, file, taken);
}

/** Files JUCE's own parser loops on for ever (0: an instruction, then text) or overflows
    its stack on (1: 200,000 overlong '<'); both refused. */
void BM_ReadMalformedSettingsFile (benchmark::State& state)
{
    namespace malformed = pulsotrope::testing::malformed;
    const auto bytes = state.range (0) == 0 ? malformed::settingsWithInstructionBeforeText : malformed::settingsNestedInOverlongTags();
    const juce::TemporaryFile file (".settings");
    file.getFile().replaceWithData (bytes.data(), bytes.size());
    int taken = 0;

    for (auto _ : state)
        taken = readAppPrefsFile (file.getFile()).size();

    setCounters (state, file.getFile(), taken);
}

void BM_JuceReadsSettingsFile (benchmark::State& state)
{
    const auto& file = settingsFiles().withKeysOfOthers ((int) state.range (0));
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    int taken = 0;

    for (auto _ : state)
    {
        juce::PropertiesFile read (file, options);
        taken = read.getAllProperties().size();
    }

    setCounters (state, file, taken);
}
} // namespace

// 28,000 keys of others are about as many as a file within the size limit holds; larger
// files are refused unread.
BENCHMARK (BM_ReadSettingsFile)->Arg (0)->Arg (10000)->Arg (28000)->Arg (40000)->Arg (1500000)->Unit (benchmark::kMillisecond);

BENCHMARK (BM_ReadMalformedSettingsFile)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// JUCE's reader would take more than an hour over 1.5 million keys.
BENCHMARK (BM_JuceReadsSettingsFile)->Arg (0)->Arg (10000)->Arg (40000)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
