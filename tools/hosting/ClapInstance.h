#pragma once

#include "clap/ClapAbi.h"
#include "tools/hosting/ClapEventLists.h"
#include "tools/hosting/ClapHost.h"
#include "tools/hosting/ClapModule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pulsotrope::hosting
{
/** The channel pointers of one audio port for one block. */
struct ClapPortBuffers
{
    static constexpr uint32_t maxChannels = 8;

    float* channels[maxChannels] {};
    uint32_t numChannels = 0;
};

/** One plug-in instance created from a CLAP module, with its own host, and the calls a
    host makes on it wrapped in C++: lifecycle, processing, parameters, state. Creating
    it runs create_plugin and init; destroying it deactivates and destroys the plug-in.
    Main-thread calls belong on the thread that created it; process(), start and stop
    belong on the audio thread (inside a ClapHost::AudioThreadScope). */
class ClapInstance
{
public:
    /** Creates the factory's plug-in `pluginId` (the first one when null). Null, with
        `error` set, on failure. */
    static std::unique_ptr<ClapInstance> create (std::shared_ptr<ClapModule>, ClapHost::Extensions,
                                                 std::string& error, const char* pluginId = nullptr);
    ~ClapInstance();

    const clap_plugin& getPlugin() const noexcept { return *plugin; }
    const clap_plugin_descriptor& getDescriptor() const noexcept { return *plugin->desc; }
    ClapHost& getHost() noexcept { return *host; }
    ClapModule& getModule() noexcept { return *module; }

    template <typename Extension>
    const Extension* getExtension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    const clap_plugin_params* getParams() const { return getExtension<clap_plugin_params> (CLAP_EXT_PARAMS); }

    //==============================================================================
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept { return active; }

    /** Audio thread. start_processing is made on the first process() call. */
    clap_process_status process (uint32_t numFrames,
                                 const ClapPortBuffers* inputs, uint32_t numInputs,
                                 ClapPortBuffers* outputs, uint32_t numOutputs,
                                 const ClapInputEvents&, ClapOutputEvents&);
    void stopProcessing();

    /** The host's reset between blocks (a transport jump, the start of a render). */
    void reset();

    /** params.flush on the thread CLAP wants: the caller's, which must be the audio
        thread while active and the main thread otherwise. */
    void flushParams (const ClapInputEvents&, ClapOutputEvents&);

    //==============================================================================
    std::vector<clap_param_info> getParameterInfos() const;
    std::optional<double> getParameterValue (clap_id) const;
    std::optional<std::string> valueToText (clap_id, double value) const;
    std::optional<double> textToValue (clap_id, const std::string& text) const;

    /** State through the state extension. The stream moves at most `maxChunk` bytes per
        call, as hosts with short reads and writes do. */
    std::optional<std::vector<uint8_t>> saveState (size_t maxChunk = SIZE_MAX) const;
    bool loadState (const std::vector<uint8_t>&, size_t maxChunk = SIZE_MAX) const;

    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

private:
    ClapInstance() = default;

    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapHost> host;
    const clap_plugin* plugin = nullptr;
    bool initialised = false, active = false, processing = false;
    int64_t steadyTime = 0;
};
} // namespace pulsotrope::hosting
