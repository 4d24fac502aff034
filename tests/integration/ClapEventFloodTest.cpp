// A host that floods one block with events (a fuzzer, a runaway sequencer, a controller
// stream) through the built Pulsotrope.clap: the audio thread makes no heap operation and
// takes no lock, every onset still sounds where a plain note-on would have put it, and
// every parameter ends at its last value. The time such a block takes is measured by
// ClapEventBenchmark.

#include "tests/helpers/AudioThread.h"
#include "tests/helpers/AudioThreadMonitor.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tools/hosting/ClapInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

constexpr double sampleRate = 48000.0;
constexpr uint32_t blockSize = 256;
constexpr int numBlocks = 160;
constexpr int floodEvents = 100000;
const int floodedBlocks[] = { 0, 40, 100 };              // onsets 213 ms, then 320 ms apart
const uint32_t onsetPositions[] = { 200, 201, 255 };     // late in the block, long after its room is full

/** A note event as the host sends it: CLAP notes or raw MIDI. */
using NoteMaker = std::function<void (ClapInputEvents&, uint32_t time, bool on, int key)>;

struct Dialect
{
    const char* name;
    NoteMaker add;
};

const Dialect dialects[] = {
    { "ClapNotes", [] (ClapInputEvents& events, uint32_t time, bool on, int key)
        {
            events.add (pulsotrope::hosting::makeNoteEvent (on ? CLAP_EVENT_NOTE_ON : CLAP_EVENT_NOTE_OFF, time, 0, (int16_t) key, 0.8).header);
        } },
    { "Midi", [] (ClapInputEvents& events, uint32_t time, bool on, int key)
        {
            events.add (pulsotrope::hosting::makeMidiEvent (time, on ? 0x90 : 0x80, (uint8_t) key, 100).header);
        } },
};

std::unique_ptr<ClapInstance> createInstance (std::shared_ptr<ClapModule>& module)
{
    std::string error;

    if (module == nullptr)
        module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);

    EXPECT_NE (module, nullptr) << error;
    auto instance = module != nullptr ? ClapInstance::create (module, ClapHost::Extensions::usual, error) : nullptr;
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** Onsets from MIDI notes, set before activation. */
void listenToMidi (ClapInstance& instance)
{
    ClapInputEvents in;
    ClapOutputEvents out;
    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("onsetSource"), 2.0).header);
    instance.flushParams (in, out);
}

bool isFlooded (int block)
{
    return std::find (std::begin (floodedBlocks), std::end (floodedBlocks), block) != std::end (floodedBlocks);
}

/** Plays numBlocks blocks of a tone, louder in each flooded block, with `events` in the
    flooded blocks and none in the others, and returns the left output. With `watched`,
    the audio thread's heap operations and locks are counted. */
std::vector<float> play (ClapInstance& instance, const ClapInputEvents& events, bool watched)
{
    const ClapInputEvents none;
    std::vector<float> input[2], output[2], played;

    for (int ch = 0; ch < 2; ++ch)
    {
        input[ch].resize (blockSize);
        output[ch].resize (blockSize);
    }

    ClapOutputEvents out;
    out.reserve (expectedParameterCount * 3);

    runOnAudioThread ([&]
    {
        std::optional<AudioThreadMonitor::Scope> watching;

        if (watched)
            watching.emplace();

        for (int block = 0; block < numBlocks; ++block)
        {
            const bool burst = isFlooded (block);

            for (int ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < blockSize; ++i)
                    input[ch][i] = (burst ? 0.8f : 0.1f) * std::sin (0.03f * (float) (block * (int) blockSize + (int) i) + (float) ch);

            ClapPortBuffers inputs, outputs;
            inputs.numChannels = outputs.numChannels = 2;

            for (int ch = 0; ch < 2; ++ch)
            {
                inputs.channels[ch] = input[ch].data();
                outputs.channels[ch] = output[ch].data();
            }

            out.clear();
            EXPECT_EQ (instance.process (blockSize, &inputs, 1, &outputs, 1, burst ? events : none, out), CLAP_PROCESS_CONTINUE);
            played.insert (played.end(), output[0].begin(), output[0].end());
        }
    });

    return played;
}

class ClapEventFloodTest : public ::testing::TestWithParam<Dialect>
{
protected:
    std::shared_ptr<ClapModule> module;
};

std::string dialectName (const ::testing::TestParamInfo<Dialect>& info) { return info.param.name; }
} // namespace

