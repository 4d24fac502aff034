/*
 * Checks the answers PulsotropeProcessor gives a host before any audio runs: its name, an infinite
 * tail, its MIDI flags, a single fixed program, the bypass parameter, two input buses and one
 * output bus, and the bus layouts it accepts. The later tests pass processBlock blocks it must
 * leave exactly as they were (mono, empty or bypassed). They also pass blocks that come before
 * prepareToPlay or are larger than prepared, and they read the published meters and counters of a
 * fresh processor. The helpers in the anonymous namespace build the layouts, make repeatable noise
 * and compare buffers sample by sample.
 */
#include "processor/PulsotropeProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Set = juce::AudioChannelSet;

// An empty list gives no bus at all on that side, which the "no input bus" and "no output bus"
// cases below rely on.
juce::AudioProcessor::BusesLayout layout (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.addArray (inputs);
    result.outputBuses.addArray (outputs);
    return result;
}

// The generator is seeded with 42, so two calls with the same sizes return the same samples.
// nextFloat lies in [0, 1), so each sample lies in [-1, 1); for example, 0.25 becomes 0.25 * 2 - 1
// = -0.5.
juce::AudioBuffer<float> noise (int channels, int samples)
{
    juce::Random random (42);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

// Floats are compared exactly, with no tolerance, so any write by processBlock fails the check,
// even one that leaves a value nearly the same. Buffers of different shape never count as
// identical.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;

    return true;
}
} // namespace

TEST (ProcessorShell, FixedHostAnswers)
{
    PulsotropeProcessor processor;

    EXPECT_EQ (processor.getName(), "Pulsotrope");
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
    // isinf is true for either sign, so this check is what rules out a tail of negative infinity.
    EXPECT_GT (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The processor has one program, so the request for program 3 is ignored and program 0 stays
    // current.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Renaming has no effect: every index asked for below reads back as an empty name, including
    // the out-of-range indexes 1 and -1.
    processor.changeProgramName (0, "renamed");
    for (int index : { 0, 1, -1 })
        EXPECT_EQ (processor.getProgramName (index), "");
}

TEST (ProcessorShell, BypassParameterIsTheTreesBypass)
{
    PulsotropeProcessor processor;
    auto* bypass = processor.getBypassParameter();

    ASSERT_NE (bypass, nullptr);
    // Both names must give the same pointer, so a host's bypass and the plug-in's own "bypass" are
    // one parameter with one value.
    EXPECT_EQ (bypass, processor.apvts.getParameter ("bypass"));
}

TEST (ProcessorShell, DeclaresItsBuses)
{
    PulsotropeProcessor processor;

    // ASSERT rather than EXPECT, so that the getBus calls below never index a bus that does not
    // exist.
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);

    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Main");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());

    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), Set::stereo());
    // The sidechain's default layout is stereo, but the bus starts disabled.
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());

    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (ProcessorShell, AcceptsOnlyStereoMainWithDisabledOrStereoSidechain)
{
    // The what field is streamed into the failure message, so a failing line names its case.
    struct Case { juce::AudioProcessor::BusesLayout layout; bool supported; const char* what; };
    const Case cases[] = {
        { layout ({ Set::stereo() }, { Set::stereo() }),                       true,  "no sidechain bus" },
        { layout ({ Set::stereo(), Set::disabled() }, { Set::stereo() }),      true,  "sidechain disabled" },
        { layout ({ Set::stereo(), Set::stereo() }, { Set::stereo() }),        true,  "stereo sidechain" },
        { layout ({ Set::stereo(), Set::mono() }, { Set::stereo() }),          false, "mono sidechain" },
        { layout ({ Set::mono() }, { Set::stereo() }),                         false, "mono main input" },
        { layout ({ Set::stereo() }, { Set::mono() }),                         false, "mono output" },
        { layout ({ Set::create5point1() }, { Set::stereo() }),                false, "surround input" },
        { layout ({}, { Set::stereo() }),                                      false, "no input bus" },
        { layout ({ Set::stereo() }, {}),                                      false, "no output bus" },
        { layout ({ Set::disabled() }, { Set::stereo() }),                     false, "main input disabled" },
    };

    PulsotropeProcessor processor;

    // isBusesLayoutSupported judges the layout exactly as given, so a layout that lists only the
    // main input counts as supported.
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.supported) << c.what;

    // What a host actually negotiates: both inputs present.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout ({ Set::stereo(), Set::stereo() }, { Set::stereo() })));
    // The same verdicts hold through checkBusesLayoutSupported when both input buses are listed: a
    // disabled sidechain passes and a mono sidechain fails.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout ({ Set::stereo(), Set::disabled() }, { Set::stereo() })));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout ({ Set::stereo(), Set::mono() }, { Set::stereo() })));
}

TEST (ProcessorShell, EarlyReturnsLeaveTheBufferUntouched)
{
    PulsotropeProcessor processor;
    // The processor is prepared before the early-return checks, so the blocks below reach the
    // audio path instead of stopping for lack of preparation.
    processor.prepareToPlay (48000.0, 64);
    juce::MidiBuffer midi;

    auto mono = noise (1, 64);
    const auto monoBefore = mono;
    // A one-channel buffer does not fit the stereo layout; processBlock must return without
    // writing a sample.
    processor.processBlock (mono, midi);
    EXPECT_TRUE (identical (mono, monoBefore));

    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block must pass through without failing and without being resized.
    processor.processBlock (empty, midi);
    EXPECT_EQ (empty.getNumSamples(), 0);

    // A normalised value of 1 turns bypass on. The block must then come back unchanged, and the
    // published meter, delay reading and onset count must stay at their initial zero.
    processor.apvts.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    auto stereo = noise (2, 64);
    const auto stereoBefore = stereo;
    processor.processBlock (stereo, midi);
    EXPECT_TRUE (identical (stereo, stereoBefore));
    EXPECT_EQ (processor.meterInA.load(), 0.0f);
    EXPECT_EQ (processor.delayMsA.load(), 0.0f);
    EXPECT_EQ (processor.onsetCountA.load(), 0);
}

TEST (ProcessorShell, SurvivesBlocksBeforePrepareAndLargerThanPrepared)
{
    PulsotropeProcessor processor;
    juce::MidiBuffer midi;

    auto beforePrepare = noise (2, 128);
    // No prepareToPlay has run yet; the only requirement here is that this call survives.
    processor.processBlock (beforePrepare, midi);

    processor.prepareToPlay (44100.0, 32);
    // The block has four channels and 4096 samples, while prepareToPlay was given only 32. Only
    // the two output channels are checked below, and each of their samples must be finite.
    auto larger = noise (4, 4096);
    processor.processBlock (larger, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < larger.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (larger.getSample (ch, i)));
}

TEST (ProcessorShell, PublishedValuesStartAtZero)
{
    PulsotropeProcessor processor;

    // On a fresh processor every input, sidechain, dry and wet meter reads zero, and so do both
    // delay readings.
    for (auto* meter : { &processor.meterInA, &processor.meterInB, &processor.meterScA, &processor.meterScB,
                         &processor.meterDryA, &processor.meterDryB, &processor.meterWetA, &processor.meterWetB,
                         &processor.delayMsA, &processor.delayMsB })
        EXPECT_EQ (meter->load(), 0.0f);

    EXPECT_EQ (processor.onsetCountA.load(), 0);
    EXPECT_EQ (processor.onsetCountB.load(), 0);
}
