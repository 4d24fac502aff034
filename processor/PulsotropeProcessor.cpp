#include "processor/PulsotropeProcessor.h"

#include "processor/state/AppPrefs.h"
#include "processor/state/StateTrees.h"
#include "ui/editor/PulsotropeEditor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
using P = PulsotropeProcessor;

struct ResetValue
{
    const char* id;
    float value;
};

// What a reset writes, in this order. It leaves alone bypass, the output filter routes
// and deltas, and the fixed glide and throw times.
const ResetValue resetValues[] = {
    { P::PID_IN_GAIN_A, 1.0f }, { P::PID_IN_GAIN_B, 1.0f },
    { P::PID_SC_GAIN_A, 1.0f }, { P::PID_SC_GAIN_B, 1.0f },
    { P::PID_DRY_GAIN_A, 0.7079f }, { P::PID_DRY_GAIN_B, 0.7079f },
    { P::PID_WET_GAIN_A, 0.7079f }, { P::PID_WET_GAIN_B, 0.7079f },
    { P::PID_FEEDBACK_A, 0.33f }, { P::PID_FEEDBACK_B, 0.33f },
    { P::PID_XFADE_MS, 100.0f },
    { P::PID_XFEEDBACK_A, 0.0f }, { P::PID_XFEEDBACK_B, 0.0f },
    { P::PID_MIN_DEL_A, 25.0f }, { P::PID_MIN_DEL_B, 25.0f },
    { P::PID_MAX_DELAY_MS, 5000.0f },
    { P::PID_SENSITIVITY_A, 10.0f }, { P::PID_SENSITIVITY_B, 10.0f },
    { P::PID_NUM_INDEX, 0.0f }, { P::PID_DEN_INDEX, 0.0f },
    { P::PID_NUM_INDEX_B, 0.0f }, { P::PID_DEN_INDEX_B, 0.0f },
    { P::PID_ONSET_SOURCE, (float) P::ONSET_MAIN },
    { P::PID_FADE_MS_A, 6.25f }, { P::PID_FADE_MS_B, 6.25f },
    { P::PID_SWELL_MS_A, 6.25f }, { P::PID_SWELL_MS_B, 6.25f },
    { P::PID_FADE_CURVE_A, 0.0f }, { P::PID_FADE_CURVE_B, 0.0f },
    { P::PID_SWELL_CURVE_A, 0.0f }, { P::PID_SWELL_CURVE_B, 0.0f },
    { P::PID_SC_MON, 0.0f }, { P::PID_HOLD_MODE, 0.0f }, { P::PID_LINK_ALL, 0.0f },
    { P::PID_SEND_MODE, 0.0f }, { P::PID_LOCK_DELAY, 0.0f }, { P::PID_LOCK_AUDIO, 0.0f },
    { P::PID_FRAC_LINK, 1.0f }, { P::PID_SC_GAIN_LINK, 1.0f }, { P::PID_SC_FILTER_LINK, 1.0f },
    { P::PID_SENSITIVITY_LINK, 1.0f }, { P::PID_IN_GAIN_LINK, 1.0f },
    { P::PID_DRY_GAIN_LINK, 1.0f }, { P::PID_WET_GAIN_LINK, 1.0f },
    { P::PID_PAN_A, -1.0f }, { P::PID_PAN_B, 1.0f },
    { P::PID_SC_HP_A, 20.0f }, { P::PID_SC_LP_A, 20000.0f },
    { P::PID_SC_HP_B, 20.0f }, { P::PID_SC_LP_B, 20000.0f },
    { P::PID_OUT_FILT_HP_A, 20.0f }, { P::PID_OUT_FILT_HP_B, 20.0f },
    { P::PID_OUT_FILT_HP_Q_A, 0.707f }, { P::PID_OUT_FILT_HP_Q_B, 0.707f },
    { P::PID_OUT_FILT_MID_FREQ_A, 632.456f }, { P::PID_OUT_FILT_MID_FREQ_B, 632.456f },
    { P::PID_OUT_FILT_MID_GAIN_A, 0.0f }, { P::PID_OUT_FILT_MID_GAIN_B, 0.0f },
    { P::PID_OUT_FILT_MID_Q_A, 0.7f }, { P::PID_OUT_FILT_MID_Q_B, 0.7f },
    { P::PID_OUT_FILT_LP_A, 20000.0f }, { P::PID_OUT_FILT_LP_B, 20000.0f },
    { P::PID_OUT_FILT_LP_Q_A, 0.707f }, { P::PID_OUT_FILT_LP_Q_B, 0.707f },
    { P::PID_OUT_FILT_EQ_MODE_X_A, 0.0f }, { P::PID_OUT_FILT_EQ_MODE_X_B, 0.0f },
    { P::PID_OUT_FILT_BASS_TILT_FREQ_A, 316.0f }, { P::PID_OUT_FILT_BASS_TILT_FREQ_B, 316.0f },
    { P::PID_OUT_FILT_BASS_TILT_GAIN_A, 0.0f }, { P::PID_OUT_FILT_BASS_TILT_GAIN_B, 0.0f },
    { P::PID_OUT_FILT_TREB_TILT_FREQ_A, 1264.0f }, { P::PID_OUT_FILT_TREB_TILT_FREQ_B, 1264.0f },
    { P::PID_OUT_FILT_TREB_TILT_GAIN_A, 0.0f }, { P::PID_OUT_FILT_TREB_TILT_GAIN_B, 0.0f },
    { P::PID_OUT_FILT_CHAIN_ORDER_A, 3.0f }, { P::PID_OUT_FILT_CHAIN_ORDER_B, 3.0f },
    { P::PID_FAFO_MODE, 0.0f },
    { P::PID_SLEW_RELATIVE_A, 1.0f }, { P::PID_SLEW_RELATIVE_B, 1.0f },
    { P::PID_SLEW_FRACTION_A, 0.0f }, { P::PID_SLEW_FRACTION_B, 0.0f },
    { P::PID_THROW_FRACTION_A, 0.0f }, { P::PID_THROW_FRACTION_B, 0.0f },
    { P::PID_SLEW_BEFORE_A, 1.0f }, { P::PID_SLEW_BEFORE_B, 1.0f },
    { P::PID_SLEW_AFTER_A, 0.0f }, { P::PID_SLEW_AFTER_B, 0.0f },
    { P::PID_SLEW_ON_A, 0.0f }, { P::PID_SLEW_ON_B, 0.0f },
    { P::PID_THROW_ON_A, 0.0f }, { P::PID_THROW_ON_B, 0.0f },
    { P::PID_FADE_RELATIVE_A, 1.0f }, { P::PID_FADE_RELATIVE_B, 1.0f },
    { P::PID_FADE_FRACTION_A, 0.0f }, { P::PID_FADE_FRACTION_B, 0.0f },
    { P::PID_SWELL_FRACTION_A, 0.0f }, { P::PID_SWELL_FRACTION_B, 0.0f },
    { P::PID_MS_MODE, 0.0f },
};

