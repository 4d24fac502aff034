// Our own CLAP host loads the built Pulsotrope.clap and checks what a CLAP host sees:
// the entry and factory, ports, all parameters, processing with parameter and note
// events, state and unloading, with a host that offers no extensions and with one that
// offers the usual ones.

#include "processor/state/ExternalXml.h"
#include "tests/helpers/AudioThread.h"
#include "tests/helpers/BuiltModules.h"
#include "tests/helpers/ExpectedParameters.h"
#include "tests/helpers/JoinedLines.h"
#include "tools/hosting/ClapInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <optional>
#include <set>

namespace
{
using namespace pulsotrope::testing;
using pulsotrope::hosting::ClapHost;
using pulsotrope::hosting::ClapInputEvents;
using pulsotrope::hosting::ClapInstance;
using pulsotrope::hosting::ClapModule;
using pulsotrope::hosting::ClapOutputEvents;
using pulsotrope::hosting::ClapPortBuffers;

// Largest block the tests announce to activate and the length of every test buffer.
// RefusesBlocksItCannotProcessSafely sends blockSize + 1 frames to go past it.
constexpr uint32_t blockSize = 256;

// Full path of the built CLAP binary. Both ClapModule::open and the raw dlopen and init calls in
// ClapEntryTest take it.
std::string modulePath() { return builtClapModule().getFullPathName().toStdString(); }

// Every kind but Float counts as stepped. For those, the tests expect CLAP_PARAM_IS_STEPPED and
// the parameter's own range, not a 0..1 scale.
bool isStepped (Kind kind) { return kind != Kind::Float; }

// Counts this process's threads as the entries of /proc/self/task, leaving out "." and "..". If
// the directory cannot be opened it returns 0, so a before-and-after comparison then passes
// without measuring anything.
size_t countThreads()
{
    size_t count = 0;

    if (auto* tasks = ::opendir ("/proc/self/task"))
    {
        // readdir returns null after the last entry, which ends the loop.
        while (auto* entry = ::readdir (tasks))
            if (entry->d_name[0] != '.')
                ++count;

        ::closedir (tasks);
    }

    return count;
}

/** Stereo buffers for one port, filled with a test signal. */
struct StereoSignal
{
    // Each channel gets blockSize samples of a sine at half amplitude, with `frequency` in radians
    // per sample. Channel 1 is shifted by one radian so the two channels differ. With frequency
    // 0.01, sample 100 of channel 0 is 0.5 * sin(1.0), about 0.42.
    explicit StereoSignal (float frequency)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            samples[ch].resize (blockSize);

            for (uint32_t i = 0; i < blockSize; ++i)
                samples[ch][i] = 0.5f * std::sin (frequency * (float) i + (float) ch);
        }
    }

    // The returned buffers point into `samples`, so this StereoSignal must outlive the process
    // call that uses them. Passing port() as both input and output makes a call process in place
    // over the same vectors.
    ClapPortBuffers port()
    {
        ClapPortBuffers buffers;
        buffers.numChannels = 2;
        buffers.channels[0] = samples[0].data();
        buffers.channels[1] = samples[1].data();
        return buffers;
    }

    // One vector per channel, each resized to blockSize by the constructor.
    std::vector<float> samples[2];
};

// Parameterised by the extensions the test host offers, so every TEST_P below runs once with no
// extensions and once with the usual ones.
class ClapModuleTest : public ::testing::TestWithParam<ClapHost::Extensions>
{
protected:
    // Opens the module and then creates one instance on the host the parameter picks. A failing
    // ASSERT here ends the test before its body runs and prints the loader's error text.
    void SetUp() override
    {
        std::string error;
        module = ClapModule::open (modulePath(), error);
        ASSERT_NE (module, nullptr) << error;

        instance = ClapInstance::create (module, GetParam(), error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Reads the host's thread violations while the instance still exists. The instance is then
    // released before the fixture lets go of the module.
    void TearDown() override
    {
        if (instance != nullptr)
        {
            // Any call the host saw on a thread it does not allow for that call fails the test
            // here, printed one per line.
            EXPECT_TRUE (instance->getHost().getThreadViolations().empty()) << joined (instance->getHost().getThreadViolations());
        }

        instance.reset();
        module.reset();
    }

    // True only for the instantiation whose host offers the usual extensions.
    bool offersExtensions() const { return GetParam() == ClapHost::Extensions::usual; }

    // Fills the parameter cache on first use and then searches it linearly by the host id derived
    // from `id`. The returned reference points into `infos`, which is never refreshed. An unknown
    // id throws rather than returning a dummy entry.
    const clap_param_info& infoFor (const char* id)
    {
        if (infos.empty())
            infos = instance->getParameterInfos();

        for (const auto& info : infos)
            if (info.id == expectedHostId (id))
                return info;

        throw std::runtime_error (std::string ("no parameter ") + id);
    }

    /** Sets parameters through params.flush while the plug-in is inactive. */
    void setThroughFlush (std::initializer_list<std::pair<const char*, double>> values)
    {
        // All events are stamped at time 0 and handed to params.flush in one call. The plug-in is
        // not active at that point.
        ClapInputEvents in;
        ClapOutputEvents out;

        for (const auto& [id, value] : values)
            in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);

        instance->flushParams (in, out);
        // The plug-in must not send back parameter events for values the host itself just set.
        EXPECT_EQ (out.size(), 0u) << "the host's own values came back";
    }

    // Shared, so further instances in a test can be created from the same loaded module.
    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapInstance> instance;
    // Cache for infoFor; empty until its first call.
    std::vector<clap_param_info> infos;
};

// Gives the two instantiations readable names in gtest's output instead of index numbers.
std::string hostName (const ::testing::TestParamInfo<ClapHost::Extensions>& info)
{
    return info.param == ClapHost::Extensions::none ? "HostWithoutExtensions" : "HostWithUsualExtensions";
}
} // namespace

