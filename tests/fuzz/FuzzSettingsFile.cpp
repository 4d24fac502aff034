// The settings file as the plug-in reads it, whatever it holds: only our own keys come out.

#include "processor/state/AppPrefs.h"
#include "tests/fuzz/FuzzProcess.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/OracleFailure.h"

#include <algorithm>
#include <iterator>

using namespace pulsotrope::fuzzing;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Read through the plug-in's own file reader; writeInputFile keeps even an empty input as an
    // empty file.
    const auto settings = readAppPrefsFile (FuzzProcess::get().writeInputFile (data, size));

    for (const auto& key : settings.getAllKeys())
    {
        // Each key is compared by juce::String equality against every entry of AppPrefKeys::all.
        const auto isOurs = std::any_of (std::begin (AppPrefKeys::all), std::end (AppPrefKeys::all),
                                         [&key] (const char* ours) { return key == ours; });

        // The report gives the stray key and, for comparison, every allowed key joined with
        // spaces.
        if (! isOurs)
            failOracle ("the settings file gives a key that is none of ours", viewOf (key),
                        viewOf (juce::StringArray (AppPrefKeys::all, (int) std::size (AppPrefKeys::all)).joinIntoString (" ")));
    }

    return 0;
}
