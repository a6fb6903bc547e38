#pragma once

#include "vestrel/ErrorLoader.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace vestrel {

class BaseError;

// The deliverable's error-text loaders, consulted in ascending priority (ties
// in registration order). The registry owns its loaders.
//
// Threads may look texts up while another thread registers loaders or
// destroys the registry: instance() hands out shared ownership, so a
// registry being used survives destroyInstance() until its users are done.
// Its loader list is guarded, and a look-up asks the loaders (which may read
// their files) outside that lock, from the list as it was when it began.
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
    using Loaders = std::vector<std::shared_ptr<const ErrorLoader>>;

    // Replaced whole on each registration, never changed in place.
    std::shared_ptr<const Loaders> loaders() const;

    mutable std::mutex lock_;
    std::shared_ptr<const Loaders> loaders_ = std::make_shared<const Loaders>();
};

} // namespace vestrel