//==============================================================================
TEST (ClapEntryTest, EntryFactoryAndDescriptor)
{
    // RTLD_NOW resolves every symbol at load, so a missing symbol fails here and not at a later
    // call. RTLD_LOCAL keeps the library's symbols out of the global namespace.
    auto* handle = ::dlopen (modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << ::dlerror();

    // clap_entry is the single symbol a CLAP host looks up. Everything else is reached through it.
    const auto* entry = static_cast<const clap_plugin_entry*> (::dlsym (handle, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->clap_version.major, 1u);
    EXPECT_EQ (entry->clap_version.minor, 2u);
    EXPECT_EQ (entry->clap_version.revision, 7u);

    // Before init, the factory lookup has to answer null.
    EXPECT_EQ (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr) << "a factory before init";

    // Hosts may init more than once; every init is matched by a deinit.
    ASSERT_TRUE (entry->init (modulePath().c_str()));
    // The second init has to succeed too. The two deinit calls at the end balance the two inits.
    ASSERT_TRUE (entry->init (modulePath().c_str()));

    // An unknown factory id is refused even after init.
    EXPECT_EQ (entry->get_factory ("clap.no-such-factory"), nullptr);
    const auto* factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);

    // The module offers exactly one plug-in, so index 1 is already out of range.
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 2u);
    EXPECT_EQ (descriptor->clap_version.revision, 7u);
    EXPECT_STREQ (descriptor->id, "com.velmoran.pulsotrope");
    EXPECT_STREQ (descriptor->name, "Pulsotrope");
    EXPECT_STREQ (descriptor->vendor, "Velmoran");
    EXPECT_STREQ (descriptor->version, "0.9.8");

    // These strings must be non-null pointers. Their content is not checked.
    for (const auto* text : { descriptor->url, descriptor->manual_url, descriptor->support_url, descriptor->description })
        EXPECT_NE (text, nullptr);

    std::vector<std::string> features;

    // The feature list is a null-terminated array of C strings.
    for (auto* const* feature = descriptor->features; *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "delay", "stereo" }));

    ClapHost host (ClapHost::Extensions::none);
    // Both a wrong plug-in id and a null host pointer must be refused with null instead of
    // producing a plug-in.
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.velmoran.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, descriptor->id), nullptr);

    // Both deinits come before dlclose, which returns 0 on success.
    entry->deinit();
    entry->deinit();
    EXPECT_EQ (::dlclose (handle), 0);
}

