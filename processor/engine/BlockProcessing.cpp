// The audio thread's side of the processor: engine preparation, the per-block set-up,
// the per-sample chain of both echo channels, the mixing and the published values.

#include "processor/PulsotropeProcessor.h"

#include "processor/engine/EchoLinePair.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The units of one echo channel that turn its inter-onset interval into a final delay,
    as local copies the compiler can keep in registers while the delay arrays are written;
    store() hands them back. */
struct DelayTimeChain
{
    DelayTimeChain (const SlewThrow& before, const Fractions& fractionStage, const SlewThrow& after,
                    const ChannelBlockSettings& blockSettings) noexcept
        : glideBefore (before), fractions (fractionStage), glideAfter (after), settings (blockSettings)
    {
    }

    void store (SlewThrow& before, Fractions& fractionStage, SlewThrow& after) const noexcept
    {
        before = glideBefore;
        fractionStage = fractions;
        after = glideAfter;
    }

    /** Glide, fraction stage (skipped while the delay time is locked) and glide again;
        returns the delay in samples. */
    template <bool lockDelay>
    [[gnu::always_inline]] inline float process (float interval) noexcept
    {
        const auto& s = settings;
        const auto glided = glideBefore.process (interval, s.beforeOn, s.throwOn, s.glideSamples, s.throwSamples);

        if (! lockDelay)
            fractions.processSample (glided);

        return glideAfter.process (fractions.getOutput(), s.afterOn, s.throwOn, s.glideSamples, s.throwSamples);
    }

    /** process() over a stretch of intervals, in place. While the interval stays and every
        unit rests on it, every sample gives the first one's delay. */
    template <bool lockDelay>
    void processStretch (float* delays, int numSamples) noexcept
    {
        const auto interval = delays[0];
        delays[0] = process<lockDelay> (interval);

        // Flags gathered over the stretch, not an early exit, so that the compiler
        // vectorises the loop.
        unsigned changes = 0;
        for (int i = 1; i < numSamples; ++i)
            changes |= (unsigned) (delays[i] != interval);

        const auto& s = settings;
        const bool resting = changes == 0 && glideBefore.restsOn (interval, s.beforeOn)
                          && (lockDelay || fractions.repeatsFor (glideBefore.getOutput()))
                          && glideAfter.restsOn (fractions.getOutput(), s.afterOn);

        if (resting)
        {
            std::fill (delays + 1, delays + numSamples, delays[0]);
            return;
        }

        for (int i = 1; i < numSamples; ++i)
            delays[i] = process<lockDelay> (delays[i]);
    }

    SlewThrow glideBefore;
    Fractions fractions;
    SlewThrow glideAfter;
    const ChannelBlockSettings& settings;
};

void configureOutputFilter (OutputFilter& filter, const ChannelParameters& p) noexcept
{
    const auto value = [] (const std::atomic<float>* raw) { return raw->load (std::memory_order_relaxed); };

    filter.setHighPass (value (p.outFiltHp), value (p.outFiltHpQ));
    filter.setBell (value (p.outFiltMidFreq), value (p.outFiltMidGain), value (p.outFiltMidQ));
    filter.setLowPass (value (p.outFiltLp), value (p.outFiltLpQ));
    filter.setModeX (value (p.outFiltEqModeX) > 0.5f);
    filter.setBassTilt (value (p.outFiltBassTiltFreq), value (p.outFiltBassTiltGain));
    filter.setTrebleTilt (value (p.outFiltTrebTiltFreq), value (p.outFiltTrebTiltGain));
    filter.setChainOrder (3);
}

void configureChannel (const ChannelParameters& p, const ChannelBlockSettings& channel, const BlockSettings& block,
                       bool lockAudio, SidechainFilter& scFilter, Delay& delay, Fractions& fractions) noexcept
{
    scFilter.setRange (p.scHp->load (std::memory_order_relaxed), p.scLp->load (std::memory_order_relaxed));

    delay.setFilterEnabled (block.fafoMode);
    configureOutputFilter (delay.getFilter(), p);
    delay.setRouteToFeedback (p.outFiltRoute->load (std::memory_order_relaxed) > 0.5f);
    delay.setDelta (channel.delta);
    delay.setHold (block.holdMode);
    delay.setInterpolate (channel.beforeOn || channel.afterOn);
    delay.setLocked (lockAudio);

    fractions.setMaximum (block.maxSamples);
    fractions.setMinimum (channel.fracMinSamples);
    fractions.setNumeratorIndex ((int) p.numeratorIndex->load (std::memory_order_relaxed));
    fractions.setDenominatorIndex ((int) p.denominatorIndex->load (std::memory_order_relaxed));
}