TEST_P (ClapEventFloodTest, LosesNoOnsetAndMakesNoHeapOperationOrLock)
{
    // The flood: note-offs over the whole block, in time order, and where an onset falls
    // note-ons only, some 390 at each of its positions.
    ClapInputEvents flood, plain;
    flood.reserve (floodEvents);

    for (int i = 0; i < floodEvents; ++i)
    {
        const auto time = (uint32_t) ((uint64_t) i * blockSize / floodEvents);
        const bool onset = std::find (std::begin (onsetPositions), std::end (onsetPositions), time) != std::end (onsetPositions);
        GetParam().add (flood, time, onset, onset ? 100 : 36 + i % 60);
    }

    // Without the flood: just the onsets.
    for (const auto position : onsetPositions)
        GetParam().add (plain, position, true, 100);

    auto flooded = createInstance (module);
    auto reference = createInstance (module);
    ASSERT_TRUE (flooded != nullptr && reference != nullptr);

    for (auto* instance : { flooded.get(), reference.get() })
    {
        listenToMidi (*instance);
        ASSERT_TRUE (instance->activate (sampleRate, 1, blockSize));
    }

    const auto expected = play (*reference, plain, false);

    AudioThreadMonitor::reset();
    const auto actual = play (*flooded, flood, true);
    const auto counted = AudioThreadMonitor::attribute (PULSOTROPE_CLAP_BINARY);
    EXPECT_EQ (counted.inModule.total(), 0u) << counted.describe (std::size (floodedBlocks), "flooded block");

    // The echoes of the onsets, three times, and exactly those.
    ASSERT_EQ (actual.size(), expected.size());
    float peakAfterSecondOnset = 0.0f;

    for (size_t i = (size_t) floodedBlocks[1] * blockSize + blockSize; i < expected.size(); ++i)
        peakAfterSecondOnset = std::max (peakAfterSecondOnset, std::abs (expected[i]));

    EXPECT_GT (peakAfterSecondOnset, 0.1f);

    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << "sample " << i << " of block " << i / blockSize;

    flooded->deactivate();
    reference->deactivate();

    if (! AudioThreadMonitor::isCounting)
        GTEST_SKIP() << AudioThreadMonitor::notCounting << "; the rest was checked";
}

INSTANTIATE_TEST_SUITE_P (BothDialects, ClapEventFloodTest, ::testing::ValuesIn (dialects), dialectName);

TEST (ClapParameterFloodTest, EveryParameterEndsAtItsLastValueWithoutHeapOperationOrLock)
{
    std::shared_ptr<ClapModule> module;
    auto flooded = createInstance (module);
    auto reference = createInstance (module);
    ASSERT_TRUE (flooded != nullptr && reference != nullptr);

    const auto infos = flooded->getParameterInfos();
    ASSERT_EQ ((int) infos.size(), expectedParameterCount);

    // Every parameter but bypass in turn, between a quarter and three quarters of its
    // range; the reference gets only the last value of each.
    std::vector<const clap_param_info*> automated;

    for (const auto& info : infos)
        if ((info.flags & CLAP_PARAM_IS_BYPASS) == 0)
            automated.push_back (&info);

    ClapInputEvents flood, lastValues;
    flood.reserve (floodEvents);
    std::vector<double> last (automated.size());

    for (int i = 0; i < floodEvents; ++i)
    {
        const auto index = (size_t) i % automated.size();
        const auto& info = *automated[index];
        const auto round = (size_t) i / automated.size();
        auto value = info.min_value + (info.max_value - info.min_value) * (round % 2 == 0 ? 0.25 : 0.75);

        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            value = std::round (value);

        // Hosts that echo the cookie and hosts that do not.
        flood.add (pulsotrope::hosting::makeParamValueEvent ((uint32_t) ((uint64_t) i * blockSize / floodEvents), info.id, value,
                                                             i % 2 == 0 ? info.cookie : nullptr).header);
        last[index] = value;
    }

    for (size_t i = 0; i < automated.size(); ++i)
        lastValues.add (pulsotrope::hosting::makeParamValueEvent (0, automated[i]->id, last[i]).header);

    std::vector<float> samples[2] = { std::vector<float> (blockSize, 0.1f), std::vector<float> (blockSize, 0.1f) };
    ClapPortBuffers buffers;
    buffers.numChannels = 2;
    buffers.channels[0] = samples[0].data();
    buffers.channels[1] = samples[1].data();
    ClapOutputEvents out;
    out.reserve (expectedParameterCount * 3);

    for (auto* instance : { flooded.get(), reference.get() })
        ASSERT_TRUE (instance->activate (sampleRate, 1, blockSize));

    AudioThreadMonitor::reset();

    runOnAudioThread ([&]
    {
        {
            const AudioThreadMonitor::Scope watched;
            EXPECT_EQ (flooded->process (blockSize, &buffers, 1, &buffers, 1, flood, out), CLAP_PROCESS_CONTINUE);
        }

        EXPECT_EQ (out.size(), 0u) << "the host's own values came back";
        EXPECT_EQ (reference->process (blockSize, &buffers, 1, &buffers, 1, lastValues, out), CLAP_PROCESS_CONTINUE);
    });

    const auto counted = AudioThreadMonitor::attribute (PULSOTROPE_CLAP_BINARY);
    EXPECT_EQ (counted.inModule.total(), 0u) << counted.describe (1);

    for (const auto* info : automated)
    {
        const auto value = flooded->getParameterValue (info->id);
        ASSERT_TRUE (value.has_value());
        EXPECT_EQ (*value, reference->getParameterValue (info->id)) << info->name;
    }

    flooded->deactivate();
    reference->deactivate();

    if (! AudioThreadMonitor::isCounting)
        GTEST_SKIP() << AudioThreadMonitor::notCounting << "; the rest was checked";
}