TEST (ClapEntryTest, UnloadsCleanlyAfterAFullLifecycle)
{
    // Counted before anything of the module is loaded, so the comparison at the end covers every
    // thread it starts.
    const auto threadsBefore = countThreads();

    {
        std::string error;
        auto module = ClapModule::open (modulePath(), error);
        ASSERT_NE (module, nullptr) << error;

        auto instance = ClapInstance::create (module, ClapHost::Extensions::usual, error);
        ASSERT_NE (instance, nullptr) << error;
        // Arguments are the sample rate, the minimum frames and the maximum frames per block.
        ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

        StereoSignal main (0.01f);
        // Processing runs on a thread the test host treats as the audio thread, so its thread
        // checks accept the calls below.
        runOnAudioThread ([&]
        {
            ClapInputEvents in;
            ClapOutputEvents out;
            auto input = main.port();
            // Output uses the same buffers as input, so this block is processed in place.
            auto output = main.port();
            EXPECT_EQ (instance->process (blockSize, &input, 1, &output, 1, in, out), CLAP_PROCESS_CONTINUE);
            // Processing is stopped on the audio thread before deactivate is called on the main
            // thread.
            instance->stopProcessing();
        });

        // Gives the host's main-thread timers and fd callbacks time to run, so work the module
        // queued completes before teardown.
        instance->getHost().runFor (std::chrono::milliseconds (50));
        instance->deactivate();
    }

    // No thread of the module survives it, and the library is really gone.
    EXPECT_EQ (countThreads(), threadsBefore);
    // With RTLD_NOLOAD, dlopen only returns a handle when the library is still loaded, so null
    // shows it was unloaded.
    EXPECT_EQ (::dlopen (modulePath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST (ClapEntryTest, JuceFileDescriptorsPassToTheNextInstance)
{
    std::string error;
    // One module is shared by both instances below.
    auto module = ClapModule::open (modulePath(), error);
    ASSERT_NE (module, nullptr) << error;

    // JUCE's message loop is one for the whole module: one host at a time watches its fds.
    auto first = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    auto second = ClapInstance::create (module, ClapHost::Extensions::usual, error);
    ASSERT_TRUE (first != nullptr && second != nullptr) << error;

    // The first instance to be created registered the message loop's file descriptors with its
    // host.
    const auto fds = first->getHost().getRegisteredFds();
    EXPECT_FALSE (fds.empty());
    // The second host gets no descriptors but still gets one timer.
    EXPECT_TRUE (second->getHost().getRegisteredFds().empty());
    EXPECT_EQ (second->getHost().getNumTimers(), 1u);

    first.reset();
    // Once the first instance is gone, the very same descriptors are registered with the surviving
    // host.
    EXPECT_EQ (second->getHost().getRegisteredFds(), fds);
}

//==============================================================================
TEST_P (ClapModuleTest, AudioAndNotePorts)
{
    // Audio ports are expected from both hosts, with or without extensions.
    const auto* ports = instance->getExtension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);
    ASSERT_EQ (ports->count (&instance->getPlugin(), true), 2u);
    ASSERT_EQ (ports->count (&instance->getPlugin(), false), 1u);

    // One row per port: its direction, its index within that direction, and the name, flags and
    // in-place partner the plug-in must report.
    struct Expected { bool isInput; uint32_t index; const char* name; uint32_t flags; clap_id inPlacePair; };

    // Main input and output are paired in place through id 0. The sidechain carries
    // CLAP_INVALID_ID because it has no partner.
    for (const auto& expected : { Expected { true, 0, "Main", CLAP_AUDIO_PORT_IS_MAIN, 0 },
                                  Expected { true, 1, "Sidechain", 0, CLAP_INVALID_ID },
                                  Expected { false, 0, "Output", CLAP_AUDIO_PORT_IS_MAIN, 0 } })
    {
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (&instance->getPlugin(), expected.index, expected.isInput, &info)) << expected.name;
        // Each port's id equals its index within its own direction.
        EXPECT_EQ (info.id, expected.index);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_EQ (info.flags, expected.flags) << expected.name;
        EXPECT_EQ (info.channel_count, 2u) << expected.name;
        ASSERT_NE (info.port_type, nullptr);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.in_place_pair, expected.inPlacePair) << expected.name;
    }

    // There are only two input ports, so index 2 must be refused.
    clap_audio_port_info beyond {};
    EXPECT_FALSE (ports->get (&instance->getPlugin(), 2, true, &beyond));

    // One input note port and no output note ports.
    const auto* notes = instance->getExtension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (&instance->getPlugin(), true), 1u);
    EXPECT_EQ (notes->count (&instance->getPlugin(), false), 0u);

    clap_note_port_info noteInfo {};
    ASSERT_TRUE (notes->get (&instance->getPlugin(), 0, true, &noteInfo));
    // Both CLAP and MIDI note dialects are accepted, with CLAP preferred.
    EXPECT_EQ (noteInfo.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ (noteInfo.preferred_dialect, CLAP_NOTE_DIALECT_CLAP);
    EXPECT_GT (std::strlen (noteInfo.name), 0u);
}

