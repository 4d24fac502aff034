#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** The parameters one echo channel's engine reads, as the tree's atomic raw values
    looked up once at construction, so that a block reads them without any map look-up.
    Channel A and channel B differ only in the identifiers they were built from. */
struct ChannelParameters
{
    ChannelParameters (juce::AudioProcessorValueTreeState& apvts, bool channelB);

    std::atomic<float>* inGain;
    std::atomic<float>* scGain;
    std::atomic<float>* dryGain;
    std::atomic<float>* wetGain;
    std::atomic<float>* feedback;
    std::atomic<float>* xFeedback;
    std::atomic<float>* minDel;
    std::atomic<float>* numeratorIndex;
    std::atomic<float>* denominatorIndex;
    std::atomic<float>* fadeMs;
    std::atomic<float>* swellMs;
    std::atomic<float>* fadeCurve;
    std::atomic<float>* swellCurve;
    std::atomic<float>* scHp;
    std::atomic<float>* scLp;
    std::atomic<float>* outFiltHp;
    std::atomic<float>* outFiltHpQ;
    std::atomic<float>* outFiltMidFreq;
    std::atomic<float>* outFiltMidGain;
    std::atomic<float>* outFiltMidQ;
    std::atomic<float>* outFiltLp;
    std::atomic<float>* outFiltLpQ;
    std::atomic<float>* outFiltRoute;
    std::atomic<float>* outFiltDelta;
    std::atomic<float>* outFiltEqModeX;
    std::atomic<float>* outFiltBassTiltFreq;
    std::atomic<float>* outFiltBassTiltGain;
    std::atomic<float>* outFiltTrebTiltFreq;
    std::atomic<float>* outFiltTrebTiltGain;
    std::atomic<float>* pan;
    std::atomic<float>* slewMs;
    std::atomic<float>* throwMs;
    std::atomic<float>* slewOn;
    std::atomic<float>* throwOn;
    std::atomic<float>* slewBefore;
    std::atomic<float>* slewAfter;
    std::atomic<float>* slewRelative;
    std::atomic<float>* slewFraction;
    std::atomic<float>* throwFraction;
    std::atomic<float>* fadeRelative;
    std::atomic<float>* fadeFraction;
    std::atomic<float>* swellFraction;

    /** Read as its normalised value: the detector threshold is linear in it. */
    juce::RangedAudioParameter* sensitivity;
};

/** Every parameter the echo engine reads, for both channels. */
struct EngineParameters
{
    explicit EngineParameters (juce::AudioProcessorValueTreeState& apvts);

    ChannelParameters a, b;

    std::atomic<float>* maxDelayMs;
    std::atomic<float>* onsetSource;
    std::atomic<float>* sendMode;
    std::atomic<float>* msMode;
    std::atomic<float>* scMon;
    std::atomic<float>* lockDelay;
    std::atomic<float>* lockAudio;
    std::atomic<float>* fafoMode;
    std::atomic<float>* holdMode;
};

/** The values of one channel that stay fixed for a whole block. */
struct ChannelBlockSettings
{
    float threshold;
    float minSamples;      // handed to DelCalc: never below 256 samples
    float fracMinSamples;  // handed to Fractions: "minDel" as it is
    float fadeSamples, swellSamples;
    float glideSamples, throwSamples;
    float panLeft, panRight;
    bool beforeOn, afterOn, throwOn;
    int delta;
    float inGain, scGain, dryGain, wetGain;
    float feedback, xFeedback;
    float fadeCurve, swellCurve;
};

/** Everything the per-sample loop needs that stays fixed for a whole block. */
struct BlockSettings
{
    /** Reads the parameters once; `delayMsA`/`delayMsB` are the published delays, the base
        of the relative fade, swell, glide and throw lengths. */
    static BlockSettings read (const EngineParameters& parameters, double sampleRate,
                               float delayMsA, float delayMsB) noexcept;

    ChannelBlockSettings a, b;
    float maxSamples;
    int detectorSource;
    bool sendMode, msMode, scMon, lockDelay, fafoMode, holdMode;
};

/** Working space of one pass of the per-sample chain: the engine runs each block in
    stretches of at most `length` samples, one unit after the other over the stretch, so
    each loop stays short and the two channels' work interleaves. Fixed size: nothing is
    ever allocated, whatever the block size. */
struct EngineScratch
{
    static constexpr int length = 128;
    using Signal = std::array<float, (std::size_t) length>;

    Signal inA, inB;          // gained inputs
    Signal scA, scB;          // filtered sidechain
    Signal midA, sideB;       // delay-line inputs in mid/side mode
    Signal triggers;          // note-on triggers
    Signal onsetA, onsetB;    // each channel's trigger value
    Signal delayA, delayB;    // each channel's interval, then its final delay in samples
    Signal wetA, wetB;        // the delay lines' outputs
    Signal zeros {};          // the detector input while MIDI is the source
};
