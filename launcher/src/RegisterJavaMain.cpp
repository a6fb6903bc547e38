// register_java: records the Java runtimes installed on this machine in the
// current user's registry, where startup looks for them.
//   register_java [FOLDER]    (default /usr/lib/jvm)

#include <cstdio>
#include <orvane/launcher/JavaRegistration.h>
#include <vestrel/TextEncoding.h>

int main(int argc, char** argv) {
    namespace registry = orvane::platform::registry;
    using namespace orvane::launcher;
    if (argc > 2) {
        std::fprintf(stderr, "usage: register_java [FOLDER]\n");
        return 2;
    }
    const auto runtimes = findInstalledRuntimes(argc == 2 ? argv[1] : systemJavaFolder);
    const auto result =
        registerRuntimes(registry::RegistryKey::root(registry::RootKey::currentUser), runtimes);
    if (result != registry::kErrorSuccess) {
        std::fprintf(stderr, "register_java: cannot write the registry (error %u)\n", result);
        if (const auto& detail = registry::lastErrorDetail(); !detail.empty()) {
            std::fprintf(stderr, "register_java: %s\n",
                         vestrel::toNarrow(detail, vestrel::kEncodingUtf8).c_str());
        }
        return 1;
    }
    for (const auto& runtime : runtimes) {
        std::printf("Java %s: %s\n",
                    vestrel::toNarrow(runtime.version, vestrel::kEncodingUtf8).c_str(),
                    runtime.javaHome.c_str());
    }
    return 0;
}
