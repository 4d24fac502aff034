#include "ui/editor/PulsotropeEditor.h"

#include "processor/PulsotropeProcessor.h"

PulsotropeEditor::PulsotropeEditor (PulsotropeProcessor& owner)
    : juce::AudioProcessorEditor (owner)
{
    setSize (670, 438);
}

void PulsotropeEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202226));
    g.setColour (juce::Colours::white);
    g.setFont (24.0f);
    g.drawText ("Pulsotrope", getLocalBounds(), juce::Justification::centred);
}
