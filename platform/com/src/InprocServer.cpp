#include "orvane/platform/com/InprocServer.h"

#include <dlfcn.h>

namespace orvane::platform::com {

namespace {

template <class Function> bool resolve(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

std::unique_ptr<InprocServer> InprocServer::load(const std::filesystem::path& library,
                                                 std::string& error) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load " + library.string();
        return nullptr;
    }
    std::unique_ptr<InprocServer> server(new InprocServer(handle));
    if (!resolve(handle, "DllCanUnloadNow", server->canUnloadNow_) ||
        !resolve(handle, "DllGetClassObject", server->getClassObject_) ||
        !resolve(handle, "DllRegisterServer", server->registerServer_) ||
        !resolve(handle, "DllUnregisterServer", server->unregisterServer_)) {
        error = library.string() + " is not an in-process server";
        return nullptr;
    }
    return server;
}

InprocServer::~InprocServer() {
    // A library with live objects stays loaded: their code must not go away.
    if (canUnloadNow_ == nullptr || canUnloadNow_() == kOk) {
        ::dlclose(handle_);
    }
}

} // namespace orvane::platform::com
