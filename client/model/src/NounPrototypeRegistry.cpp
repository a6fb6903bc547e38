#include "orvane/model/NounPrototypeRegistry.h"

#include "orvane/model/FileInstance.h"
#include "orvane/model/Folder.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Plugin.h"
#include "orvane/model/Project.h"
#include "vestrel/LocalizedError.h"

#include <mutex>
#include <new>

namespace orvane {
namespace {

template <class Kind> void registerNew(NounPrototypeRegistry& registry) {
    auto* prototype = new Kind();
    registry.registerPrototype(prototype);
    prototype->dropReference();
}

} // namespace

NounPrototypeRegistry* NounPrototypeRegistry::instance() {
    // Built in place in static storage and never destroyed: a thread that
    // is still making nouns while the process exits finds it intact.
    alignas(NounPrototypeRegistry) static unsigned char storage[sizeof(NounPrototypeRegistry)];
    static NounPrototypeRegistry* const registry = ::new (storage) NounPrototypeRegistry();
    return registry;
}

void NounPrototypeRegistry::destroyInstance() {}

NounPrototypeRegistry::NounPrototypeRegistry() {
    registerNew<BaseNoun>(*this);
    registerNew<Message>(*this);
    registerNew<FileInstance>(*this);
    registerNew<Folder>(*this);
    registerNew<Person>(*this);
    registerNew<Group>(*this);
    registerNew<Plugin>(*this);
    registerNew<Project>(*this);
}

NounPrototypeRegistry::~NounPrototypeRegistry() {
    BaseNoun::releaseAll(prototypes_);
}

vestrel::BaseError* NounPrototypeRegistry::registerPrototype(BaseNoun* prototype) {
    if (prototype == nullptr) {
        return nullptr;
    }
    const std::u16string className = prototype->getClassName();
    prototype->addReference();
    std::unique_lock lock(mutex_);
    for (auto i = prototypes_.size(); i-- > 0;) {
        if (prototypes_[i]->isClass(className)) {
            prototypes_[i]->dropReference();
            prototypes_.erase(prototypes_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    prototypes_.push_back(prototype);
    return nullptr;
}

BaseNoun* NounPrototypeRegistry::findLocked(std::u16string_view className) const {
    for (BaseNoun* prototype : prototypes_) {
        if (prototype->isClass(className)) {
            return prototype;
        }
    }
    return nullptr;
}

BaseNoun* NounPrototypeRegistry::findInChainLocked(std::u16string_view typeText,
                                                   std::u16string_view& token) const {
    for (std::size_t start = 0;;) {
        const std::size_t end = typeText.find(u';', start);
        token = typeText.substr(start, end == std::u16string_view::npos ? end : end - start);
        BaseNoun* prototype = token.empty() ? nullptr : findLocked(token);
        if (prototype != nullptr) {
            return prototype;
        }
        if (end == std::u16string_view::npos) {
            return nullptr;
        }
        start = end + 1;
    }
}

BaseNoun* NounPrototypeRegistry::findPrototype(std::u16string_view className) const {
    std::shared_lock lock(mutex_);
    return findLocked(className);
}

int NounPrototypeRegistry::prototypeCount() const {
    std::shared_lock lock(mutex_);
    return static_cast<int>(prototypes_.size());
}

vestrel::BaseError* NounPrototypeRegistry::createNoun(std::u16string_view typeText,
                                                      BaseNoun*& noun) const {
    std::shared_lock lock(mutex_);
    std::u16string_view token;
    if (BaseNoun* prototype = findInChainLocked(typeText, token)) {
        // Cloning only reads the prototype, so any number of threads may
        // do it at once.
        noun = prototype->clone();
        return noun != nullptr ? nullptr : vestrel::makeNotImplementedError();
    }
    lock.unlock();
    auto* plain = new (std::nothrow) BaseNoun();
    if (plain == nullptr) {
        return vestrel::makeNotImplementedError();
    }
    plain->autorelease();
    noun = plain;
    return nullptr;
}

vestrel::BaseError* NounPrototypeRegistry::createFromProject(const Project& project,
                                                             BaseNoun*& noun) const {
    BaseNoun* target = nullptr;
    if (vestrel::BaseError* error = createNoun(project.getNounType(), target)) {
        return error;
    }
    target->setName(project.getNounName());
    target->setURL(project.getNounUrl());
    if (project.hasNounPath()) {
        target->setStringProperty(kPathKey, project.getNounPath());
    }
    noun = target;
    return nullptr;
}

std::u16string NounPrototypeRegistry::resolveClassName(std::u16string_view typeText) const {
    std::shared_lock lock(mutex_);
    std::u16string_view token;
    if (findInChainLocked(typeText, token) != nullptr) {
        return std::u16string(token);
    }
    return BaseNoun::kClassName;
}

bool NounPrototypeRegistry::isSameNounClass(std::u16string_view first,
                                            std::u16string_view second) const {
    return resolveClassName(first) == resolveClassName(second);
}

bool getTypeToken(std::u16string_view text, int index, std::u16string& token) {
    token.clear();
    if (index < 0) {
        return false;
    }
    std::size_t start = 0;
    for (int skipped = 0; skipped < index; ++skipped) {
        const std::size_t separator = text.find(u';', start);
        if (separator == std::u16string_view::npos) {
            return false;
        }
        start = separator + 1;
    }
    const std::size_t end = text.find(u';', start);
    token = text.substr(start,
                        end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    return true;
}

} // namespace orvane
