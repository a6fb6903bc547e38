#include "vestrel/ErrorLoader.h"

#include <algorithm>

namespace vestrel {

BaseError* ErrorLoader::initialize() {
    return loadDefinitions();
}

BaseError* ErrorLoader::loadDefinitions() {
    return nullptr;
}

void ErrorLoader::addDefinition(ErrorDefinition definition) {
    definitions_.push_back(std::move(definition));
}

bool ErrorLoader::findDefinition(Language language, std::u16string_view package,
                                 std::u16string_view id, ErrorDefinition& out) const {
    return findIn(definitions_, language, package, id, out);
}

bool ErrorLoader::findIn(const std::vector<ErrorDefinition>& definitions, Language language,
                         std::u16string_view package, std::u16string_view id,
                         ErrorDefinition& out) {
    auto found = std::find_if(definitions.begin(), definitions.end(), [&](const auto& entry) {
        return entry.language == language && entry.package == package && entry.id == id;
    });
    if (found == definitions.end()) {
        return false;
    }
    out = *found;
    return true;
}

int ErrorLoader::getPriority() const {
    return priority_;
}

void ErrorLoader::setPriority(int priority) {
    priority_ = priority;
}

BaseError* ErrorLoader::readDefinitions(std::vector<ErrorDefinition>&) const {
    return nullptr;
}

} // namespace vestrel
