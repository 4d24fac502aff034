#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PulsotropeProcessor;

/** The plug-in's editor window (placeholder until the panels exist). */
class PulsotropeEditor : public juce::AudioProcessorEditor
{
public:
    explicit PulsotropeEditor (PulsotropeProcessor&);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotropeEditor)
};
