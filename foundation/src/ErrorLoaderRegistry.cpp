#include "vestrel/ErrorLoaderRegistry.h"

#include "vestrel/LocalizedError.h"

#include <algorithm>
#include <mutex>

namespace vestrel {

namespace {

struct CurrentRegistry {
    std::mutex lock;
    std::shared_ptr<ErrorLoaderRegistry> registry;
};

CurrentRegistry& currentRegistry() {
    static CurrentRegistry current;
    return current;
}

} // namespace

std::shared_ptr<ErrorLoaderRegistry> ErrorLoaderRegistry::instance() {
    auto& current = currentRegistry();
    std::lock_guard guard(current.lock);
    if (!current.registry) {
        current.registry = std::make_shared<ErrorLoaderRegistry>();
    }
    return current.registry;
}

void ErrorLoaderRegistry::destroyInstance() {
    std::shared_ptr<ErrorLoaderRegistry> dropped;
    auto& current = currentRegistry();
    {
        std::lock_guard guard(current.lock);
        dropped.swap(current.registry);
    }
    // The loaders go here, outside the lock, unless a look-up still holds
    // the registry; then they go when it lets go.
}

BaseError* ErrorLoaderRegistry::registerLoader(std::unique_ptr<ErrorLoader> loader) {
    if (!loader) {
        return makeNullParameterError(u"loader", u"ErrorLoaderRegistry::registerLoader");
    }
    if (BaseError* error = loader->initialize()) {
        return error;
    }
    std::unique_lock guard(lock_);
    const int priority = loader->getPriority();
    auto position = std::find_if(loaders_.begin(), loaders_.end(), [priority](const auto& entry) {
        return entry->getPriority() > priority;
    });
    loaders_.insert(position, std::move(loader));
    return nullptr;
}

bool ErrorLoaderRegistry::findInLoaders(Language language, std::u16string_view package,
                                        std::u16string_view id, ErrorDefinition& out) const {
    std::shared_lock guard(lock_);
    return std::any_of(loaders_.begin(), loaders_.end(), [&](const auto& loader) {
        return loader->findDefinition(language, package, id, out);
    });
}

bool ErrorLoaderRegistry::lookup(std::u16string_view package, std::u16string_view id,
                                 ErrorDefinition& out) const {
    const auto& setting = currentLanguage();
    if (findInLoaders(setting.getCurrentLanguage(), package, id, out)) {
        return true;
    }
    return setting.getCurrentLanguage() != setting.getDefaultLanguage() &&
           findInLoaders(setting.getDefaultLanguage(), package, id, out);
}

} // namespace vestrel
