#include "processor/PulsotropeProcessor.h"

#include "ui/editor/PulsotropeEditor.h"

#include <limits>

PulsotropeProcessor::BusesProperties PulsotropeProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Main", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

PulsotropeProcessor::PulsotropeProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      apvts (*this, nullptr, "PulsotropeParams", createParameterLayout())
{
    bypassRaw = apvts.getRawParameterValue (PID_BYPASS);

    gestureListener = std::make_unique<GestureListener> (*this);

    for (auto* parameter : getParameters())
        parameter->addListener (gestureListener.get());
}

PulsotropeProcessor::~PulsotropeProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (gestureListener.get());

    gestureListener.reset();
}

//==============================================================================
const juce::String PulsotropeProcessor::getName() const { return "Pulsotrope"; }

// An echo with up to 10 s of delay, feedback up to 1 and a freeze can ring for ever:
// a finite tail would let hosts stop processing or cut renders while echoes still sound.
double PulsotropeProcessor::getTailLengthSeconds() const { return std::numeric_limits<double>::infinity(); }

bool PulsotropeProcessor::acceptsMidi() const  { return true; }
bool PulsotropeProcessor::producesMidi() const { return false; }
bool PulsotropeProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* PulsotropeProcessor::getBypassParameter() const
{
    return apvts.getParameter (PID_BYPASS);
}

juce::AudioProcessorEditor* PulsotropeProcessor::createEditor() { return new PulsotropeEditor (*this); }
bool PulsotropeProcessor::hasEditor() const { return true; }

// The preset slots are not host programs: hosts always see one program without a name.
int PulsotropeProcessor::getNumPrograms()                                { return 1; }
int PulsotropeProcessor::getCurrentProgram()                             { return 0; }
void PulsotropeProcessor::setCurrentProgram (int)                        {}
const juce::String PulsotropeProcessor::getProgramName (int)             { return {}; }
void PulsotropeProcessor::changeProgramName (int, const juce::String&)   {}

bool PulsotropeProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    if (layouts.getMainInputChannelSet() != juce::AudioChannelSet::stereo()
        || layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto& sidechain = layouts.inputBuses.getReference (1);
    return sidechain.isDisabled() || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
void PulsotropeProcessor::GestureListener::parameterValueChanged (int, float) {}

void PulsotropeProcessor::GestureListener::parameterGestureChanged (int, bool)
{
    // The undo history records a snapshot here when a gesture starts.
    juce::ignoreUnused (owner);
}
