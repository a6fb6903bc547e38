#pragma once

#include "orvane/platform/mapi/MapiTypes.h"

#include <atomic>
#include <cstring>
#include <span>

namespace orvane::platform::mapi::engine {

inline bool sameIid(const IID& a, const IID& b) {
    return &a == &b || std::strcmp(a.name, b.name) == 0;
}

// Reference counting and QueryInterface for one interface and its bases,
// named by their identifiers.
template <typename Interface> class ComObject : public Interface {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (object == nullptr) {
            return MAPI_E_INVALID_PARAMETER;
        }
        for (const IID* known : interfaces()) {
            if (sameIid(*known, iid)) {
                AddRef();
                *object = static_cast<Interface*>(this);
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual std::span<const IID* const> interfaces() const = 0;

private:
    std::atomic<ULONG> references_{1};
};

} // namespace orvane::platform::mapi::engine
