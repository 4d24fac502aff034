/*
 * Loads a built plug-in module into a juce::AudioPluginInstance and plays audio through it.
 * loadModule picks loadVst3 or loadClap by the file's extension. Every path returns a
 * LoadedPlugin: on failure its instance is null and its error says why, and on success its
 * description holds what the format reported. processInBlocks hands the buffer to playInBlocks
 * with a callback that ignores its arguments.
 */
#include "tools/hosting/ModuleHost.h"

#include "tools/hosting/ClapPluginInstance.h"
#include "tools/hosting/BlockPlayback.h"

namespace pulsotrope::hosting
{
LoadedPlugin loadVst3 (const juce::File& bundle, double sampleRate, int blockSize)
{
    LoadedPlugin loaded;

    if (! bundle.exists())
    {
        loaded.error = "no module at " + bundle.getFullPathName();
        return loaded;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // Only the first class found is loaded, even when the bundle declares several.
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        loaded.error = "no plug-in classes found in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *types.getFirst();
    // The creation call writes its own failure text into loaded.error and leaves instance null, so
    // the result is returned whether or not creation worked.
    loaded.instance = format.createInstanceFromDescription (loaded.description, sampleRate, blockSize, loaded.error);
    return loaded;
}

LoadedPlugin loadClap (const juce::File& moduleFile, double sampleRate, int blockSize)
{
    LoadedPlugin loaded;

    if (! moduleFile.existsAsFile())
    {
        loaded.error = "no module at " + moduleFile.getFullPathName();
        return loaded;
    }

    std::string reason;
    auto module = ClapModule::open (moduleFile.getFullPathName().toStdString(), reason);

    if (module == nullptr)
    {
        loaded.error = reason;
        return loaded;
    }

    // The module is moved into create. On failure create has already filled loaded.error, so
    // loaded is returned unchanged.
    auto instance = ClapPluginInstance::create (std::move (module), loaded.error);

    if (instance == nullptr)
        return loaded;

    // The VST3 path passes rate and block size at creation, while this path sets them on the
    // finished instance.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->fillInPluginDescription (loaded.description);
    loaded.instance = std::move (instance);
    return loaded;
}

LoadedPlugin loadModule (const juce::File& module, double sampleRate, int blockSize)
{
    if (module.hasFileExtension ("vst3"))
        return loadVst3 (module, sampleRate, blockSize);

    if (module.hasFileExtension ("clap"))
        return loadClap (module, sampleRate, blockSize);

    LoadedPlugin loaded;
    loaded.error = "cannot load " + module.getFullPathName() + ": not a plug-in module format this host knows"
                   " (expected a .vst3 bundle or a .clap file)";
    return loaded;
}

void processInBlocks (juce::AudioPluginInstance& plugin,
                      juce::AudioBuffer<float>& audio,
                      const juce::MidiBuffer& midi,
                      int blockSize)
{
    playInBlocks (plugin, audio, midi, blockSize, [] (int, int, int) {});
}
} // namespace pulsotrope::hosting
