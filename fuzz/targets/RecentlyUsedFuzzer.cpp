// The desktop's recently-used list (recently-used.xbel) as any program on
// the desktop may have left it.
#include "orvane/platform/shell/RecentlyUsed.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto files = orvane::platform::shell::parseRecentlyUsed(bytes, &error);
    if (!files) {
        // A refused list always says why.
        if (error.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // Only local files, each an absolute path.
    for (const auto& file : *files) {
        if (file.path.empty() || file.path.front() != '/') {
            __builtin_trap();
        }
        // Programs are named, never blank.
        for (const auto& program : file.programs) {
            if (program.empty()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
