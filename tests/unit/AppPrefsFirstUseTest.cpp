// The first use of the settings file in a process: it reads a file that already exists,
// and several threads arriving together share one object. This executable holds a single
// test so that nothing opens the file before it.

#include "processor/state/AppPrefs.h"
#include "tests/helpers/ProcessorState.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (AppPrefsFirstUse, ReadsTheExistingFileOnceForAllThreads)
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                          .getChildFile (".Pulsotrope")
                          .getChildFile ("Pulsotrope.settings");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<PROPERTIES>\n"
                                       "  <VALUE name=\"optStartupOnsetSrc\" val=\"2\"/>\n"
                                       "  <VALUE name=\"optStickyScGain\" val=\"0\"/>\n"
                                       "</PROPERTIES>\n"));

    std::vector<juce::PropertiesFile*> seen (8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = getAppPrefs(); });

    for (auto& thread : threads)
        thread.join();

    for (auto* prefs : seen)
        EXPECT_EQ (prefs, seen.front());

    ASSERT_NE (seen.front(), nullptr);
    EXPECT_EQ (seen.front()->getIntValue ("optStartupOnsetSrc", 0), 2);
    EXPECT_FALSE (seen.front()->getBoolValue ("optStickyScGain", true));

    PulsotropeProcessor processor;
    EXPECT_EQ (pulsotrope::testing::plain (processor, "onsetSource"), 2.0f);
    EXPECT_TRUE (processor.isPresetModified());

    // The processor never reads the sticky preferences itself: the editor copies them.
    EXPECT_TRUE (processor.stickyScGain.load());
}
