// The audio thread's side of the processor: engine preparation, the per-block set-up,
// the per-sample chain of both echo channels, the mixing and the published values.

#include "processor/PulsotropeProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The units of one echo channel that turn its detector signal into a final delay. */
struct DelayTimeChain
{
    // References, not copies: each call advances the channel's own detector, glides and fraction
    // stage, and `settings` refers to the block's settings, so a chain lives for one block only.
    DelCalc& delCalc;
    SlewThrow& glideBefore;
    Fractions& fractions;
    SlewThrow& glideAfter;
    const ChannelBlockSettings& settings;

    /** Onset detection and interval, glide, fraction stage (skipped while the delay time
        is locked) and glide again; returns the delay in samples. */
    [[gnu::always_inline]] inline float process (float detectorSample, float maxSamples, float trigger, bool lockDelay) noexcept
    {
        const auto& s = settings;
        // The detector works between the channel's minimum and the block's maximum delay in
        // samples; `trigger` is 1 on a frame with a MIDI note-on, otherwise 0.
        delCalc.processSample (detectorSample, s.minSamples, maxSamples, s.threshold, trigger);
        const auto glided = glideBefore.process (delCalc.getIntervalOut(), s.beforeOn, s.throwOn,
                                                 s.glideSamples, s.throwSamples);
        // While the delay is locked, the fraction stage gets no new input, and the second glide
        // works from getOutput() as it stands.
        if (! lockDelay)
            fractions.processSample (glided);

        return glideAfter.process (fractions.getOutput(), s.afterOn, s.throwOn, s.glideSamples, s.throwSamples);
    }
};

void configureOutputFilter (OutputFilter& filter, const ChannelParameters& p) noexcept
{
    // Relaxed loads are enough: each value only has to be current for the block, not ordered
    // against other memory. Switches are floats compared with 0.5.
    const auto value = [] (const std::atomic<float>* raw) { return raw->load (std::memory_order_relaxed); };

    filter.setHighPass (value (p.outFiltHp), value (p.outFiltHpQ));
    filter.setBell (value (p.outFiltMidFreq), value (p.outFiltMidGain), value (p.outFiltMidQ));
    filter.setLowPass (value (p.outFiltLp), value (p.outFiltLpQ));
    filter.setModeX (value (p.outFiltEqModeX) > 0.5f);
    filter.setBassTilt (value (p.outFiltBassTiltFreq), value (p.outFiltBassTiltGain));
    filter.setTrebleTilt (value (p.outFiltTrebTiltFreq), value (p.outFiltTrebTiltGain));
    filter.setChainOrder (3);
}

// Runs once per block, before the sample loop. Both channels share the block-wide modes and the
// maximum delay, but each takes its own filter, delta, glide and fraction settings.
void configureChannel (const ChannelParameters& p, const ChannelBlockSettings& channel, const BlockSettings& block,
                       bool lockAudio, SidechainFilter& scFilter, Delay& delay, Fractions& fractions) noexcept
{
    scFilter.setRange (p.scHp->load (std::memory_order_relaxed), p.scLp->load (std::memory_order_relaxed));

    delay.setFilterEnabled (block.fafoMode);
    configureOutputFilter (delay.getFilter(), p);
    delay.setRouteToFeedback (p.outFiltRoute->load (std::memory_order_relaxed) > 0.5f);
    delay.setDelta (channel.delta);
    delay.setHold (block.holdMode);
    // Interpolated reads follow the glides: with both glides off, they are disabled.
    delay.setInterpolate (channel.beforeOn || channel.afterOn);
    delay.setLocked (lockAudio);

    // The limits come from the block settings, so a change of maximum or minimum delay reaches the
    // fraction stage at the next block, not only in prepareToPlay.
    fractions.setMaximum (block.maxSamples);
    fractions.setMinimum (channel.fracMinSamples);
    fractions.setNumeratorIndex ((int) p.numeratorIndex->load (std::memory_order_relaxed));
    fractions.setDenominatorIndex ((int) p.denominatorIndex->load (std::memory_order_relaxed));
}

bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    // Needs three bytes, a 0x9n status on any channel n and a nonzero velocity; a note-on with
    // velocity 0 is treated as a note-off and triggers nothing.
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}

void updatePeak (float& peak, float sample) noexcept
{
    // Keeps the largest magnitude seen. From 0, the samples -0.7 then 0.4 leave 0.7.
    const auto magnitude = std::abs (sample);
    peak = magnitude > peak ? magnitude : peak;
}
} // namespace

