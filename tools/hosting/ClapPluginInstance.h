#pragma once

#include "tools/hosting/ClapInstance.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pulsotrope::hosting
{
/** A plug-in from a CLAP module, presented as a juce::AudioPluginInstance so that tests
    and tools drive CLAP and VST3 modules the same way (see loadClap in ModuleHost.h).

    prepareToPlay() activates the plug-in, processBlock() turns the buffer's MIDI into
    CLAP note (or raw MIDI) events and parameter changes made through the JUCE
    parameters into CLAP parameter events. Values set while the plug-in is inactive
    reach it at once through a flush; while it is active, with the next block. Its
    editor is not offered here: open it through getClap() and the gui extension. */
class ClapPluginInstance : public juce::AudioPluginInstance
{
public:
    static std::unique_ptr<ClapPluginInstance> create (std::shared_ptr<ClapModule>, juce::String& error);
    ~ClapPluginInstance() override;

    ClapInstance& getClap() noexcept { return *clap; }

    /** Serves what the plug-in asked for on the main thread (callbacks, flushes, timers). */
    void serviceMainThread();

    //==============================================================================
    void fillInPluginDescription (juce::PluginDescription&) const override;
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioPluginInstance::processBlock;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    class Parameter;

    ClapPluginInstance (std::unique_ptr<ClapInstance>, const BusesProperties&);
    static BusesProperties busesFor (const ClapInstance&);

    void addParameters();
    Parameter* findParameter (clap_id) const;
    void applyPluginEvents (const ClapOutputEvents&);
    void rereadParameterValues();
    void flushIfIdle();
    void addPendingParameterChanges (ClapInputEvents&);
    void processChunk (juce::AudioBuffer<float>&, const juce::MidiBuffer&, int start, int length, bool withParameters);

    std::unique_ptr<ClapInstance> clap;
    std::vector<Parameter*> clapParameters;
    uint32_t maxFrames = 0;
    bool hasPortActivation = false;
    juce::AudioBuffer<float> silence;
    ClapInputEvents inEvents, noEvents;
    ClapOutputEvents outEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginInstance)
};
} // namespace pulsotrope::hosting
