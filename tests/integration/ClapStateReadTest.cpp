// How the built Pulsotrope.clap reads a state from the host's stream, 4 KiB at a time as
// many hosts hand it over: a state near the largest size taken, or a stream that never
// ends, asks the heap for a small multiple of its size. Grown by each chunk, the buffer
// would be asked for again at every chunk (some 30 GB for a 16 MB state): glibc's realloc
// mostly grows in place, but under an allocator whose realloc moves the block, as many
// hosts bring, every one of those requests is a copy of the whole state.

#include "processor/state/ExternalFiles.h"
#include "tests/helpers/AudioThreadMonitor.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/HostStateBlocks.h"
#include "tools/hosting/ClapInstance.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;

constexpr size_t hostChunk = 4096;

class ClapStateReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = ClapModule::open (builtClapModule().getFullPathName().toStdString(), error);
        ASSERT_NE (module, nullptr) << error;
        instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);
        ASSERT_NE (instance, nullptr) << error;
        state = instance->getExtension<clap_plugin_state> (CLAP_EXT_STATE);
        ASSERT_NE (state, nullptr);
    }

    void setFeedbackA (double value)
    {
        ClapInputEvents in;
        ClapOutputEvents out;
        in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId ("feedbackA"), value).header);
        instance->flushParams (in, out);
    }

    /** Loads from `stream`, and tells what the module asked the heap for meanwhile. */
    std::pair<bool, uint64_t> loadWatched (const clap_istream& stream)
    {
        AudioThreadMonitor::reset();
        bool loaded = false;

        {
            const AudioThreadMonitor::Scope watched;
            loaded = state->load (&instance->getPlugin(), &stream);
        }

        return { loaded, AudioThreadMonitor::heapBytesRequested() };
    }

    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    const clap_plugin_state* state = nullptr;
};

struct ChunkedReader
{
    const std::vector<uint8_t>& bytes;
    size_t position = 0;

    static int64_t read (const clap_istream* stream, void* buffer, uint64_t size)
    {
        auto& reader = *static_cast<ChunkedReader*> (stream->ctx);
        const auto n = (size_t) std::min<uint64_t> ({ size, hostChunk, reader.bytes.size() - reader.position });
        std::memcpy (buffer, reader.bytes.data() + reader.position, n);
        reader.position += n;
        return (int64_t) n;
    }
};
} // namespace

TEST_F (ClapStateReadTest, AStateNearTheLimitIsReadWithASmallMultipleOfItsSize)
{
    setFeedbackA (0.6);
    const auto saved = instance->saveState();
    ASSERT_TRUE (saved.has_value());

    // The saved state, filled up to just below the limit with elements it does not know.
    const auto savedText = juce::String::fromUTF8 (reinterpret_cast<const char*> (saved->data()) + 8, (int) saved->size() - 9);
    const auto head = savedText.upToLastOccurrenceOf ("</PulsotropeParams>", false, false);
    const juce::String junk ("<u id=\"1\"/>");
    const auto junkCount = (int) (maxExternalXmlBytes - 1024 - (size_t) savedText.getNumBytesAsUTF8()) / junk.length();
    const auto block = pluginBlockWithText (head + juce::String::repeatedString (junk, junkCount) + "</PulsotropeParams>");
    const std::vector<uint8_t> bytes (static_cast<const uint8_t*> (block.getData()),
                                      static_cast<const uint8_t*> (block.getData()) + block.getSize());
    ASSERT_GT (bytes.size(), maxExternalXmlBytes - 2048);

    setFeedbackA (0.1);
    ChunkedReader reader { bytes };
    const clap_istream stream { &reader, ChunkedReader::read };
    const auto [loaded, requested] = loadWatched (stream);

    ASSERT_TRUE (loaded);
    EXPECT_NEAR (*instance->getParameterValue (expectedHostId ("feedbackA")), 0.6, 1.0e-6);
    EXPECT_LT (requested, 8 * bytes.size()) << requested << " bytes asked for, reading " << bytes.size();

    if (! AudioThreadMonitor::isCounting)
        GTEST_SKIP() << AudioThreadMonitor::notCounting << "; the rest was checked";
}

TEST_F (ClapStateReadTest, AnEndlessStreamIsRefusedWithASmallMultipleOfTheLimit)
{
    setFeedbackA (0.3);
    size_t handedOut = 0;
    const clap_istream endless { &handedOut, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        const auto n = (size_t) std::min<uint64_t> (size, hostChunk);
        std::memset (buffer, 'x', n);
        *static_cast<size_t*> (s->ctx) += n;
        return (int64_t) n;
    } };

    const auto [loaded, requested] = loadWatched (endless);

    EXPECT_FALSE (loaded);
    EXPECT_LT (handedOut, maxExternalXmlBytes + 2 * hostChunk);
    EXPECT_LT (requested, 4 * maxExternalXmlBytes) << requested << " bytes asked for";
    EXPECT_NEAR (*instance->getParameterValue (expectedHostId ("feedbackA")), 0.3, 1.0e-6);

    if (! AudioThreadMonitor::isCounting)
        GTEST_SKIP() << AudioThreadMonitor::notCounting << "; the rest was checked";
}