//==============================================================================
struct PulsotropeProcessor::BlockPeaks
{
    // Filled by processEngine and published by processBlock. A fresh object is made each block, so
    // every field starts at zero or false.
    float inA = 0.0f, inB = 0.0f, scA = 0.0f, scB = 0.0f;
    float dryA = 0.0f, dryB = 0.0f, wetA = 0.0f, wetB = 0.0f;
    bool onsetA = false, onsetB = false;
    float lastDelayA = 0.0f, lastDelayB = 0.0f;
};

//==============================================================================
void PulsotropeProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // processBlock uses this rate to convert delays between samples and milliseconds.
    currentSampleRate = sampleRate;

    delCalcA.prepare (sampleRate);
    delCalcB.prepare (sampleRate);

    delayA.prepare (sampleRate);
    delayB.prepare (sampleRate);
    scFilterA.prepare (sampleRate);
    scFilterB.prepare (sampleRate);

    for (auto* glide : { &glideBeforeA, &glideAfterA, &glideBeforeB, &glideAfterB })
        glide->reset();

    // Clears the cross feed, so no sample from before preparation reaches the other channel.
    crossFeedA = crossFeedB = 0.0f;

    const auto raw = [this] (const char* id) { return apvts.getRawParameterValue (id)->load(); };
    // For example, a maximum of 2000 ms at 48000 Hz gives 96000 samples. Both channels share this
    // maximum.
    const auto maxSamples = (float) (raw (PID_MAX_DELAY_MS) * sampleRate / 1000.0);

    // Each stage is reset first and then given its limits and fraction indices from the current
    // parameters, so the first block starts from them.
    fractionsA.reset();
    fractionsA.setMaximum (maxSamples);
    fractionsA.setMinimum ((float) (raw (PID_MIN_DEL_A) * sampleRate / 1000.0));
    fractionsA.setNumeratorIndex ((int) raw (PID_NUM_INDEX));
    fractionsA.setDenominatorIndex ((int) raw (PID_DEN_INDEX));

    fractionsB.reset();
    fractionsB.setMaximum (maxSamples);
    fractionsB.setMinimum ((float) (raw (PID_MIN_DEL_B) * sampleRate / 1000.0));
    fractionsB.setNumeratorIndex ((int) raw (PID_NUM_INDEX_B));
    fractionsB.setDenominatorIndex ((int) raw (PID_DEN_INDEX_B));

    // Blocks longer than this are processed in pieces of this length.
    midiTriggers.assign ((std::size_t) std::max (maximumExpectedSamplesPerBlock, 1024), 0.0f);
}

void PulsotropeProcessor::releaseResources()
{
    delCalcA.reset();
    delCalcB.reset();

    // The limits are read before reset and written back after it, so the stage keeps the range the
    // last block gave it.
    for (auto* fractions : { &fractionsA, &fractionsB })
    {
        const auto minimum = fractions->getMinimum();
        const auto maximum = fractions->getMaximum();
        fractions->reset();
        fractions->setMinimum (minimum);
        fractions->setMaximum (maximum);
    }

    delayA.reset();
    delayB.reset();
    scFilterA.reset();
    scFilterB.reset();
    crossFeedA = crossFeedB = 0.0f;
}

