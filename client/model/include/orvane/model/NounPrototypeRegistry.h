#pragma once

// Turns a class chain (the "Type" text of a struct, the type element of
// noun XML, a project's "NounType") into a noun of the right class by
// cloning the prototype of the first class in the chain that it knows.

#include "orvane/model/BaseNoun.h"

#include <shared_mutex>
#include <string>
#include <string_view>

namespace orvane {

class Project;

class NounPrototypeRegistry {
public:
    // The process-wide registry. It is built on the first call (safely, from
    // any thread) and lives until the process ends, so nouns can be made on
    // any thread at any time.
    static NounPrototypeRegistry* instance();
    // Kept for the program's exit path. The registry outlives every thread
    // that may still make nouns, so this leaves it in place.
    static void destroyInstance();

    // Registers the prototypes of the seven noun kinds and BaseNoun.
    NounPrototypeRegistry();
    ~NounPrototypeRegistry();
    NounPrototypeRegistry(const NounPrototypeRegistry&) = delete;
    NounPrototypeRegistry& operator=(const NounPrototypeRegistry&) = delete;

    // Replaces every prototype of the same class and appends this one (the
    // registry takes a reference). Always succeeds.
    vestrel::BaseError* registerPrototype(BaseNoun* prototype);
    // The first prototype of exactly that class name, or null. It stays
    // valid until its class is registered again.
    BaseNoun* findPrototype(std::u16string_view className) const;
    int prototypeCount() const;

    // A clone of the prototype of the first non-empty token that names one
    // (a plain BaseNoun when none does), its one reference in the calling
    // thread's release pool. Its "Type" is the prototype's own chain.
    vestrel::BaseError* createNoun(std::u16string_view typeText, BaseNoun*& noun) const;
    // The noun a project points at, with its name, URL and path.
    vestrel::BaseError* createFromProject(const Project& project, BaseNoun*& noun) const;
    // Whether both chains resolve to the same known class (BaseNoun when
    // neither names one).
    bool isSameNounClass(std::u16string_view first, std::u16string_view second) const;

private:
    std::u16string resolveClassName(std::u16string_view typeText) const;
    BaseNoun* findLocked(std::u16string_view className) const;
    // The first non-empty token of the chain that names a prototype, and
    // that prototype (null when none does); one pass over the text.
    BaseNoun* findInChainLocked(std::u16string_view typeText, std::u16string_view& token) const;

    mutable std::shared_mutex mutex_;
    NounVector prototypes_;
};

// Token number index (from 0) of a text split at ";". False, and an empty
// token, when the text has fewer tokens. Tokens are not trimmed.
bool getTypeToken(std::u16string_view text, int index, std::u16string& token);

} // namespace orvane
