/*
 * Loads a CLAP module either by opening a shared library and looking up its exported `clap_entry`,
 * or from an entry already linked into the process, then runs the same checks on both through
 * `start`. `start` verifies the version and the entry's three functions, calls `init`, and fetches
 * a factory that must provide all three plug-in functions. Any failure returns null with `error`
 * filled, and dropping the half-built module lets its destructor undo whatever was done.
 */
#include "tools/hosting/ClapModule.h"

#include <dlfcn.h>

namespace pulsotrope::hosting
{
std::shared_ptr<ClapModule> ClapModule::open (const std::string& path, std::string& error)
{
    // The shared_ptr owns the module from here, so each early return below destroys it and the
    // destructor closes the handle.
    std::shared_ptr<ClapModule> module (new ClapModule());
    module->path = path;
    module->handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module->handle == nullptr)
    {
        const auto* reason = ::dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown error");
        return {};
    }

    module->entry = static_cast<const clap_plugin_entry*> (::dlsym (module->handle, "clap_entry"));

    if (module->entry == nullptr)
    {
        error = path + " exports no clap_entry";
        return {};
    }

    // When `start` fails after `init` succeeded, `initialised` is already true, so releasing the
    // module still calls `deinit` before `dlclose`.
    return module->start (error) ? module : nullptr;
}

std::shared_ptr<ClapModule> ClapModule::fromEntry (const clap_plugin_entry& entry, std::string& error)
{
    std::shared_ptr<ClapModule> module (new ClapModule());
    // `handle` stays null here, so the destructor only deinits and never calls `dlclose`.
    module->path = "(in process)";
    module->entry = &entry;
    return module->start (error) ? module : nullptr;
}

bool ClapModule::start (std::string& error)
{
    if (! clap_version_is_compatible (entry->clap_version)
        || entry->init == nullptr || entry->deinit == nullptr || entry->get_factory == nullptr)
    {
        error = path + " has an incompatible or incomplete clap_entry";
        return false;
    }

    if (! entry->init (path.c_str()))
    {
        error = path + ": clap_entry.init failed";
        return false;
    }

    // Set before the factory check so a module whose factory is missing is still deinited.
    initialised = true;
    factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr || factory->get_plugin_count == nullptr
        || factory->get_plugin_descriptor == nullptr || factory->create_plugin == nullptr)
    {
        error = path + " offers no plug-in factory";
        return false;
    }

    return true;
}

ClapModule::~ClapModule()
{
    // Deinit runs before `dlclose`, while the entry's code is still loaded.
    if (initialised)
        entry->deinit();

    if (handle != nullptr)
        ::dlclose (handle);
}
} // namespace pulsotrope::hosting
