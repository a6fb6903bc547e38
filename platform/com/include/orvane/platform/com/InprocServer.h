#pragma once

// The host's side of a library that serves classes in process: it is loaded
// once, asked for class factories by class identifier, and unloaded only when
// it says that no object of it is left.

#include <filesystem>
#include <memory>
#include <orvane/platform/com/ClassFactory.h>
#include <orvane/platform/com/ComPtr.h>
#include <orvane/platform/com/HResult.h>
#include <string>
#include <utility>

namespace orvane::platform::com {

// The four exports every such library has, with C names.
using CanUnloadNowFunction = HResult (*)();
using GetClassObjectFunction = HResult (*)(const Guid* clsid, const Guid* iid, void** object);
using RegisterServerFunction = HResult (*)();

class InprocServer {
public:
    // Nothing, with `error` set, when the library cannot be loaded or lacks
    // one of the exports.
    static std::unique_ptr<InprocServer> load(const std::filesystem::path& library,
                                              std::string& error);
    // Unloads the library only when it has no object left.
    ~InprocServer();
    InprocServer(const InprocServer&) = delete;
    InprocServer& operator=(const InprocServer&) = delete;

    HResult canUnloadNow() const { return canUnloadNow_(); }
    HResult getClassObject(const Guid& clsid, const Guid& iid, void** object) const {
        return getClassObject_(&clsid, &iid, object);
    }
    HResult registerServer() const { return registerServer_(); }
    HResult unregisterServer() const { return unregisterServer_(); }

    // A new object of the class, through its factory, as the interface asked for.
    template <class Interface>
    HResult createInstance(const Guid& clsid, const Guid& iid, ComPtr<Interface>& object) const {
        ComPtr<ClassFactory> factory;
        const HResult result = getClassObject(clsid, kIidClassFactory, factory.out());
        if (result != kOk) {
            return result;
        }
        return factory->createInstance(nullptr, iid, object.out());
    }

private:
    explicit InprocServer(void* handle) : handle_(handle) {}

    void* handle_ = nullptr;
    CanUnloadNowFunction canUnloadNow_ = nullptr;
    GetClassObjectFunction getClassObject_ = nullptr;
    RegisterServerFunction registerServer_ = nullptr;
    RegisterServerFunction unregisterServer_ = nullptr;
};

} // namespace orvane::platform::com
