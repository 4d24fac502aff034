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

    // Tests run headless. JUCE falls back to display :0 when DISPLAY is unset, which would
    // tie a test to whatever X server happens to run there (a desktop, or another test's
    // Xvfb that may exit mid-test). Tests that need windows start their own Xvfb and set
    // DISPLAY themselves.
    ::setenv ("DISPLAY", ":65535", 1);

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
