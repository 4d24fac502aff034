// pulsotrope-instance-probe MODULE HOME: creates one instance of a built module (a .vst3
// bundle or a .clap file) as a host does, with HOME set to the given folder, plays a tone
// through it and prints what it found. A test runs it as a child process, so that an
// instance creation that crashes or never returns fails that run alone.
//
// Prints "onsetSource=N" (the onset source the new instance starts with) and, when the
// instance played the tone at the dry gain before its first echo, "probe ok" last.

#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ModuleHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace pulsotrope::testing;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

int probe (const juce::File& module)
{
    auto loaded = pulsotrope::hosting::loadModule (module, sampleRate, blockSize);

    if (! loaded)
    {
        std::printf ("not loaded: %s\n", loaded.error.toRawUTF8());
        return 1;
    }

    auto& plugin = *loaded.instance;
    const auto source = plugin.getParameters()[expectedIndexOf ("onsetSource")]->getValue();
    std::printf ("onsetSource=%d\n", juce::roundToInt (source * 2.0f));

    // The first echo comes after the 25 ms minimum delay; before it the output is the
    // input at the default dry gain.
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> audio (2, 4 * blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.5f * std::sin (0.01f * (float) i + (float) ch));

    const auto input = audio;
    pulsotrope::hosting::processInBlocks (plugin, audio, {}, blockSize);
    plugin.releaseResources();

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (std::abs (audio.getSample (ch, i) - 0.7079f * input.getSample (ch, i)) > 1.0e-4f)
            {
                std::printf ("played wrongly: channel %d, sample %d\n", ch, i);
                return 1;
            }
        }
    }

    std::printf ("probe ok\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: pulsotrope-instance-probe MODULE HOME\n");
        return 2;
    }

    ::setenv ("HOME", argv[2], 1);
    ::setenv ("DISPLAY", "unix:65000", 1);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = probe (juce::File (juce::String (juce::CharPointer_UTF8 (argv[1]))));
    std::fflush (stdout);
    return result;
}