//==============================================================================
void PulsotropeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    // A buffer with fewer than two channels, or an empty block, returns untouched, and the meters
    // keep their last values.
    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    // Bypass passes audio unchanged without advancing the engine; the meters and delay readouts
    // keep their last values.
    if (bypassRaw->load (std::memory_order_relaxed) > 0.5f)
        return;

    // Until the host prepares the engine there are no delay lines: audio passes through.
    if (! delayA.isPrepared())
        return;

    // Receives the delay times in milliseconds that the end of the previous block published.
    const auto settings = BlockSettings::read (engineParameters, currentSampleRate,
                                               delayMsA.load (std::memory_order_relaxed),
                                               delayMsB.load (std::memory_order_relaxed));

    // exchange clears the request in the same step, so one request clears the lines once; a
    // request made after this point waits for the next block.
    if (clearRequested.exchange (false))
    {
        delayA.reset();
        delayB.reset();
        crossFeedA = crossFeedB = 0.0f;
    }

    configureEngine (settings);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    // The sidechain defaults to the main input, so without a usable sidechain bus, sidechain
    // detection follows the main channels.
    const float* scLeft = left;
    const float* scRight = right;

    if (getBusCount (true) > 1)
    {
        const auto* sidechain = getBus (true, 1);
        const auto first = sidechain->getChannelIndexInProcessBlockBuffer (0);
        // A mono sidechain feeds both channels from its one channel.
        const auto second = sidechain->getNumberOfChannels() > 1 ? sidechain->getChannelIndexInProcessBlockBuffer (1) : first;

        // The bus is used only when it has at least one channel and its second index lies within
        // the buffer; otherwise the main input stays.
        if (sidechain->getNumberOfChannels() > 0 && second < buffer.getNumChannels())
        {
            scLeft = buffer.getReadPointer (first);
            scRight = buffer.getReadPointer (second);
        }
    }

    BlockPeaks peaks;
    processEngine (left, right, scLeft, scRight, midi, numSamples, settings, peaks);

    const bool midiSource = settings.detectorSource == ONSET_MIDI;
    meterInA.store (peaks.inA, std::memory_order_relaxed);
    meterInB.store (peaks.inB, std::memory_order_relaxed);
    // With MIDI as the source, detection ignores the sidechain, so its meters show 0.
    meterScA.store (midiSource ? 0.0f : peaks.scA, std::memory_order_relaxed);
    meterScB.store (midiSource ? 0.0f : peaks.scB, std::memory_order_relaxed);
    meterDryA.store (peaks.dryA, std::memory_order_relaxed);
    meterDryB.store (peaks.dryB, std::memory_order_relaxed);
    meterWetA.store (peaks.wetA, std::memory_order_relaxed);
    meterWetB.store (peaks.wetB, std::memory_order_relaxed);

    // Published only when the last sample's delay is positive: 24000 samples at 48000 Hz gives 500
    // ms. A zero leaves the previous readout.
    if (peaks.lastDelayA > 0.0f)
        delayMsA.store ((float) (peaks.lastDelayA * 1000.0 / currentSampleRate), std::memory_order_relaxed);

    if (peaks.lastDelayB > 0.0f)
        delayMsB.store ((float) (peaks.lastDelayB * 1000.0 / currentSampleRate), std::memory_order_relaxed);

    // Counts blocks that hold at least one onset, not onsets: two onsets in one block add 1.
    if (peaks.onsetA)
        onsetCountA.fetch_add (1, std::memory_order_relaxed);

    if (peaks.onsetB)
        onsetCountB.fetch_add (1, std::memory_order_relaxed);
}

void PulsotropeProcessor::configureEngine (const BlockSettings& settings)
{
    const auto lockAudio = engineParameters.lockAudio->load (std::memory_order_relaxed) > 0.5f;
    configureChannel (engineParameters.a, settings.a, settings, lockAudio, scFilterA, delayA, fractionsA);
    configureChannel (engineParameters.b, settings.b, settings, lockAudio, scFilterB, delayB, fractionsB);
}