/** The largest gained input the engine takes in, 80 dB above full scale: far above any
    real signal, and far enough below the float range that no sum, filter or detector
    energy downstream can overflow. */
constexpr float inputLimit = 1.0e4f;

static_assert (EngineScratch::length <= Delay::maxStretchLength, "the echo lines take a whole stretch at once");

/** A gained input sample. A NaN or an infinity from the host would stay in the rings,
    the sections and the detectors for good (and the sidechain monitor would play it),
    so it counts as silence; a huge finite sample is held at the limit. */
[[gnu::always_inline]] inline float guardedInput (float gain, float x) noexcept
{
    const auto gained = gain * (std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f);
    return gained < -inputLimit ? -inputLimit : (gained > inputLimit ? inputLimit : gained);
}

bool isNoteOn (const juce::MidiMessageMetadata& event) noexcept
{
    return event.numBytes >= 3 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0;
}
} // namespace

//==============================================================================
struct PulsotropeProcessor::BlockPeaks
{
    float inA = 0.0f, inB = 0.0f, scA = 0.0f, scB = 0.0f;
    float dryA = 0.0f, dryB = 0.0f, wetA = 0.0f, wetB = 0.0f;
    bool onsetA = false, onsetB = false;
    float lastDelayA = 0.0f, lastDelayB = 0.0f;
};

//==============================================================================
void PulsotropeProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    instructionSet = std::min (pulsotrope::detectInstructionSet(), widestInstructionSet);

    delCalcA.prepare (sampleRate);
    delCalcB.prepare (sampleRate);

    delayA.prepare (sampleRate);
    delayB.prepare (sampleRate);
    scFilterA.prepare (sampleRate);
    scFilterB.prepare (sampleRate);

    for (auto* glide : { &glideBeforeA, &glideAfterA, &glideBeforeB, &glideAfterB })
        glide->reset();

    crossFeedA = crossFeedB = 0.0f;

    const auto raw = [this] (const char* id) { return apvts.getRawParameterValue (id)->load(); };
    const auto maxSamples = (float) (raw (PID_MAX_DELAY_MS) * sampleRate / 1000.0);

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
}

void PulsotropeProcessor::limitInstructionSet (pulsotrope::InstructionSet widest) noexcept
{
    widestInstructionSet = widest;
    instructionSet = std::min (pulsotrope::detectInstructionSet(), widest);
}

void PulsotropeProcessor::releaseResources()
{
    delCalcA.reset();
    delCalcB.reset();

    fractionsA.reset();
    fractionsB.reset();

    delayA.reset();
    delayB.reset();
    scFilterA.reset();
    scFilterB.reset();
    crossFeedA = crossFeedB = 0.0f;
}

void PulsotropeProcessor::reset()
{
    // releaseResources() frees nothing: it empties the lines and clears every filter and
    // detector state, each in constant time. prepareToPlay() also starts the glides over.
    releaseResources();

    for (auto* glide : { &glideBeforeA, &glideAfterA, &glideBeforeB, &glideAfterB })
        glide->reset();
}

