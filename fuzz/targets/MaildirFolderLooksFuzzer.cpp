// Feeds arbitrary bytes to the reader of a store's folder looks, as the
// file in the user's cache folder is read at a start (any program of the
// user may have written it), and checks that what it keeps is written back
// and read again the same.

#include "FolderLooks.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::platform::mapi::maildir::FolderLooks;
    const auto looks =
        FolderLooks::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto again = FolderLooks::parse(FolderLooks::format(looks));
    if (again.size() != looks.size()) {
        __builtin_trap();
    }
    for (const auto& [dir, look] : looks) {
        const auto found = again.find(dir);
        if (found == again.end() || found->second.cur != look.cur ||
            found->second.fresh != look.fresh || found->second.count != look.count ||
            found->second.curCount != look.curCount || found->second.newest != look.newest ||
            found->second.takenAt != look.takenAt) {
            __builtin_trap();
        }
    }
    return 0;
}
