#pragma once

#include "vestrel/ErrorLoader.h"

#include <memory>
#include <shared_mutex>
#include <string_view>
#include <vector>

namespace vestrel {

class BaseError;

// The deliverable's error-text loaders, consulted in ascending priority (ties
// in registration order). The registry owns its loaders.
//
// Threads may look texts up while another thread registers loaders or
// destroys the registry: instance() hands out shared ownership, so a
// registry being used survives destroyInstance() until its users are done,
// and its loader list is guarded.
class ErrorLoaderRegistry {
public:
    // The current registry, created empty on first use or after
    // destroyInstance().
    static std::shared_ptr<ErrorLoaderRegistry> instance();
    // Drops the current registry (and its loaders once no one uses it); the
    // next instance() starts a new, empty one.
    static void destroyInstance();

    // Initialises the loader and registers it; an initialisation error is
    // returned and the loader is discarded.
    BaseError* registerLoader(std::unique_ptr<ErrorLoader> loader);
    // The first loader that knows the definition answers.
    bool findInLoaders(Language language, std::u16string_view package, std::u16string_view id,
                       ErrorDefinition& out) const;
    // In the current language, then in the default language if it differs.
    bool lookup(std::u16string_view package, std::u16string_view id, ErrorDefinition& out) const;

    ErrorLoaderRegistry() = default;
    ErrorLoaderRegistry(const ErrorLoaderRegistry&) = delete;
    ErrorLoaderRegistry& operator=(const ErrorLoaderRegistry&) = delete;

private:
    mutable std::shared_mutex lock_;
    std::vector<std::unique_ptr<ErrorLoader>> loaders_;
};

} // namespace vestrel
