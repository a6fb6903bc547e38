// A ".desktop" file found where a shortcut is expected: its "Link" entry and
// the file:// URL it points to.
#include "orvane/platform/shell/Shortcut.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path* shortcut = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "orvane-shortcut-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    shortcut = new std::filesystem::path(std::filesystem::path(folder) / "link.desktop");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(*shortcut, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    using namespace orvane::platform::shell;
    shortcutKind(*shortcut);
    std::string target;
    // A resolved target is always an absolute path.
    if (shortcutTarget(*shortcut, target) == kShortcutResolved && !target.starts_with('/')) {
        __builtin_trap();
    }
    return 0;
}
