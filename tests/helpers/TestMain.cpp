// Test entry point: every test process gets a fresh HOME (the per-user settings file
// lives under it) and an initialised JUCE message manager.

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File makeFreshHome()
{
    char pattern[] = "/tmp/pulsotrope-test-home-XXXXXX";
    const auto* made = ::mkdtemp (pattern);
    return made != nullptr ? juce::File (made) : juce::File();
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeFreshHome();

    if (home != juce::File())
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (home != juce::File())
        home.deleteRecursively();

    return result;
}
