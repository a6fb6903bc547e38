#pragma once

#include "orvane/model/BaseNoun.h"

#include <new>

namespace orvane {

// What every concrete noun class adds to its base: its class name, put in
// front of the "Type" chain by its constructor, the class test, the copy
// and the dump title. Kind names its class (kClassName, kDumpTitle); Base
// is the class it derives from.
template <class Kind, class Base> class NounKind : public Base {
public:
    NounKind() { this->stampType(Kind::kClassName); }
    // The chain is copied with the properties, not stamped again.
    NounKind(const NounKind& other) : Base(other) {}

    std::u16string getClassName() const override { return Kind::kClassName; }
    bool isClass(std::u16string_view className) const override {
        return className == Kind::kClassName;
    }
    BaseNoun* clone() const override {
        auto* copy = new (std::nothrow) Kind(static_cast<const Kind&>(*this));
        if (copy != nullptr) {
            copy->autorelease();
        }
        return copy;
    }

protected:
    std::u16string dumpTitle() const override { return Kind::kDumpTitle; }
};

} // namespace orvane
