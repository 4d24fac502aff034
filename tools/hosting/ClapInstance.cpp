/*
 * Owns one CLAP plug-in instance along with the module it came from and its own ClapHost, and
 * wraps the plug-in calls a test makes: creation and init, activation, processing, parameters and
 * state. create() builds the host first because create_plugin needs its clap_host, and it gives
 * the host the plug-in before init so the host loop can serve requests made during init. activate
 * and deactivate keep `active` and the host's flags in step, and process starts processing on
 * first use. The destructor deactivates and then destroys the plug-in.
 */
#include "tools/hosting/ClapInstance.h"

#include <algorithm>
#include <cstring>

namespace pulsotrope::hosting
{
namespace
{
// Sink and source for state streams. maxChunk caps each write or read, so plug-ins face short
// transfers. MemoryInput refers to the caller's bytes, which must outlive the load.
struct MemoryOutput
{
    std::vector<uint8_t> bytes;
    size_t maxChunk;
};

struct MemoryInput
{
    const std::vector<uint8_t>& bytes;
    size_t maxChunk;
    size_t position = 0;
};
} // namespace

std::unique_ptr<ClapInstance> ClapInstance::create (std::shared_ptr<ClapModule> module, ClapHost::Extensions extensions,
                                                    std::string& error, const char* pluginId)
{
    std::unique_ptr<ClapInstance> instance (new ClapInstance());
    instance->module = std::move (module);
    instance->host = std::make_unique<ClapHost> (extensions);

    const auto& factory = instance->module->getFactory();

    // With no id given, the factory's first descriptor is used. An empty factory, or a first
    // descriptor without an id, is an error.
    if (pluginId == nullptr)
    {
        const auto* first = factory.get_plugin_count (&factory) > 0 ? factory.get_plugin_descriptor (&factory, 0) : nullptr;

        if (first == nullptr || first->id == nullptr)
        {
            error = "the factory describes no plug-in";
            return {};
        }

        pluginId = first->id;
    }

    instance->plugin = factory.create_plugin (&factory, instance->host->get(), pluginId);

    // On any failure from here on, the returned null pointer destroys the partial instance. Its
    // destructor then destroys the created plug-in, which was never activated.
    if (instance->plugin == nullptr)
    {
        error = std::string ("create_plugin failed for ") + pluginId;
        return {};
    }

    instance->host->setPlugin (instance->plugin);

    if (! instance->plugin->init (instance->plugin))
    {
        error = std::string ("init failed for ") + pluginId;
        return {};
    }

    instance->initialised = true;
    return instance;
}

ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;

    deactivate();
    plugin->destroy (plugin);
}

//==============================================================================
bool ClapInstance::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    // A second activate without a deactivate in between is refused.
    if (active)
        return false;

    // setActivating brackets the call, so a latency.changed made inside activate is not recorded
    // as a violation.
    host->setActivating (true);
    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
    host->setActivating (false);
    host->setPluginActive (active);
    return active;
}

void ClapInstance::deactivate()
{
    if (! active)
        return;

    // Processing must stop before deactivation, as CLAP requires.
    stopProcessing();
    plugin->deactivate (plugin);
    active = false;
    host->setPluginActive (false);
}

void ClapInstance::stopProcessing()
{
    if (! processing)
        return;

    // Marks this thread as the audio thread for the call, so host calls the plug-in makes from
    // stop_processing pass the audio-thread checks.
    const ClapHost::AudioThreadScope audioThread;
    plugin->stop_processing (plugin);
    processing = false;
}

void ClapInstance::reset()
{
    if (! active)
        return;

    const ClapHost::AudioThreadScope audioThread;
    plugin->reset (plugin);
}

