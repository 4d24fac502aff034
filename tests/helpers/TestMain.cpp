// Test entry point: every test process gets a fresh HOME (the per-user settings file
// lives under it), no X display, and an initialised JUCE message manager.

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

    // JUCE inside a loaded module opens the display DISPLAY names, or ":0" without one:
    // a desktop, or another test's private server that may vanish mid-test. Point it at
    // a socket nobody serves; a test that needs a display starts its own (XvfbDisplay).
    ::setenv ("DISPLAY", "unix:65000", 1);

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