static_assert (std::size (resetValues) == 98);
} // namespace

PulsotropeProcessor::BusesProperties PulsotropeProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Main", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

PulsotropeProcessor::PulsotropeProcessor()
    : juce::AudioProcessor (makeBusesProperties()),
      apvts (*this, nullptr, PARAMETER_STATE_TYPE, createParameterLayout())
{
    bypassRaw = apvts.getRawParameterValue (PID_BYPASS);

    factoryDefaultState = apvts.copyState();
    setCurrentSlot (0);
    loadFactoryBank();
    resetAllDefaults();

    const auto startupSource = getAppPrefs()->getIntValue (AppPrefKeys::startupOnsetSource, ONSET_MAIN);

    if (startupSource >= ONSET_MAIN && startupSource <= ONSET_MIDI)
    {
        auto* onsetSource = apvts.getParameter (PID_ONSET_SOURCE);
        onsetSource->setValueNotifyingHost (onsetSource->convertTo0to1 ((float) startupSource));
    }

    // Last, so that nothing done above records an undo step.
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
void PulsotropeProcessor::resetAllDefaults()
{
    const ScopedStateReplacement replacing (*this);
    const ScopedAtomicFlag loading (loadingPreset);

    // The preserved values are simply not written, so neither the host nor the audio
    // thread ever sees them jump to a reset value and back.
    const auto preserved = readPreservedValues();
    const auto isPreserved = [&preserved] (const char* id)
    {
        return std::any_of (preserved.begin(), preserved.end(),
                            [id] (const PreservedValue& p) { return std::strcmp (p.id, id) == 0; });
    };

    for (const auto& reset : resetValues)
    {
        if (isPreserved (reset.id))
            continue;

        auto* parameter = apvts.getParameter (reset.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (reset.value));
    }

    clearRequested.store (true);
    setCurrentSlot (0);
    captureCleanSnapshot();
    sendBankChangeMessage();
}

PulsotropeProcessor::PreservedValues PulsotropeProcessor::readPreservedValues() const
{
    const bool keepSend = stickySend.load();
    const bool keepSource = stickyScSelect.load();
    const bool keepScGain = stickyScGain.load();
    const bool keepScFilter = stickyScFilter.load();
    const bool keepSensitivity = stickyScSensitivity.load();

    PreservedValues values;
    const auto keep = [this, &values] (const char* id)
    {
        values.push_back ({ id, apvts.getRawParameterValue (id)->load() });
    };

    if (keepSend)        keep (PID_SEND_MODE);
    if (keepSource)      keep (PID_ONSET_SOURCE);
    keep (PID_BYPASS);
    if (keepScGain)      { keep (PID_SC_GAIN_A); keep (PID_SC_GAIN_B); }
    if (keepScFilter)    { keep (PID_SC_HP_A); keep (PID_SC_HP_B); keep (PID_SC_LP_A); keep (PID_SC_LP_B); }
    if (keepSensitivity) { keep (PID_SENSITIVITY_A); keep (PID_SENSITIVITY_B); }

    for (const auto* gain : { PID_IN_GAIN_A, PID_IN_GAIN_B, PID_DRY_GAIN_A, PID_DRY_GAIN_B, PID_WET_GAIN_A, PID_WET_GAIN_B })
        keep (gain);

    return values;
}

// JUCE's replaceState gives a parameter without a "value" its layout default and leaves
// one without a "PARAM" child as it was, but without a value in the tree, so the next
// save would store the default. Every state this processor applies therefore goes
// through here first: the result has the exact type, one usable "PARAM" per parameter
// (unreadable values dropped, missing ones filled in with the current values) and keeps
// whatever else the incoming tree carries.
//
// A state may carry a million children that name no parameter, so each child is looked
// up once and moved into the result rather than copied.
juce::ValueTree PulsotropeProcessor::completeParameterState (juce::ValueTree&& incoming) const
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    const auto& parameters = getParameters();
    std::vector<juce::ValueTree> children;
    std::vector<juce::RangedAudioParameter*> parameterOfChild;
    std::vector<int> appliedChild ((size_t) parameters.size(), -1);
    children.reserve ((size_t) incoming.getNumChildren());
    parameterOfChild.reserve ((size_t) incoming.getNumChildren());

    for (const auto& child : incoming)
    {
        auto* parameter = child.hasType (paramType) ? apvts.getParameter (child.getProperty (idProperty).toString())
                                                    : nullptr;

        // Like JUCE, the last of several children for one parameter wins.
        if (parameter != nullptr && hasUsableValue (child))
            appliedChild[(size_t) parameter->getParameterIndex()] = (int) children.size();

        children.push_back (child);
        parameterOfChild.push_back (parameter);
    }

    // Detached children join the result without a search for their old parent.
    juce::ValueTree state (PARAMETER_STATE_TYPE);
    state.copyPropertiesFrom (incoming, nullptr);
    incoming.removeAllChildren (nullptr);

    for (size_t i = 0; i < children.size(); ++i)
    {
        auto& child = children[i];

        if (auto* parameter = parameterOfChild[i])
        {
            if (appliedChild[(size_t) parameter->getParameterIndex()] != (int) i)
                continue;

            if (const auto* value = child.getPropertyPointer (valueProperty))
                child.setProperty (valueProperty, *readStoredNumber (*value), nullptr);
            else
                child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        }

        state.appendChild (child, nullptr);
    }

    for (auto* parameter : parameters)
    {
        if (appliedChild[(size_t) parameter->getParameterIndex()] >= 0)
            continue;

        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID;
        state.appendChild (makeParamChild (id, apvts.getRawParameterValue (id)->load()), nullptr);
    }

    return state;
}

//==============================================================================
void PulsotropeProcessor::GestureListener::parameterValueChanged (int, float) {}

void PulsotropeProcessor::GestureListener::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (gestureIsStarting)
        owner.pushUndoSnapshot();
}
