// A Java runtime's release file as the launcher reads it: the version it
// names, and the feature release of that version, which decides whether the
// server's runtime keeps a class-data archive.
#include "orvane/launcher/JavaRegistration.h"
#include "orvane/launcher/JavaRuntime.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto version = orvane::launcher::javaVersionFromRelease(text)) {
        (void)orvane::launcher::javaFeatureRelease(*version);
    }
    return 0;
}