TEST_P (ClapModuleTest, EveryParameterWithStableIdRangeDefaultAndFlags)
{
    // Infos come back in the same order as expectedLayout, so row i describes parameter i.
    const auto parameters = instance->getParameterInfos();
    ASSERT_EQ ((int) parameters.size(), expectedParameterCount);

    // Worked out by hand from the hash, and the same numbers the VST3 module uses.
    EXPECT_EQ (expectedHostId ("bypass"), 0x2e186ce8u);
    EXPECT_EQ (expectedHostId ("feedbackA"), 0x1e27855cu);

    // Collects the ids so that duplicates show up as a smaller set.
    std::set<clap_id> ids;

    for (int i = 0; i < expectedParameterCount; ++i)
    {
        const auto& row = expectedLayout[i];
        const auto& info = parameters[(size_t) i];
        // Every failure inside this iteration is labelled with the parameter id.
        SCOPED_TRACE (row.id);

        EXPECT_EQ (info.id, expectedHostId (row.id));
        EXPECT_STREQ (info.name, row.name);
        EXPECT_STREQ (info.module, "");
        // Every parameter carries a non-null cookie.
        EXPECT_NE (info.cookie, nullptr);
        ids.insert (info.id);

        // Whole-number parameters show their own values, the others JUCE's 0..1 scale.
        if (isStepped (row.kind))
        {
            EXPECT_EQ (info.min_value, (double) row.start);
            EXPECT_EQ (info.max_value, (double) row.end);
            EXPECT_EQ (info.default_value, (double) row.defaultValue);
        }
        else
        {
            EXPECT_EQ (info.min_value, 0.0);
            EXPECT_EQ (info.max_value, 1.0);
            EXPECT_NEAR (info.default_value, expectedNormalisedDefault (row), 1.0e-5);
        }

        // Only the parameter at expectedBypassIndex may carry the bypass flag.
        const bool isBypass = i == expectedBypassIndex;
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, isStepped (row.kind));
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_ENUM) != 0, row.kind == Kind::Choice);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, isBypass);
        // All parameters are automatable, and none is read-only, hidden or modulatable.
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN | CLAP_PARAM_IS_MODULATABLE), 0u);

        // A fresh instance must report each parameter's starting value, in the same scale as its
        // info range.
        const auto value = instance->getParameterValue (info.id);
        ASSERT_TRUE (value.has_value());

        if (isStepped (row.kind))
            EXPECT_EQ (*value, (double) expectedStartingValue (row));
        else
            EXPECT_NEAR (*value, expectedNormalised (row, expectedStartingValue (row)), 1.0e-5);
    }

    // Each expected parameter must have its own id.
    EXPECT_EQ ((int) ids.size(), expectedParameterCount) << "two parameters share an id";
    // An invalid id yields no value rather than a default.
    EXPECT_FALSE (instance->getParameterValue (CLAP_INVALID_ID).has_value());
}

TEST_P (ClapModuleTest, ValuesAndTextsConvertBothWays)
{
    for (const auto& info : instance->getParameterInfos())
    {
        SCOPED_TRACE (info.name);
        const bool stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
        // The middle of a stepped range is rounded down. For 0..12 it is 6, and for a three-way
        // choice 0..2 it is 1. Continuous parameters use 0.5 of their 0..1 range.
        const auto middle = stepped ? std::floor ((info.min_value + info.max_value) / 2.0) : 0.5;

        for (const auto value : { info.min_value, info.max_value, info.default_value, middle })
        {
            // Each of the four values must produce non-empty text.
            const auto text = instance->valueToText (info.id, value);
            ASSERT_TRUE (text.has_value());
            EXPECT_FALSE (text->empty()) << value;

            // The produced text must also parse back to a value.
            const auto back = instance->textToValue (info.id, *text);
            ASSERT_TRUE (back.has_value()) << *text;

            // Steps come back exactly; continuous values as far as their text shows them.
            if (stepped)
                EXPECT_EQ (*back, value) << *text;
            else
                EXPECT_EQ (instance->valueToText (info.id, *back), text) << value;
        }
    }

    // Known texts for a choice, a reverse lookup and a switch.
    const auto onsetSource = expectedHostId ("onsetSource");
    EXPECT_EQ (instance->valueToText (onsetSource, 2.0), std::string ("MIDI"));
    EXPECT_EQ (instance->textToValue (onsetSource, "SC"), 1.0);
    EXPECT_EQ (instance->valueToText (expectedHostId ("bypass"), 1.0), std::string ("On"));

    // An empty text, an invalid id and a NaN value are each refused.
    EXPECT_FALSE (instance->textToValue (onsetSource, "").has_value());
    EXPECT_FALSE (instance->valueToText (CLAP_INVALID_ID, 0.0).has_value());
    EXPECT_FALSE (instance->valueToText (onsetSource, std::nan ("")).has_value());

    // A four-byte buffer holds three characters and the terminator.
    char tiny[4] {};
    const auto* params = instance->getParams();
    // A zero-size buffer leaves no room even for the terminator, so the call fails.
    EXPECT_FALSE (params->value_to_text (&instance->getPlugin(), onsetSource, 0.0, tiny, 0));
    EXPECT_TRUE (params->value_to_text (&instance->getPlugin(), onsetSource, 2.0, tiny, sizeof (tiny)));
    EXPECT_STREQ (tiny, "MID") << "a short buffer gets as much as fits, terminated";
}

