// The baseline module's processor: Pulsotrope's buses and its number of parameters (one
// of them the bypass), in a parameter tree, an empty editor, and a processBlock that only
// reads the parameters' values, as a processor does.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The count includes the bypass, so the loop below adds 106 float parameters, p1 to p106.
constexpr int numParameters = 107;

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Bypass is added first, so it is the first of getParameters().
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    for (int i = 1; i < numParameters; ++i)
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "p" + juce::String (i), 1 },
                                                                 "Parameter " + juce::String (i),
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));

    return layout;
}

class EmptyEditor final : public juce::AudioProcessorEditor
{
public:
    // A fixed size of 400 by 300.
    explicit EmptyEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (400, 300); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

class EmptyProcessor final : public juce::AudioProcessor
{
public:
    // The main stereo input and the stereo output are enabled by default; the stereo sidechain
    // starts disabled.
    EmptyProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Main", juce::AudioChannelSet::stereo(), true)
                                    .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "EmptyParams", makeLayout())
    {
        // Caches one atomic value pointer per parameter, in getParameters order, so processBlock
        // does no lookups. Every parameter comes from the tree's layout, so each one has an ID and
        // the reference cast succeeds.
        for (auto* parameter : getParameters())
            raw.push_back (tree.getRawParameterValue (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID));
    }

    const juce::String getName() const override { return "EmptyJucePlugin"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    // Reads every value with relaxed loads and stores the sum in lastSum, so the reads have a use.
    // The buffer and the MIDI are left as they came.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        float sum = 0.0f;

        for (auto* value : raw)
            sum += value->load (std::memory_order_relaxed);

        lastSum.store (sum, std::memory_order_relaxed);
    }

    using juce::AudioProcessor::processBlock;

    // Only the main buses are checked, so any sidechain layout is accepted.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
            && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    juce::AudioProcessorParameter* getBypassParameter() const override { return tree.getParameter ("bypass"); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return new EmptyEditor (*this); }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // The tree's state is written as XML in JUCE's binary block; pluginStateXml unwraps the same
    // block from the host's state.
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        if (const auto xml = tree.copyState().createXml())
            copyXmlToBinary (*xml, destination);
    }

    void setStateInformation (const void* data, int size) override
    {
        // Data that does not parse as that block is ignored, and the tree keeps its current state.
        if (const auto xml = getXmlFromBinary (data, size))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState tree;
    std::vector<std::atomic<float>*> raw;
    std::atomic<float> lastSum { 0.0f };
};
} // namespace

// The entry point JUCE's plug-in wrapper calls; the caller owns the new processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new EmptyProcessor();
}
