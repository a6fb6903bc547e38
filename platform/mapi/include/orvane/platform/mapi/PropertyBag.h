#pragma once

// Property values owned by C++ objects: what the providers keep and build
// tables from. A bag holds at most one value per property identifier.

#include "orvane/platform/mapi/PropertyTags.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::platform::mapi {

using Bytes = std::vector<BYTE>;

struct ErrorValue {
    SCODE code;
};

using OwnedValue = std::variant<LONG, bool, LONGLONG, double, std::string, std::u16string, FILETIME,
                                Bytes, std::vector<std::string>, std::vector<std::u16string>,
                                std::vector<Bytes>, ErrorValue>;

struct OwnedProp {
    ULONG tag;
    OwnedValue value;
};

class PropertyBag {
public:
    // The tag's type must fit the value; a PT_ERROR value keeps the
    // identifier and replaces the type.
    PropertyBag& set(ULONG tag, OwnedValue value);
    PropertyBag& setError(ULONG tag, SCODE code);
    PropertyBag& remove(ULONG tag);

    // By identifier, whatever the type.
    const OwnedProp* find(ULONG tag) const;
    const std::vector<OwnedProp>& all() const { return props_; }
    void reserve(std::size_t count) { props_.reserve(count); }

    // Convenience reads; the fallback when the property is missing or of
    // another kind.
    std::string text(ULONG tag, std::string fallback = {}) const;
    LONG number(ULONG tag, LONG fallback = 0) const;
    Bytes binary(ULONG tag) const;

private:
    std::vector<OwnedProp> props_;
};

// Copies the bag's value for a requested tag into out; text and binary
// data are MAPIAllocateMore'd onto parent. A missing value, or one that
// cannot be given in the requested type, becomes PT_ERROR with
// MAPI_E_NOT_FOUND. Texts convert between PT_STRING8 (UTF-8) and
// PT_UNICODE; PT_UNSPECIFIED asks for the stored type. Answers false when
// out is a PT_ERROR value.
bool fillPropValue(const PropertyBag& bag, ULONG requestedTag, SPropValue& out, void* parent);
// The same for one owned value.
void fillOwnedValue(const OwnedProp& prop, ULONG requestedTag, SPropValue& out, void* parent);

// The owned form of a value that came through the interface (for
// restrictions and the test builders).
OwnedProp ownedFromPropValue(const SPropValue& value);

// Orders two values of comparable kinds: texts case-insensitively, numbers,
// times and binaries by value. Empty when they cannot be compared.
std::optional<int> compareOwnedValues(const OwnedValue& a, const OwnedValue& b);

} // namespace orvane::platform::mapi
