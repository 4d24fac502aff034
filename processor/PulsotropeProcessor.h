#pragma once

#include "processor/engine/DelCalc.h"
#include "processor/engine/Delay.h"
#include "processor/engine/EngineParameters.h"
#include "processor/engine/Fractions.h"
#include "processor/engine/InstructionSet.h"
#include "processor/engine/SidechainFilter.h"
#include "processor/engine/SlewThrow.h"
#include "processor/state/ExternalXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <vector>

/** The Pulsotrope plug-in processor: a stereo echo whose delay times follow the onsets
    of the incoming audio (main input, sidechain or MIDI notes).

    The format clients create one per plug-in instance. The audio thread only runs
    processBlock(); everything it shares with the editor is atomic.
*/
class PulsotropeProcessor : public juce::AudioProcessor,
                            public juce::ChangeBroadcaster
{
public:
    PulsotropeProcessor();
    ~PulsotropeProcessor() override;

    //==============================================================================
    // Host contract
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Silences the engine as releaseResources() and prepareToPlay() would, but in
        constant time and without allocating: the host's reset (a transport jump, the
        start of a render), which comes on the audio thread between blocks. */
    void reset() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** setStateInformation, telling whether the block was a state of ours; when not, nothing changed. */
    bool restoreStateInformation (const void* data, int sizeInBytes);

    /** The largest state block that is read: JUCE's frame (magic number and length before
        the text, a 0 byte after it) around the longest XML text taken from outside.
        Larger blocks are refused unparsed. */
    static constexpr size_t MAX_STATE_BLOCK_BYTES = 8 + maxExternalXmlBytes + 1;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Parameters
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static constexpr int ONSET_MAIN = 0;
    static constexpr int ONSET_SIDECHAIN = 1;
    static constexpr int ONSET_MIDI = 2;

    static constexpr const char* PID_IN_GAIN_A = "inGainA";
    static constexpr const char* PID_IN_GAIN_B = "inGainB";
    static constexpr const char* PID_SC_GAIN_A = "scGainA";
    static constexpr const char* PID_SC_GAIN_B = "scGainB";
    static constexpr const char* PID_DRY_GAIN_A = "dryGainA";
    static constexpr const char* PID_DRY_GAIN_B = "dryGainB";
    static constexpr const char* PID_WET_GAIN_A = "wetGainA";
    static constexpr const char* PID_WET_GAIN_B = "wetGainB";
    static constexpr const char* PID_FEEDBACK_A = "feedbackA";
    static constexpr const char* PID_FEEDBACK_B = "feedbackB";
    static constexpr const char* PID_XFEEDBACK_A = "xFeedbackA";
    static constexpr const char* PID_XFEEDBACK_B = "xFeedbackB";
    static constexpr const char* PID_XFADE_MS = "xFadeMs";
    static constexpr const char* PID_MIN_DEL_A = "minDelA";
    static constexpr const char* PID_MIN_DEL_B = "minDelB";
    static constexpr const char* PID_MAX_DELAY_MS = "maxDelayMs";
    static constexpr const char* PID_SENSITIVITY_A = "sensitivityA";
    static constexpr const char* PID_SENSITIVITY_B = "sensitivityB";
    static constexpr const char* PID_NUM_INDEX = "numeratorIndex";
    static constexpr const char* PID_DEN_INDEX = "denominatorIndex";
    static constexpr const char* PID_NUM_INDEX_B = "numeratorIndexB";
    static constexpr const char* PID_DEN_INDEX_B = "denominatorIndexB";
    static constexpr const char* PID_FRAC_LINK = "fracLink";
    static constexpr const char* PID_SC_GAIN_LINK = "scGainLink";
    static constexpr const char* PID_SC_FILTER_LINK = "scFilterLink";
    static constexpr const char* PID_SENSITIVITY_LINK = "sensitivityLink";
    static constexpr const char* PID_IN_GAIN_LINK = "inGainLink";
    static constexpr const char* PID_DRY_GAIN_LINK = "dryGainLink";
    static constexpr const char* PID_WET_GAIN_LINK = "wetGainLink";
    static constexpr const char* PID_ONSET_SOURCE = "onsetSource";
    static constexpr const char* PID_FADE_MS_A = "fadeMsA";
    static constexpr const char* PID_FADE_MS_B = "fadeMsB";
    static constexpr const char* PID_SWELL_MS_A = "swellMsA";
    static constexpr const char* PID_SWELL_MS_B = "swellMsB";
    static constexpr const char* PID_FADE_CURVE_A = "fadeCurveA";
    static constexpr const char* PID_FADE_CURVE_B = "fadeCurveB";
    static constexpr const char* PID_SWELL_CURVE_A = "swellCurveA";
    static constexpr const char* PID_SWELL_CURVE_B = "swellCurveB";
    static constexpr const char* PID_BYPASS = "bypass";
    static constexpr const char* PID_SEND_MODE = "sendMode";
    static constexpr const char* PID_FAFO_MODE = "fafoMode";
    static constexpr const char* PID_SC_MON = "scMon";
    static constexpr const char* PID_HOLD_MODE = "holdMode";
    static constexpr const char* PID_LINK_ALL = "linkAll";
    static constexpr const char* PID_LOCK_DELAY = "lockDelay";
    static constexpr const char* PID_LOCK_AUDIO = "lockAudio";
    static constexpr const char* PID_SC_HP_A = "scHpA";
    static constexpr const char* PID_SC_LP_A = "scLpA";
    static constexpr const char* PID_SC_HP_B = "scHpB";
    static constexpr const char* PID_SC_LP_B = "scLpB";
    static constexpr const char* PID_OUT_FILT_HP_A = "outFiltHpA";
    static constexpr const char* PID_OUT_FILT_HP_B = "outFiltHpB";
    static constexpr const char* PID_OUT_FILT_HP_Q_A = "outFiltHpQA";
    static constexpr const char* PID_OUT_FILT_HP_Q_B = "outFiltHpQB";
    static constexpr const char* PID_OUT_FILT_MID_FREQ_A = "outFiltMidFreqA";
    static constexpr const char* PID_OUT_FILT_MID_FREQ_B = "outFiltMidFreqB";
    static constexpr const char* PID_OUT_FILT_MID_GAIN_A = "outFiltMidGainA";
    static constexpr const char* PID_OUT_FILT_MID_GAIN_B = "outFiltMidGainB";
    static constexpr const char* PID_OUT_FILT_MID_Q_A = "outFiltMidQA";
    static constexpr const char* PID_OUT_FILT_MID_Q_B = "outFiltMidQB";
    static constexpr const char* PID_OUT_FILT_LP_A = "outFiltLpA";
    static constexpr const char* PID_OUT_FILT_LP_B = "outFiltLpB";
    static constexpr const char* PID_OUT_FILT_LP_Q_A = "outFiltLpQA";
    static constexpr const char* PID_OUT_FILT_LP_Q_B = "outFiltLpQB";
    static constexpr const char* PID_OUT_FILT_ROUTE_A = "outFiltRouteA";
    static constexpr const char* PID_OUT_FILT_ROUTE_B = "outFiltRouteB";
    static constexpr const char* PID_OUT_FILT_DELTA_A = "outFiltDeltaA";
    static constexpr const char* PID_OUT_FILT_DELTA_B = "outFiltDeltaB";
    static constexpr const char* PID_OUT_FILT_EQ_MODE_X_A = "outFiltEqModeXA";
    static constexpr const char* PID_OUT_FILT_EQ_MODE_X_B = "outFiltEqModeXB";
    static constexpr const char* PID_OUT_FILT_BASS_TILT_FREQ_A = "outFiltBassTiltFreqA";
    static constexpr const char* PID_OUT_FILT_BASS_TILT_FREQ_B = "outFiltBassTiltFreqB";
    static constexpr const char* PID_OUT_FILT_BASS_TILT_GAIN_A = "outFiltBassTiltGainA";
    static constexpr const char* PID_OUT_FILT_BASS_TILT_GAIN_B = "outFiltBassTiltGainB";
    static constexpr const char* PID_OUT_FILT_TREB_TILT_FREQ_A = "outFiltTrebTiltFreqA";
    static constexpr const char* PID_OUT_FILT_TREB_TILT_FREQ_B = "outFiltTrebTiltFreqB";
    static constexpr const char* PID_OUT_FILT_TREB_TILT_GAIN_A = "outFiltTrebTiltGainA";
    static constexpr const char* PID_OUT_FILT_TREB_TILT_GAIN_B = "outFiltTrebTiltGainB";
    static constexpr const char* PID_OUT_FILT_CHAIN_ORDER_A = "outFiltChainOrderA";
    static constexpr const char* PID_OUT_FILT_CHAIN_ORDER_B = "outFiltChainOrderB";
    static constexpr const char* PID_PAN_A = "panA";
    static constexpr const char* PID_PAN_B = "panB";
    static constexpr const char* PID_SLEW_MS_A = "slewSpeedA";
    static constexpr const char* PID_SLEW_MS_B = "slewSpeedB";
    static constexpr const char* PID_THROW_MS_A = "throwDistA";
    static constexpr const char* PID_THROW_MS_B = "throwDistB";
    static constexpr const char* PID_SLEW_ON_A = "slewOnA";
    static constexpr const char* PID_SLEW_ON_B = "slewOnB";
    static constexpr const char* PID_THROW_ON_A = "throwOnA";
    static constexpr const char* PID_THROW_ON_B = "throwOnB";
    static constexpr const char* PID_SLEW_BEFORE_A = "slewBeforeA";
    static constexpr const char* PID_SLEW_BEFORE_B = "slewBeforeB";
    static constexpr const char* PID_SLEW_AFTER_A = "slewAfterA";
    static constexpr const char* PID_SLEW_AFTER_B = "slewAfterB";
    static constexpr const char* PID_SLEW_RELATIVE_A = "slewRelativeA";
    static constexpr const char* PID_SLEW_RELATIVE_B = "slewRelativeB";
    static constexpr const char* PID_SLEW_FRACTION_A = "slewFractionA";
    static constexpr const char* PID_SLEW_FRACTION_B = "slewFractionB";
    static constexpr const char* PID_THROW_FRACTION_A = "throwFractionA";
    static constexpr const char* PID_THROW_FRACTION_B = "throwFractionB";
    static constexpr const char* PID_FADE_RELATIVE_A = "fadeRelativeA";
    static constexpr const char* PID_FADE_RELATIVE_B = "fadeRelativeB";
    static constexpr const char* PID_FADE_FRACTION_A = "fadeFractionA";
    static constexpr const char* PID_FADE_FRACTION_B = "fadeFractionB";
    static constexpr const char* PID_SWELL_FRACTION_A = "swellFractionA";
    static constexpr const char* PID_SWELL_FRACTION_B = "swellFractionB";
    static constexpr const char* PID_MS_MODE = "msMode";

    /** The parameter tree: type "PulsotropeParams", no undo manager. */
    juce::AudioProcessorValueTreeState apvts;

    //==============================================================================
    // Values published by the audio thread at the end of each processed block.
    std::atomic<float> meterInA { 0.0f }, meterInB { 0.0f };
    std::atomic<float> meterScA { 0.0f }, meterScB { 0.0f };
    std::atomic<float> meterDryA { 0.0f }, meterDryB { 0.0f };
    std::atomic<float> meterWetA { 0.0f }, meterWetB { 0.0f };
    std::atomic<float> delayMsA { 0.0f }, delayMsB { 0.0f };
    std::atomic<int> onsetCountA { 0 }, onsetCountB { 0 };

    /** Raised by the Clear action and by a reset; the next block clears both delay lines. */
    std::atomic<bool> clearRequested { false };

    //==============================================================================
    // State, presets and undo (message thread unless noted)

    /** One undo or redo step: the whole parameter state and the slot current at the time. */
    struct UndoEntry
    {
        juce::ValueTree state;
        int slot = 0;
    };

    static constexpr int MAX_UNDO_STEPS = 50;
    static constexpr int LAST_SLOT = 127;
    static constexpr const char* SLOT_ZERO_NAME = "Sane Default (play with the fractions)";

    /** Every parameter to its reset value, keeping bypass, the six gains and the sticky
        values; selects slot 0. Records no undo step. */
    void resetAllDefaults();

    int getCurrentSlot() const;
    bool isSlotUsed (int slot) const;
    juce::String getSlotName (int slot) const;
    juce::ValueTree findSlotChild (int slot) const;
    void loadFromSlot (int slot);
    void saveToSlot (int slot);
    void renameSlot (int slot, const juce::String& name);
    bool exportSlotToFile (int slot, const juce::File& file);
    bool importSlotFromFile (int slot, const juce::File& file);
    juce::String slotToXmlString (int slot) const;
    /** `text` may hold any bytes (the clipboard's come unchecked): they pass the gate
        (OutsideText) before anything reads them. */
    bool importSlotFromXmlString (int slot, const juce::String& text);

    /** Replaces every slot with those of a bank file (the top bar's bank import), taken
        as a host restore takes a bank: what a state keeps of it, in file order, less
        "bypass", and "currentSlot" 0. The sound does not change. False, with the bank as
        it was, when the file holds no bank. */
    bool importBankFromFile (const juce::File& file);

    /** Of a preset ("Slot") or a bank ("PresetBank") document that a file or the
        clipboard brings, only what a host state keeps of it (each parameter once, up to
        128 of another version; one slot of each number from 1 to 127, each with its
        parameter state): whatever else it holds would otherwise travel on into the bank
        and every later save. As in a host restore, the rest is dropped before any tree is
        built, so that reading takes time in proportion to the text. Invalid when the text
        is refused (passesExternalXmlChecks, filterStateXml) or is no such document. */
    juce::ValueTree readExchangedSlot (const OutsideText& text) const;
    juce::ValueTree readExchangedBank (const OutsideText& text) const;

    /** The identifiers of all parameters, in their order. */
    juce::StringArray getParameterIds() const;

    void pushUndoSnapshot();
    /** Records a state copied earlier (by copyState) as the step, instead of the state now. */
    void pushUndoSnapshot (const juce::ValueTree& earlierState);
    void undo();
    void redo();
    void captureCleanSnapshot();
    bool isPresetModified();

    /** The change message after a change of the bank or of the current slot that the
        user made (a save, a rename, an import, a load, a reset, an undo or a redo); the
        host keeps both with its project, so it also hears of a change of the plug-in's
        state that it should save. A host restore sends only the change message. */
    void sendBankChangeMessage();

    /** Slots 1 to 127 ("Slot" children) and "currentSlot". Hold presetBankLock while
        reading or changing it: the host may save or restore the state on another thread. */
    juce::ValueTree presetBank { "PresetBank" };
    /** Guards presetBank and the clean snapshot. Never taken on the audio thread. */
    juce::CriticalSection presetBankLock;

    std::deque<UndoEntry> undoStack, redoStack;

    /** True while a load or reset applies its values. */
    std::atomic<bool> loadingPreset { false };

    /** True while the whole parameter state is being replaced: a slot load, a reset, an
        undo, a redo or a host restore. Parameter listeners that run meanwhile (on the
        thread doing the replacing) see a new state arriving, not an edit. Any thread. */
    bool isReplacingState() const noexcept { return stateReplacementDepth.load() > 0; }

    /** How many replacements of the whole state have ended so far; a component compares
        it with the count it last saw to learn that one happened in between. Any thread. */
    juce::uint32 getStateReplacementCount() const noexcept { return stateReplacementsEnded.load(); }
    /** While set, gestures record no undo step ("Refresh controls"). */
    bool suppressUndo = false;

    /** While on, a reset or slot load keeps the values they guard. */
    std::atomic<bool> stickyScSelect { true }, stickySend { true }, stickyScGain { true },
                      stickyScFilter { true }, stickyScSensitivity { true };

    /** The plain dry and wet gains (dry A, dry B, wet A, wet B) the editor remembers while
        send mode is on. */
    std::atomic<float> sendSavedGains[4] { 0.7079f, 0.7079f, 0.7079f, 0.7079f };

    //==============================================================================
    // Echo engine
    /** Glide and throw lengths as fractions of the delay, by "slewFraction"/"throwFraction" index. */
    static constexpr float FRACTION_TABLE[23] = {
        1.0f / 128.0f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 3.0f,
        1.0f / 2.0f, 2.0f / 3.0f, 3.0f / 4.0f, 1.0f, 5.0f / 4.0f, 3.0f / 2.0f, 7.0f / 4.0f, 2.0f,
        9.0f / 4.0f, 5.0f / 2.0f, 11.0f / 4.0f, 3.0f, 13.0f / 4.0f, 7.0f / 2.0f, 15.0f / 4.0f, 4.0f };

    /** Fade and swell lengths as fractions of the delay, by "fadeFraction"/"swellFraction" index. */
    static constexpr float ENV_FRACTION_TABLE[18] = {
        0.00625f, 1.0f / 64.0f, 1.0f / 32.0f, 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 3.0f,
        1.0f / 2.0f, 2.0f / 3.0f, 3.0f / 4.0f, 1.0f, 5.0f / 4.0f, 3.0f / 2.0f, 5.0f / 3.0f, 7.0f / 4.0f,
        2.0f, 9.0f / 4.0f, 5.0f / 2.0f };

    /** The vector instructions the engine's kernels run with: the widest this machine has,
        at most `widest` (from now on, and after every preparation). Every set gives the
        same output bit for bit; the tests compare them. */
    void limitInstructionSet (pulsotrope::InstructionSet widest) noexcept;
    pulsotrope::InstructionSet getInstructionSet() const noexcept { return instructionSet; }

