#include "tools/hosting/ModuleHost.h"

#include "tools/hosting/ClapPluginInstance.h"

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
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        loaded.error = "no plug-in classes found in " + bundle.getFullPathName();
        return loaded;
    }

    loaded.description = *types.getFirst();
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

    auto instance = ClapPluginInstance::create (std::move (module), loaded.error);

    if (instance == nullptr)
        return loaded;

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->fillInPluginDescription (loaded.description);
    loaded.instance = std::move (instance);
    return loaded;
}

void processInBlocks (juce::AudioPluginInstance& plugin,
                      juce::AudioBuffer<float>& audio,
                      const juce::MidiBuffer& midi,
                      int blockSize)
{
    jassert (blockSize > 0);

    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(),
                                         plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer blockMidi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        block.setSize (numChannels, length, false, false, true);
        block.clear();

        for (int ch = 0; ch < juce::jmin (numChannels, audio.getNumChannels()); ++ch)
            block.copyFrom (ch, 0, audio, ch, start, length);

        blockMidi.clear();

        for (const auto metadata : midi)
            if (metadata.samplePosition >= start && metadata.samplePosition < start + length)
                blockMidi.addEvent (metadata.getMessage(), metadata.samplePosition - start);

        plugin.processBlock (block, blockMidi);

        for (int ch = 0; ch < juce::jmin (plugin.getTotalNumOutputChannels(), audio.getNumChannels()); ++ch)
            audio.copyFrom (ch, start, block, ch, 0, length);
    }
}
} // namespace pulsotrope::hosting