TEST_P (ClapModuleTest, TextsAreReadAsJuceReadsThemAndNonsenseIsRefused)
{
    // What a user may type into a host's field. JUCE's own parsers read nonsense as the
    // lowest value or the first choice; the host has to hear that it meant nothing.
    struct Case { const char* id; const char* text; std::optional<double> expected; };

    // Each case gives a parameter, the typed text, and the value expected back or nullopt for a
    // refusal.
    const Case cases[] = {
        { "onsetSource", "MIDI", 2.0 },
        { "onsetSource", "midi", std::nullopt },    // choices match exactly
        { "onsetSource", "2", std::nullopt },       // by name, not by number
        { "onsetSource", "Sidechain", std::nullopt },
        { "msMode", "On", 1.0 },
        { "msMode", "yes", 1.0 },
        { "msMode", "FALSE", 0.0 },
        { "msMode", "1", 1.0 },
        { "msMode", "maybe", std::nullopt },
        { "numeratorIndex", "5", 5.0 },
        { "numeratorIndex", "99", 12.0 },           // beyond the range: the nearest end
        { "numeratorIndex", "-3", 0.0 },
        { "numeratorIndex", "five", std::nullopt },
        { "panA", "-0.5", 0.25 },                   // plain -0.5 of -1..1, as JUCE's 0..1
        { "panA", " .5", 0.75 },
        { "panA", "+5", 1.0 },
        { "panA", "left", std::nullopt },
        { "panA", "-", std::nullopt },
        { "panA", " ", std::nullopt },
        { "feedbackA", "", std::nullopt },
        // Not UTF-8: refused before a string steps through it.
        { "panA", "0.5\xC9", std::nullopt },
        { "panA", "\xC0\xB0.5", std::nullopt },          // an overlong '0'
        { "onsetSource", "SC\xED\xA0\x80", std::nullopt },
    };

    // Every case runs through textToValue with the id derived from its parameter name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " \"" + c.text + "\"");
        const auto value = instance->textToValue (expectedHostId (c.id), c.text);
        // Whether a value comes back must match the case. Only after that is the number compared.
        ASSERT_EQ (value.has_value(), c.expected.has_value());

        if (value.has_value())
        {
            EXPECT_NEAR (*value, *c.expected, 1.0e-6);
        }
    }

    // Sentinel that shows text_to_value wrote nothing when given a null text or a null output
    // pointer.
    double untouched = -1.0;
    EXPECT_FALSE (instance->getParams()->text_to_value (&instance->getPlugin(), expectedHostId ("panA"), nullptr, &untouched));
    EXPECT_FALSE (instance->getParams()->text_to_value (&instance->getPlugin(), expectedHostId ("panA"), "0.5", nullptr));
    EXPECT_EQ (untouched, -1.0);
}

TEST_P (ClapModuleTest, ProcessesWithParameterAndNoteEventsWithoutEchoingTheHost)
{
    // Activated with blocks of 1 to blockSize frames at 48 kHz.
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    // Values are given in the scale each parameter's info reports. Stepped parameters use their
    // own numbers and continuous ones use 0..1.
    const std::pair<const char*, double> changes[] = {
        { "feedbackA", 0.8 },       // continuous: JUCE's normalised value
        { "onsetSource", 2.0 },     // choice index: MIDI
        { "numeratorIndex", 5.0 },  // integer
        { "msMode", 1.0 },          // switch
        { "panA", 0.25 }
    };

    // Separate signals for the main input and the sidechain input.
    StereoSignal main (0.01f), sidechain (0.003f);
    // Output goes to its own vectors here, so processing is not in place.
    std::vector<std::vector<float>> output (2, std::vector<float> (blockSize));
    // Counts every parameter value event the plug-in sends back, over all blocks.
    size_t echoedValues = 0;

    runOnAudioThread ([&]
    {
        for (int block = 0; block < 4; ++block)
        {
            ClapInputEvents in;
            ClapOutputEvents out;

            // All events go into the first block, in ascending time order. Parameter changes come
            // at 0, then two note-ons, a raw MIDI event at 150, and a note-off at 200 that ends
            // the note started at 10.
            if (block == 0)
            {
                for (const auto& [id, value] : changes)
                    in.add (pulsotrope::hosting::makeParamValueEvent (0, expectedHostId (id), value).header);

                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_ON, 10, 0, 60, 0.8).header);
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_ON, 100, 3, 64, 0.001).header);
                in.add (pulsotrope::hosting::makeMidiEvent (150, 0x91, 67, 100).header);
                in.add (pulsotrope::hosting::makeNoteEvent (CLAP_EVENT_NOTE_OFF, 200, 0, 60, 0.0).header);
            }

            // Main port first, sidechain second, matching the input port indices.
            ClapPortBuffers inputs[2] = { main.port(), sidechain.port() };
            ClapPortBuffers outputs[1];
            outputs[0].numChannels = 2;
            outputs[0].channels[0] = output[0].data();
            outputs[0].channels[1] = output[1].data();

            EXPECT_EQ (instance->process (blockSize, inputs, 2, outputs, 1, in, out), CLAP_PROCESS_CONTINUE);

            // Any parameter value event on the output counts as an echo of the host's own changes.
            for (size_t i = 0; i < out.size(); ++i)
                if (out.at (i).type == CLAP_EVENT_PARAM_VALUE)
                    ++echoedValues;

            // The processed output must stay finite in every block, not only the first.
            for (const auto& channel : output)
                for (auto sample : channel)
                    ASSERT_TRUE (std::isfinite (sample));
        }

        // Processing is stopped on the audio thread before the values are read on the main thread.
        instance->stopProcessing();
    });

    EXPECT_EQ (echoedValues, 0u);

    // The values reached the processor's parameters, which is what get_value reads.
    for (const auto& [id, value] : changes)
    {
        const auto current = instance->getParameterValue (expectedHostId (id));
        ASSERT_TRUE (current.has_value());
        EXPECT_NEAR (*current, value, 1.0e-6) << id;
    }

    // Deactivated only after processing has stopped on the audio thread.
    instance->deactivate();
}

