#pragma once

#include "clap/ClapAbi.h"

#include <memory>
#include <string>

namespace pulsotrope::hosting
{
/** A CLAP module opened the way a host opens one: dlopen the .clap, find the exported
    `clap_entry`, check its version, init it and fetch its plug-in factory. The
    destructor deinits the entry and closes the library; keep the module alive for as
    long as any instance created from it. */
class ClapModule
{
public:
    /** Null, with `error` saying why, when the module cannot be used. */
    static std::shared_ptr<ClapModule> open (const std::string& path, std::string& error);

    /** An entry linked into this process (in-process tests of the wrapper), used the same way. */
    static std::shared_ptr<ClapModule> fromEntry (const clap_plugin_entry&, std::string& error);

    ~ClapModule();

    const std::string& getPath() const noexcept { return path; }
    void* getLibraryHandle() const noexcept { return handle; }
    const clap_plugin_entry& getEntry() const noexcept { return *entry; }
    const clap_plugin_factory& getFactory() const noexcept { return *factory; }

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

private:
    ClapModule() = default;
    bool start (std::string& error);

    std::string path;
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
    bool initialised = false;
};
} // namespace pulsotrope::hosting