void PulsotropeProcessor::processEngine (float* left, float* right, const float* scLeft, const float* scRight,
                                         const juce::MidiBuffer& midi, int numSamples,
                                         const BlockSettings& settings, BlockPeaks& peaks) noexcept
{
    const auto& a = settings.a;
    const auto& b = settings.b;
    DelayTimeChain chainA { delCalcA, glideBeforeA, fractionsA, glideAfterA, a };
    DelayTimeChain chainB { delCalcB, glideBeforeB, fractionsB, glideAfterB, b };

    const auto source = settings.detectorSource;
    const bool monitorSidechain = source == ONSET_SIDECHAIN && settings.scMon;
    // The dry signal is removed in send mode, or when the channel's delta is nonzero.
    const auto dryGainA = settings.sendMode || a.delta != 0 ? 0.0f : a.dryGain;
    const auto dryGainB = settings.sendMode || b.delta != 0 ? 0.0f : b.dryGain;

    // The note-on triggers live in a buffer sized by prepareToPlay, so a block longer than
    // that buffer is processed in pieces rather than allocating.
    const auto chunkLength = (int) midiTriggers.size();
    // With 1024 trigger slots and a 3000-sample block, the pieces are 1024, 1024 and 952 samples.
    auto* triggers = midiTriggers.data();
    // One iterator serves every piece: events come in position order, and each is consumed once.
    auto nextEvent = midi.findNextSamplePosition (0);

    // After the loop these hold the delay of the block's last sample.
    float dA = 0.0f, dB = 0.0f;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto length = std::min (chunkLength, numSamples - start);
        std::fill (triggers, triggers + length, 0.0f);

        if (source == ONSET_MIDI)
        {
            // The loop stops at the first event past this piece, so the index event.samplePosition
            // - start stays within 0..length-1.
            for (; nextEvent != midi.cend() && (*nextEvent).samplePosition < start + length; ++nextEvent)
            {
                const auto event = *nextEvent;
                if (isNoteOn (event))
                    triggers[event.samplePosition - start] = 1.0f;
            }
        }

        for (int j = 0; j < length; ++j)
        {
            const auto i = start + j;
            const auto inA = a.inGain * left[i];
            const auto inB = b.inGain * right[i];
            const auto scA = scFilterA.processSample (a.scGain * scLeft[i]);
            const auto scB = scFilterB.processSample (b.scGain * scRight[i]);

            // With MIDI as the source, the detector hears silence, and onsets come only from the
            // trigger slots, which both channels share.
            const auto detA = source == ONSET_SIDECHAIN ? scA : (source == ONSET_MIDI ? 0.0f : inA);
            const auto detB = source == ONSET_SIDECHAIN ? scB : (source == ONSET_MIDI ? 0.0f : inB);

            dA = chainA.process (detA, settings.maxSamples, triggers[j], settings.lockDelay);
            dB = chainB.process (detB, settings.maxSamples, triggers[j], settings.lockDelay);

            // Mid/side: inA 0.8 and inB 0.2 give 0.5 and 0.3. The sum and difference of the two
            // wets then decode them back to left and right.
            const auto xA = settings.msMode ? (inA + inB) * 0.5f : inA;
            const auto xB = settings.msMode ? (inA - inB) * 0.5f : inB;

            // Read after the chains have run, so they reflect this sample's detection.
            const auto onsetA = delCalcA.getTriggerValue();
            const auto onsetB = delCalcB.getTriggerValue();
            const auto sA = delayA.beginSample (xA, onsetA, dA, a.feedback, a.fadeSamples, a.swellSamples,
                                                a.fadeCurve, a.swellCurve, a.xFeedback, crossFeedA);
            const auto sB = delayB.beginSample (xB, onsetB, dB, b.feedback, b.fadeSamples, b.swellSamples,
                                                b.fadeCurve, b.swellCurve, b.xFeedback, crossFeedB);

            // The six saturation stages of both lines, in pairs.
            float wA, wB, crossA, crossB, feedbackA, feedbackB;
            // Both lines must begin their sample before either ends, because each call saturates
            // one value of A and one of B together.
            pulsotrope::fastTanh2 (sA.output, sB.output, wA, wB);
            pulsotrope::fastTanh2 (sA.cross, sB.cross, crossA, crossB);
            pulsotrope::fastTanh2 (sA.feedback, sB.feedback, feedbackA, feedbackB);
            delayA.endSample (sA, crossA, feedbackA);
            delayB.endSample (sB, crossB, feedbackB);

            // Each channel hears the other's previous sample.
            crossFeedB = crossA;
            // Assigned only after both endSample calls, so each line's next sample gets the
            // other's cross signal from this one.
            crossFeedA = crossB;

            const auto wetA = (settings.msMode ? wA + wB : wA) * a.wetGain;
            const auto wetB = (settings.msMode ? wA - wB : wB) * b.wetGain;
            const auto dryA = inA * dryGainA;
            const auto dryB = inB * dryGainB;

            // Sidechain monitoring replaces the output with the filtered sidechain, but the engine
            // still runs and the meters still update.
            if (monitorSidechain)
            {
                left[i] = scA;
                right[i] = scB;
            }
            else
            {
                const auto sumA = wetA + dryA;
                const auto sumB = wetB + dryB;
                // Each channel's sum is spread over both outputs by that channel's own pan gains,
                // then the two channels are added.
                left[i] = sumA * a.panLeft + sumB * b.panLeft;
                right[i] = sumA * a.panRight + sumB * b.panRight;
            }

            updatePeak (peaks.inA, inA);
            updatePeak (peaks.inB, inB);
            updatePeak (peaks.scA, scA);
            updatePeak (peaks.scB, scB);
            updatePeak (peaks.dryA, dryA);
            updatePeak (peaks.dryB, dryB);
            updatePeak (peaks.wetA, wetA);
            updatePeak (peaks.wetB, wetB);
            // Once set, a flag stays set for the rest of the block.
            peaks.onsetA = peaks.onsetA || onsetA > 0.5f;
            peaks.onsetB = peaks.onsetB || onsetB > 0.5f;
        }
    }

    peaks.lastDelayA = dA;
    peaks.lastDelayB = dB;
}