TEST_P (ClapModuleTest, RefusesBlocksItCannotProcessSafely)
{
    // Activated with a maximum of blockSize frames per block.
    ASSERT_TRUE (instance->activate (48000.0, 1, blockSize));

    StereoSignal main (0.01f);
    // Both the NaN event and the cut-short event below target this parameter.
    const auto feedback = expectedHostId ("feedbackA");

    runOnAudioThread ([&]
    {
        ClapInputEvents in;
        ClapOutputEvents out;
        auto input = main.port();
        auto output = main.port();

        // One frame more than the announced maximum is an error. Calling with no output port is an
        // error too.
        EXPECT_EQ (instance->process (blockSize + 1, &input, 1, &output, 1, in, out), CLAP_PROCESS_ERROR);
        EXPECT_EQ (instance->process (blockSize, &input, 1, nullptr, 0, in, out), CLAP_PROCESS_ERROR);

        // A value that is not a number, and an event cut short, are ignored.
        in.add (pulsotrope::hosting::makeParamValueEvent (0, feedback, std::nan ("")).header);
        // A complete event whose header size is then shrunk to the header alone, so its body lies
        // outside the declared size.
        auto truncated = pulsotrope::hosting::makeParamValueEvent (0, feedback, 0.9);
        truncated.header.size = sizeof (clap_event_header);
        in.add (truncated.header);

        // The block itself is still processed, with both events ignored.
        EXPECT_EQ (instance->process (blockSize, &input, 1, &output, 1, in, out), CLAP_PROCESS_CONTINUE);
        instance->stopProcessing();
    });

    // feedbackA still reads the value it had before either event arrived. The optional is
    // dereferenced without a check.
    EXPECT_NEAR (*instance->getParameterValue (feedback), 0.33, 1.0e-6);
    instance->deactivate();
}

TEST_P (ClapModuleTest, StateRoundTripsIntoASecondInstance)
{
    // Set through flush while inactive, before saving.
    setThroughFlush ({ { "feedbackA", 0.75 }, { "onsetSource", 1.0 }, { "denominatorIndex", 7.0 }, { "holdMode", 1.0 } });
    EXPECT_NEAR (*instance->getParameterValue (expectedHostId ("feedbackA")), 0.75, 1.0e-6);

    // Hosts may move a few bytes per call in either direction.
    const auto saved = instance->saveState (7);
    ASSERT_TRUE (saved.has_value());

    std::string error;
    auto second = ClapInstance::create (module, GetParam(), error);
    ASSERT_NE (second, nullptr) << error;
    // Loads into a second instance of the same module on the same kind of host.
    ASSERT_TRUE (second->loadState (*saved, 5));

    // The second instance's saved bytes must equal the first's exactly.
    EXPECT_EQ (second->saveState(), saved) << "the state passes through unchanged";

    // The per-parameter comparison below is only reached when the state is not empty.
    if (saved->empty())
        GTEST_SKIP() << "the processor saves no state yet";

    // Every parameter of the second instance must match the first.
    for (const auto& info : instance->getParameterInfos())
        EXPECT_EQ (second->getParameterValue (info.id), instance->getParameterValue (info.id)) << info.name;
}

