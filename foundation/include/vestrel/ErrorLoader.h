#pragma once

#include "vestrel/ErrorDefinition.h"

#include <string_view>
#include <vector>

namespace vestrel {

class BaseError;

// A source of error-text definitions, kept in memory in the order added.
// The registry consults loaders in ascending priority.
class ErrorLoader {
public:
    ErrorLoader() = default;
    virtual ~ErrorLoader() = default;
    ErrorLoader(const ErrorLoader&) = delete;
    ErrorLoader& operator=(const ErrorLoader&) = delete;

    // Runs the loading step before registration; an error keeps the loader
    // out of the registry.
    virtual BaseError* initialize();
    virtual void addDefinition(ErrorDefinition definition);
    // Copies out the first in-memory definition with equal language, package
    // and id.
    virtual bool findDefinition(Language language, std::u16string_view package,
                                std::u16string_view id, ErrorDefinition& out) const;
    virtual int getPriority() const;
    virtual void setPriority(int priority);
    // Replaces out by every definition of the loader's source; the base has
    // no source and leaves out untouched.
    virtual BaseError* readDefinitions(std::vector<ErrorDefinition>& out) const;

protected:
    // What initialize() runs; nothing to load for the base.
    virtual BaseError* loadDefinitions();
    // Copies out the first of the definitions with equal language, package
    // and id.
    static bool findIn(const std::vector<ErrorDefinition>& definitions, Language language,
                       std::u16string_view package, std::u16string_view id, ErrorDefinition& out);

private:
    std::vector<ErrorDefinition> definitions_;
    int priority_ = 5;
};

} // namespace vestrel