clap_process_status ClapInstance::process (uint32_t numFrames,
                                           const ClapPortBuffers* inputs, uint32_t numInputs,
                                           ClapPortBuffers* outputs, uint32_t numOutputs,
                                           const ClapInputEvents& in, ClapOutputEvents& out)
{
    // The port arrays are fixed-size, so more than four ports in either direction is refused.
    constexpr uint32_t maxPorts = 4;

    if (! active || numInputs > maxPorts || numOutputs > maxPorts)
        return CLAP_PROCESS_ERROR;

    if (! processing)
    {
        // Processing starts lazily. If start_processing fails, `processing` stays false and the
        // next call tries again.
        if (! plugin->start_processing (plugin))
            return CLAP_PROCESS_ERROR;

        processing = true;
    }

    clap_audio_buffer inputBuffers[maxPorts] {};
    clap_audio_buffer outputBuffers[maxPorts] {};

    // No 64-bit buffers, zero latency and no constant-channel mask are passed.
    for (uint32_t i = 0; i < numInputs; ++i)
        inputBuffers[i] = { const_cast<float**> (inputs[i].channels), nullptr, inputs[i].numChannels, 0, 0 };

    for (uint32_t i = 0; i < numOutputs; ++i)
        outputBuffers[i] = { outputs[i].channels, nullptr, outputs[i].numChannels, 0, 0 };

    clap_process data {};
    data.steady_time = steadyTime;
    data.frames_count = numFrames;
    // No transport is given, so the plug-in runs free.
    data.transport = nullptr;
    data.audio_inputs = inputBuffers;
    data.audio_outputs = outputBuffers;
    data.audio_inputs_count = numInputs;
    data.audio_outputs_count = numOutputs;
    data.in_events = in.get();
    data.out_events = out.get();

    const auto status = plugin->process (plugin, &data);
    // steady_time counts frames processed since creation: after three 512-frame blocks, the next
    // block gets 1536.
    steadyTime += numFrames;
    return status;
}

void ClapInstance::flushParams (const ClapInputEvents& in, ClapOutputEvents& out)
{
    // Without the params extension nothing happens, and `out` is left as it was.
    if (auto* params = getParams())
        params->flush (plugin, in.get(), out.get());
}

//==============================================================================
std::vector<clap_param_info> ClapInstance::getParameterInfos() const
{
    std::vector<clap_param_info> infos;

    if (auto* params = getParams())
    {
        const auto count = params->count (plugin);

        for (uint32_t i = 0; i < count; ++i)
        {
            clap_param_info info {};

            // An index whose get_info fails is skipped, so a position in the result need not equal
            // the plug-in's parameter index.
            if (params->get_info (plugin, i, &info))
                infos.push_back (info);
        }
    }

    return infos;
}

std::optional<double> ClapInstance::getParameterValue (clap_id id) const
{
    double value = 0.0;

    if (auto* params = getParams(); params != nullptr && params->get_value (plugin, id, &value))
        return value;

    return {};
}

std::optional<std::string> ClapInstance::valueToText (clap_id id, double value) const
{
    // Zero-filled, so the text is terminated even if the plug-in writes nothing.
    char text[CLAP_NAME_SIZE] {};

    if (auto* params = getParams(); params != nullptr && params->value_to_text (plugin, id, value, text, sizeof (text)))
        return std::string (text);

    return {};
}

std::optional<double> ClapInstance::textToValue (clap_id id, const std::string& text) const
{
    double value = 0.0;

    if (auto* params = getParams(); params != nullptr && params->text_to_value (plugin, id, text.c_str(), &value))
        return value;

    return {};
}

//==============================================================================
std::optional<std::vector<uint8_t>> ClapInstance::saveState (size_t maxChunk) const
{
    auto* state = getExtension<clap_plugin_state> (CLAP_EXT_STATE);

    if (state == nullptr)
        return {};

    // A maxChunk of 0 is treated as 1, so every write call makes progress.
    MemoryOutput output { {}, std::max<size_t> (1, maxChunk) };
    clap_ostream stream { &output, [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& out = *static_cast<MemoryOutput*> (s->ctx);
        // Accepts at most maxChunk bytes and returns the count, so a plug-in must loop on short
        // writes: with maxChunk 3, a 10-byte write takes 3.
        const auto n = (size_t) std::min<uint64_t> (size, out.maxChunk);
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        out.bytes.insert (out.bytes.end(), bytes, bytes + n);
        return (int64_t) n;
    } };

    if (! state->save (plugin, &stream))
        return {};

    return output.bytes;
}

bool ClapInstance::loadState (const std::vector<uint8_t>& bytes, size_t maxChunk) const
{
    auto* state = getExtension<clap_plugin_state> (CLAP_EXT_STATE);

    if (state == nullptr)
        return false;

    MemoryInput input { bytes, std::max<size_t> (1, maxChunk) };
    clap_istream stream { &input, [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& in = *static_cast<MemoryInput*> (s->ctx);
        // Takes the smallest of the request, the chunk size and the bytes left, so a return of 0
        // marks the end of the data.
        const auto n = (size_t) std::min<uint64_t> ({ size, (uint64_t) in.maxChunk, (uint64_t) (in.bytes.size() - in.position) });
        if (n > 0)
            std::memcpy (buffer, in.bytes.data() + in.position, n);

        in.position += n;
        return (int64_t) n;
    } };

    return state->load (plugin, &stream);
}
} // namespace pulsotrope::hosting