// What Qtractor does with a session it opens: it creates and activates the plug-in,
// loads the state it saved and then takes any rescan, value event or dirty mark from the
// plug-in for a change of the session. A state the host loaded itself is no change.
TEST_P (ClapModuleTest, AStateTheHostLoadsIsNoChangeToTellItOf)
{
    // Includes a pan value with many digits, so any rounding through the state would show up in
    // the comparisons.
    setThroughFlush ({ { "feedbackA", 0.75 }, { "panA", 0.123456789 }, { "onsetSource", 2.0 },
                       { "denominatorIndex", 7.0 }, { "holdMode", 1.0 } });
    const auto saved = instance->saveState();
    ASSERT_TRUE (saved.has_value());

    std::string error;
    auto reopened = ClapInstance::create (module, GetParam(), error);
    ASSERT_NE (reopened, nullptr) << error;
    // Activated before the state is loaded, in that order.
    ASSERT_TRUE (reopened->activate (48000.0, 1, blockSize));
    auto& host = reopened->getHost();
    // Startup callbacks get 50 ms to run before the count is taken, so callbacksBefore counts only
    // what came before the load.
    host.runFor (std::chrono::milliseconds (50));
    const int callbacksBefore = host.callbackRequests;

    // The reopened instance loads the state the first instance saved.
    ASSERT_TRUE (reopened->loadState (*saved));

    // The host reads the values it loaded, right away.
    for (const auto& info : instance->getParameterInfos())
        EXPECT_EQ (reopened->getParameterValue (info.id), instance->getParameterValue (info.id)) << info.name;

    // Whatever the plug-in does later, on the main thread or in the next blocks, tells
    // the host of no change either.
    host.runFor (std::chrono::milliseconds (200));
    // This signal serves as both input and output of each block.
    StereoSignal main (0.01f);
    size_t eventsToHost = 0;

    runOnAudioThread ([&]
    {
        for (int block = 0; block < 4; ++block)
        {
            ClapInputEvents in;
            ClapOutputEvents out;
            auto input = main.port();
            auto output = main.port();
            EXPECT_EQ (reopened->process (blockSize, &input, 1, &output, 1, in, out), CLAP_PROCESS_CONTINUE);
            // Counts every output event of every block, not only parameter values.
            eventsToHost += out.size();
        }

        reopened->stopProcessing();
    });

    // Lets any late main-thread work run before the host's counters are checked.
    host.runFor (std::chrono::milliseconds (100));
    EXPECT_EQ (eventsToHost, 0u);
    EXPECT_TRUE (host.getParamRescans().empty());
    EXPECT_EQ (host.dirtyMarks, 0);
    EXPECT_EQ (host.flushRequests, 0);
    EXPECT_EQ (host.callbackRequests, callbacksBefore);

    // After deactivate, a flush with no input events must produce no output events.
    reopened->deactivate();
    ClapInputEvents none;
    ClapOutputEvents out;
    reopened->flushParams (none, out);
    EXPECT_EQ (out.size(), 0u);
    // A save after all of this must give back exactly the bytes that were loaded.
    EXPECT_EQ (reopened->saveState(), saved) << "saved again untouched, it is the same state";
}

TEST_P (ClapModuleTest, StreamsThatFailOrHoldNoStateChangeNothing)
{
    // These values end up in `saved` and are checked again after the final load.
    setThroughFlush ({ { "feedbackA", 0.6 }, { "onsetSource", 2.0 } });

    const auto saved = instance->saveState();
    ASSERT_TRUE (saved.has_value());
    // A non-empty save is needed for the half-state and full-state cases below.
    ASSERT_FALSE (saved->empty());

    // Snapshot of every parameter's value in info order, so any change made by a refused load
    // makes the vectors differ.
    const auto values = [this]
    {
        std::vector<std::optional<double>> result;

        for (const auto& info : instance->getParameterInfos())
            result.push_back (instance->getParameterValue (info.id));

        return result;
    };

    // Other values since, which every refused load has to leave alone.
    setThroughFlush ({ { "feedbackA", 0.2 }, { "onsetSource", 1.0 }, { "holdMode", 1.0 } });
    // The values each refused load below must leave unchanged.
    const auto before = values();

    /** Hands out `bytes`, `chunk` at a time, then answers `end` (0: the end, -1: an error). */
    struct Reader
    {
        // The bytes to hand out, the largest piece per call, and the answer once everything is
        // read.
        std::vector<uint8_t> bytes;
        size_t chunk;
        int64_t end;
        size_t position = 0;
    };

    // Once the bytes are used up it returns `end`. Until then it copies the smallest of the
    // request, `chunk` and the bytes left. For 10 bytes with chunk 3 it returns 3, 3, 3, 1, then
    // `end`.
    const auto read = [] (const clap_istream* stream, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*> (stream->ctx);

        if (r.position >= r.bytes.size())
            return r.end;

        const auto n = (size_t) std::min<uint64_t> ({ size, (uint64_t) r.chunk, (uint64_t) (r.bytes.size() - r.position) });
        std::memcpy (buffer, r.bytes.data() + r.position, n);
        r.position += n;
        return (int64_t) n;
    };

    // The first half of the saved bytes, rounded down.
    const std::vector<uint8_t> halfState (saved->begin(), saved->begin() + (std::ptrdiff_t) (saved->size() / 2));

    struct Case { const char* what; Reader reader; };

    // Each of these streams ends in failure or holds nothing, so every load must be refused.
    const Case refused[] = {
        { "an empty stream", { {}, 64, 0 } },
        { "an error at once", { {}, 64, -1 } },
        { "an error after half the state", { halfState, 100, -1 } },
        { "an error after all of it", { *saved, 4096, -1 } },
    };

    // The same extension is used for every load call below.
    const auto* state = instance->getExtension<clap_plugin_state> (CLAP_EXT_STATE);
    ASSERT_NE (state, nullptr);

    // Each case is copied so its Reader can move its position. `refused` itself is const.
    for (auto c : refused)
    {
        SCOPED_TRACE (c.what);
        // The stream's context points at this iteration's Reader.
        const clap_istream stream { &c.reader, read };
        EXPECT_FALSE (state->load (&instance->getPlugin(), &stream));
        // A refused load must leave every parameter as it was.
        EXPECT_EQ (values(), before);
    }

    // Bytes that are no state of ours are refused as well.
    for (auto bytes : { std::vector<uint8_t> (300, 0xab), halfState })
    {
        Reader reader { bytes, 64, 0 };
        const clap_istream stream { &reader, read };
        EXPECT_FALSE (state->load (&instance->getPlugin(), &stream));
        EXPECT_EQ (values(), before);
    }

    // A stream that never ends is refused once it has handed over more than any state
    // holds, not gigabytes later.
    {
        size_t handedOut = 0;
        // Every call fills up to 64 KiB with 'x' and adds the count to handedOut. It never returns
        // 0 or -1.
        const clap_istream endless { &handedOut, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
        {
            const auto n = (size_t) std::min<uint64_t> (size, 65536);
            std::memset (buffer, 'x', n);
            *static_cast<size_t*> (s->ctx) += n;
            return (int64_t) n;
        } };

        EXPECT_FALSE (state->load (&instance->getPlugin(), &endless));
        // The loader must read past maxExternalXmlBytes and stop before one more 64 KiB piece is
        // handed out.
        EXPECT_GT (handedOut, maxExternalXmlBytes);
        EXPECT_LT (handedOut, maxExternalXmlBytes + 65536);
        EXPECT_EQ (values(), before);
    }

    // A stream that stops taking bytes, or fails, is a failed save, not an endless one.
    for (const int64_t answer : { (int64_t) 0, (int64_t) -1 })
    {
        // The write callback answers 0 or -1 on every call, so no byte is ever accepted.
        int64_t result = answer;
        const clap_ostream stream { &result, [] (const clap_ostream* s, const void*, uint64_t) { return *static_cast<int64_t*> (s->ctx); } };
        // save must return false for either answer, not keep retrying.
        EXPECT_FALSE (instance->getExtension<clap_plugin_state> (CLAP_EXT_STATE)->save (&instance->getPlugin(), &stream)) << answer;
    }

    // The complete state, three bytes per read and ending cleanly, must load.
    Reader whole { *saved, 3, 0 };
    const clap_istream stream { &whole, read };
    EXPECT_TRUE (state->load (&instance->getPlugin(), &stream));
    // The values from the earlier save replace 0.2 and 1.0, which were set after it.
    EXPECT_NEAR (*instance->getParameterValue (expectedHostId ("feedbackA")), 0.6, 1.0e-6);
    EXPECT_EQ (*instance->getParameterValue (expectedHostId ("onsetSource")), 2.0);
}

