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
    std::lock_guard guard(lock_);
    auto loaders = std::make_shared<Loaders>(*loaders_);
    const int priority = loader->getPriority();
    auto position = std::find_if(loaders->begin(), loaders->end(), [priority](const auto& entry) {
        return entry->getPriority() > priority;
    });
    loaders->insert(position, std::move(loader));
    loaders_ = std::move(loaders);
    return nullptr;
}

std::shared_ptr<const ErrorLoaderRegistry::Loaders> ErrorLoaderRegistry::loaders() const {
    std::lock_guard guard(lock_);
    return loaders_;
}

bool ErrorLoaderRegistry::findInLoaders(Language language, std::u16string_view package,
                                        std::u16string_view id, ErrorDefinition& out) const {
    const auto loaders = this->loaders();
    return std::any_of(loaders->begin(), loaders->end(), [&](const auto& loader) {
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
