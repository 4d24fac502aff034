// The module entry and the plug-in factory: one plug-in, Pulsotrope.

#include "clap/ClapEntry.h"

#include "clap/ClapPlugin.h"

#include <atomic>
#include <cstring>

namespace
{
using pulsotrope::clap::ClapPlugin;

constexpr const char* pluginId = "com.velmoran.pulsotrope";

const char* const features[] = { "audio-effect", "delay", "stereo", nullptr };

const clap_plugin_descriptor descriptor {
    { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION },
    pluginId,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    "",
    "",
    "",
    JucePlugin_VersionString,
    JucePlugin_Desc,
    features
};

// Hosts may initialise the entry more than once; every init is matched by a deinit.
// All JUCE set-up is per instance, so a host's scan costs next to nothing here.
std::atomic<int> entryInitCount { 0 };

const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) -> const clap_plugin_descriptor*
    {
        return index == 0 ? &descriptor : nullptr;
    },
    [] (const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin*
    {
        if (entryInitCount.load() <= 0 || host == nullptr || id == nullptr
            || ! clap_version_is_compatible (host->clap_version) || std::strcmp (id, pluginId) != 0
            || host->request_callback == nullptr || host->request_restart == nullptr)
            return nullptr;

        return (new ClapPlugin (*host, descriptor))->getClapPlugin();
    }
};
} // namespace

extern "C" const clap_plugin_entry clap_entry {
    { CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION },
    [] (const char*) { ++entryInitCount; return true; },
    [] { if (entryInitCount.load() > 0) --entryInitCount; },
    [] (const char* factoryId) -> const void*
    {
        return factoryId != nullptr && entryInitCount.load() > 0 && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0
                   ? &factory : nullptr;
    }
};