TEST_P (ClapModuleTest, LatencyAndInfiniteTail)
{
    // Activated at 44.1 kHz before latency and tail are queried.
    ASSERT_TRUE (instance->activate (44100.0, 1, blockSize));

    const auto* latency = instance->getExtension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    const auto* tail = instance->getExtension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);

    // The plug-in reports no latency.
    EXPECT_EQ (latency->get (&instance->getPlugin()), 0u);
    // INT32_MAX is the lower bound this test accepts as an infinite tail.
    EXPECT_GE (tail->get (&instance->getPlugin()), (uint32_t) INT32_MAX) << "echoes may ring for ever";

    // Deactivated again, since this instance did no processing.
    instance->deactivate();
}

TEST_P (ClapModuleTest, TheEditorNeedsTheHostsTimersOrFds)
{
    // The gui extension is expected with either host.
    const auto* gui = instance->getExtension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    // A pure capability answer, which scanners report as "has a GUI".
    EXPECT_TRUE (gui->is_api_supported (&instance->getPlugin(), CLAP_WINDOW_API_X11, false));
    // Only embedded X11 windows are supported. Floating windows and Wayland are refused.
    EXPECT_FALSE (gui->is_api_supported (&instance->getPlugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (&instance->getPlugin(), CLAP_WINDOW_API_WAYLAND, false));

    const char* api = nullptr;
    bool floating = true;
    // The preferred API is X11, embedded, matching the capability answers above.
    ASSERT_TRUE (gui->get_preferred_api (&instance->getPlugin(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    // Only a host with the usual extensions can give the message loop its timer and file
    // descriptors.
    if (offersExtensions())
    {
        // JUCE's message loop runs on our main thread: a timer and its message socket.
        EXPECT_EQ (instance->getHost().getNumTimers(), 1u);
        EXPECT_FALSE (instance->getHost().getRegisteredFds().empty());
    }
    else
    {
        // Without timer or fd support from the host, creating the editor is refused even though
        // X11 is reported as supported.
        EXPECT_FALSE (gui->create (&instance->getPlugin(), CLAP_WINDOW_API_X11, false));
    }
}

// Every TEST_P of ClapModuleTest runs against both kinds of host, named by hostName.
INSTANTIATE_TEST_SUITE_P (BothHosts, ClapModuleTest,
                          ::testing::Values (ClapHost::Extensions::none, ClapHost::Extensions::usual),
                          hostName);