private:
    struct BlockPeaks;
    void configureEngine (const BlockSettings&);
    void processEngine (float* left, float* right, const float* scLeft, const float* scRight,
                        const juce::MidiBuffer&, int numSamples, const BlockSettings&, BlockPeaks&) noexcept;
    template <bool lockDelay>
    void runDelayTimes (const float* detectorA, const float* detectorB, int numSamples, const BlockSettings&) noexcept;

    const EngineParameters engineParameters { apvts };
    double currentSampleRate = 44100.0;
    DelCalc delCalcA, delCalcB;
    Fractions fractionsA, fractionsB;
    SlewThrow glideBeforeA, glideAfterA, glideBeforeB, glideAfterB;
    Delay delayA, delayB;
    SidechainFilter scFilterA, scFilterB;
    float crossFeedA = 0.0f, crossFeedB = 0.0f;
    EngineScratch scratch;
    pulsotrope::InstructionSet instructionSet = pulsotrope::InstructionSet::sse2;
    pulsotrope::InstructionSet widestInstructionSet = pulsotrope::InstructionSet::avx2;

private:
    //==============================================================================
    // State, presets and undo
    struct PreservedValue { const char* id; float value; };
    using PreservedValues = std::vector<PreservedValue>;

    PreservedValues readPreservedValues() const;
    /** `incoming` as a whole parameter state to apply; its children move into the result. */
    juce::ValueTree completeParameterState (juce::ValueTree&& incoming) const;
    void setCurrentSlot (int slot);
    void loadFactoryBank();
    void stepThroughHistory (std::deque<UndoEntry>& from, std::deque<UndoEntry>& to);

    juce::ValueTree factoryDefaultState;
    juce::ValueTree cleanSnapshot;

    /** Marks the replacement of the whole state for its lifetime (they may nest). */
    class ScopedStateReplacement
    {
    public:
        explicit ScopedStateReplacement (PulsotropeProcessor& ownerIn) : owner (ownerIn) { ++owner.stateReplacementDepth; }
        ~ScopedStateReplacement() { ++owner.stateReplacementsEnded; --owner.stateReplacementDepth; }

    private:
        PulsotropeProcessor& owner;

        JUCE_DECLARE_NON_COPYABLE (ScopedStateReplacement)
    };

    std::atomic<int> stateReplacementDepth { 0 };
    std::atomic<juce::uint32> stateReplacementsEnded { 0 };

    //==============================================================================
    /** Registered with every parameter; a starting gesture records an undo step. */
    class GestureListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        explicit GestureListener (PulsotropeProcessor& ownerIn) : owner (ownerIn) {}

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        PulsotropeProcessor& owner;
    };

    static BusesProperties makeBusesProperties();

    std::unique_ptr<GestureListener> gestureListener;
    std::atomic<float>* bypassRaw = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsotropeProcessor)
};
