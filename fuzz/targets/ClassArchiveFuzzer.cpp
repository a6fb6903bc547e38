// The start of the server's class-data archive as the launcher checks it
// before a start: a file the runtime left, or whatever a damaged disk holds.
#include "orvane/launcher/ClassArchive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orvane::launcher::startsAsClassArchive(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
