#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pulsotrope::hosting
{
/** A plug-in loaded from a built module, together with what the host saw of it. */
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error;

    explicit operator bool() const noexcept { return instance != nullptr; }
};

/** Loads the first plug-in class of a VST3 bundle through JUCE's VST3 hosting, the way a
    host does: scan the bundle, then create an instance from its description. Call on the
    message thread. */
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize);

/** Loads the first plug-in of a CLAP module (a .clap file) with our own CLAP host and
    presents it as a juce::AudioPluginInstance (see ClapPluginInstance). Call on the
    thread that will serve as the plug-in's main thread, normally the message thread. */
LoadedPlugin loadClap (const juce::File& module, double sampleRate, int blockSize);

/** Loads a plug-in module with the loader of its format, chosen by the path's extension
    (".vst3" or ".clap"). Call on the message thread. */
LoadedPlugin loadModule (const juce::File& module, double sampleRate, int blockSize);

/** Plays `audio` through `plugin` in place, block by block, as a host's audio thread does.
    `audio` holds the main input channels followed by the sidechain channels (when the
    plug-in's sidechain bus is enabled). MIDI event positions are relative to the start
    of `audio`. The plug-in must have been prepared for `blockSize` or more. */
void processInBlocks (juce::AudioPluginInstance& plugin,
                      juce::AudioBuffer<float>& audio,
                      const juce::MidiBuffer& midi,
                      int blockSize);
} // namespace pulsotrope::hosting