//==============================================================================
void PulsotropeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    if (bypassRaw->load (std::memory_order_relaxed) > 0.5f)
        return;

    // Until the host prepares the engine there are no delay lines: audio passes through.
    if (! delayA.isPrepared())
        return;

    const auto settings = BlockSettings::read (engineParameters, currentSampleRate,
                                               delayMsA.load (std::memory_order_relaxed),
                                               delayMsB.load (std::memory_order_relaxed));

    if (clearRequested.exchange (false))
    {
        delayA.reset();
        delayB.reset();
        crossFeedA = crossFeedB = 0.0f;
    }

    configureEngine (settings);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const float* scLeft = left;
    const float* scRight = right;

    if (getBusCount (true) > 1)
    {
        const auto* sidechain = getBus (true, 1);
        const auto first = sidechain->getChannelIndexInProcessBlockBuffer (0);
        const auto second = sidechain->getNumberOfChannels() > 1 ? sidechain->getChannelIndexInProcessBlockBuffer (1) : first;

        if (sidechain->getNumberOfChannels() > 0 && second < buffer.getNumChannels())
        {
            scLeft = buffer.getReadPointer (first);
            scRight = buffer.getReadPointer (second);
        }
    }

    BlockPeaks peaks;
    processEngine (left, right, scLeft, scRight, midi, numSamples, settings, peaks);

    // The guarded inputs keep every state finite; should one ever lose that all the same,
    // it starts afresh here instead of never recovering by itself.
    for (auto* filter : { &scFilterA, &scFilterB })
        if (! filter->hasFiniteState())
            filter->reset();

    delCalcA.recoverDetector();
    delCalcB.recoverDetector();

    for (auto* delay : { &delayA, &delayB })
        delay->recoverIfNotFinite();

    if (! std::isfinite (crossFeedA) || ! std::isfinite (crossFeedB))
        crossFeedA = crossFeedB = 0.0f;

    const bool midiSource = settings.detectorSource == ONSET_MIDI;
    meterInA.store (peaks.inA, std::memory_order_relaxed);
    meterInB.store (peaks.inB, std::memory_order_relaxed);
    meterScA.store (midiSource ? 0.0f : peaks.scA, std::memory_order_relaxed);
    meterScB.store (midiSource ? 0.0f : peaks.scB, std::memory_order_relaxed);
    meterDryA.store (peaks.dryA, std::memory_order_relaxed);
    meterDryB.store (peaks.dryB, std::memory_order_relaxed);
    meterWetA.store (peaks.wetA, std::memory_order_relaxed);
    meterWetB.store (peaks.wetB, std::memory_order_relaxed);

    if (peaks.lastDelayA > 0.0f)
        delayMsA.store ((float) (peaks.lastDelayA * 1000.0 / currentSampleRate), std::memory_order_relaxed);

    if (peaks.lastDelayB > 0.0f)
        delayMsB.store ((float) (peaks.lastDelayB * 1000.0 / currentSampleRate), std::memory_order_relaxed);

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
    auto& s = scratch;

    const auto source = settings.detectorSource;
    const bool monitorSidechain = source == ONSET_SIDECHAIN && settings.scMon;
    const auto dryGainA = settings.sendMode || a.delta != 0 ? 0.0f : a.dryGain;
    const auto dryGainB = settings.sendMode || b.delta != 0 ? 0.0f : b.dryGain;

    // What the detectors and the delay lines listen to, chosen once per block.
    const float* detectorA = source == ONSET_SIDECHAIN ? s.scA.data() : (source == ONSET_MIDI ? s.zeros.data() : s.inA.data());
    const float* detectorB = source == ONSET_SIDECHAIN ? s.scB.data() : (source == ONSET_MIDI ? s.zeros.data() : s.inB.data());
    const float* lineInputA = settings.msMode ? s.midA.data() : s.inA.data();
    const float* lineInputB = settings.msMode ? s.sideB.data() : s.inB.data();

    auto nextEvent = midi.findNextSamplePosition (0);

    // Each stretch runs every unit of the chain over all its samples in turn: the units of
    // a sample still see exactly what they would one sample at a time, since nothing flows
    // back from a delay line to the detectors within a block.
    for (int start = 0; start < numSamples; start += EngineScratch::length)
    {
        const auto n = std::min (EngineScratch::length, numSamples - start);
        auto* outLeft = left + start;
        auto* outRight = right + start;
        const auto* inLeft = left + start;
        const auto* inRight = right + start;
        const auto* sideLeft = scLeft + start;
        const auto* sideRight = scRight + start;

        // Gained inputs and the sidechain band, computed whatever the source.
        for (int i = 0; i < n; ++i)
        {
            s.inA[(size_t) i] = guardedInput (a.inGain, inLeft[i]);
            s.inB[(size_t) i] = guardedInput (b.inGain, inRight[i]);
            s.scA[(size_t) i] = guardedInput (a.scGain, sideLeft[i]);
            s.scB[(size_t) i] = guardedInput (b.scGain, sideRight[i]);
        }

        SidechainFilter::processPair (scFilterA, scFilterB, s.scA.data(), s.scB.data(), s.scA.data(), s.scB.data(), n);

        if (settings.msMode)
        {
            for (int i = 0; i < n; ++i)
            {
                s.midA[(size_t) i] = (s.inA[(size_t) i] + s.inB[(size_t) i]) * 0.5f;
                s.sideB[(size_t) i] = (s.inA[(size_t) i] - s.inB[(size_t) i]) * 0.5f;
            }
        }

        // Note-ons on their samples; every other MIDI message is ignored.
        std::fill (s.triggers.begin(), s.triggers.begin() + n, 0.0f);

        if (source == ONSET_MIDI)
        {
            for (; nextEvent != midi.cend() && (*nextEvent).samplePosition < start + n; ++nextEvent)
            {
                const auto event = *nextEvent;
                if (isNoteOn (event))
                    s.triggers[(size_t) (event.samplePosition - start)] = 1.0f;
            }
        }

        if (settings.lockDelay)
            runDelayTimes<true> (detectorA, detectorB, n, settings);
        else
            runDelayTimes<false> (detectorA, detectorB, n, settings);

        const EchoLinePair::Line lineA { delayA, lineInputA, s.onsetA.data(), s.delayA.data(), a.feedback, a.xFeedback,
                                         { a.fadeSamples, a.swellSamples, a.fadeCurve, a.swellCurve }, s.wetA.data() };
        const EchoLinePair::Line lineB { delayB, lineInputB, s.onsetB.data(), s.delayB.data(), b.feedback, b.xFeedback,
                                         { b.fadeSamples, b.swellSamples, b.fadeCurve, b.swellCurve }, s.wetB.data() };
        EchoLinePair::process (lineA, lineB, crossFeedA, crossFeedB, n, instructionSet);

        // Mixing: wet (decoded from mid/side) and dry, panned at constant power. Each loop
        // does the same thing to every sample, so the compiler can vectorise it.
        auto* wetA = s.wetA.data();
        auto* wetB = s.wetB.data();
        const auto* inA = s.inA.data();
        const auto* inB = s.inB.data();

        if (settings.msMode)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto wA = wetA[i], wB = wetB[i];
                wetA[i] = (wA + wB) * a.wetGain;
                wetB[i] = (wA - wB) * b.wetGain;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                wetA[i] *= a.wetGain;
                wetB[i] *= b.wetGain;
            }
        }

        if (monitorSidechain)
        {
            std::copy (s.scA.begin(), s.scA.begin() + n, outLeft);
            std::copy (s.scB.begin(), s.scB.begin() + n, outRight);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const auto sumA = wetA[i] + inA[i] * dryGainA;
                const auto sumB = wetB[i] + inB[i] * dryGainB;
                outLeft[i] = sumA * a.panLeft + sumB * b.panLeft;
                outRight[i] = sumA * a.panRight + sumB * b.panRight;
            }
        }

        // The six peaks in one pass over the stretch.
        float inPeakA = 0.0f, inPeakB = 0.0f, scPeakA = 0.0f, scPeakB = 0.0f, wetPeakA = 0.0f, wetPeakB = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            inPeakA = std::max (inPeakA, std::abs (s.inA[(size_t) i]));
            inPeakB = std::max (inPeakB, std::abs (s.inB[(size_t) i]));
            scPeakA = std::max (scPeakA, std::abs (s.scA[(size_t) i]));
            scPeakB = std::max (scPeakB, std::abs (s.scB[(size_t) i]));
            wetPeakA = std::max (wetPeakA, std::abs (wetA[i]));
            wetPeakB = std::max (wetPeakB, std::abs (wetB[i]));
        }

        peaks.inA = std::max (peaks.inA, inPeakA);
        peaks.inB = std::max (peaks.inB, inPeakB);
        peaks.scA = std::max (peaks.scA, scPeakA);
        peaks.scB = std::max (peaks.scB, scPeakB);
        peaks.dryA = std::max (peaks.dryA, inPeakA * dryGainA);
        peaks.dryB = std::max (peaks.dryB, inPeakB * dryGainB);
        peaks.wetA = std::max (peaks.wetA, wetPeakA);
        peaks.wetB = std::max (peaks.wetB, wetPeakB);
        peaks.onsetA = peaks.onsetA || juce::FloatVectorOperations::findMaximum (s.onsetA.data(), n) > 0.5f;
        peaks.onsetB = peaks.onsetB || juce::FloatVectorOperations::findMaximum (s.onsetB.data(), n) > 0.5f;

        peaks.lastDelayA = s.delayA[(size_t) n - 1];
        peaks.lastDelayB = s.delayB[(size_t) n - 1];
    }
}

template <bool lockDelay>
void PulsotropeProcessor::runDelayTimes (const float* detectorA, const float* detectorB, int numSamples,
                                         const BlockSettings& settings) noexcept
{
    auto& s = scratch;
    const auto& a = settings.a;
    const auto& b = settings.b;
    DelayTimeChain chainA { glideBeforeA, fractionsA, glideAfterA, a };
    DelayTimeChain chainB { glideBeforeB, fractionsB, glideAfterB, b };

    // Onsets and intervals first (into the trigger and delay arrays), then the glides
    // and fraction stages turn each interval into the final delay.
    DelCalc::processPair (delCalcA, detectorA, a.minSamples, a.threshold,
                          delCalcB, detectorB, b.minSamples, b.threshold,
                          settings.maxSamples, s.triggers.data(),
                          s.onsetA.data(), s.onsetB.data(), s.delayA.data(), s.delayB.data(), numSamples);

    chainA.processStretch<lockDelay> (s.delayA.data(), numSamples);
    chainB.processStretch<lockDelay> (s.delayB.data(), numSamples);

    chainA.store (glideBeforeA, fractionsA, glideAfterA);
    chainB.store (glideBeforeB, fractionsB, glideAfterB);
}
