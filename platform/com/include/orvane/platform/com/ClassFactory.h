#pragma once

#include <orvane/platform/com/Guid.h>
#include <orvane/platform/com/HResult.h>
#include <orvane/platform/com/Unknown.h>

namespace orvane::platform::com {

inline constexpr Guid kIidClassFactory = Guid::parse("{00000001-0000-0000-C000-000000000046}");

class ClassFactory : public Unknown {
public:
    virtual HResult createInstance(Unknown* outer, const Guid& iid, void** object) = 0;
    virtual HResult lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// What a library's DllGetClassObject answers for one of its classes: the
// factory when the class is `served`, kClassNotAvailable for any other.
inline HResult classObjectOf(ClassFactory& factory, const Guid& served, const Guid* clsid,
                             const Guid* iid, void** object) {
    if (object == nullptr || clsid == nullptr || iid == nullptr) {
        return kPointer;
    }
    *object = nullptr;
    if (*clsid != served) {
        return kClassNotAvailable;
    }
    return factory.queryInterface(*iid, object);
}

} // namespace orvane::platform::com
