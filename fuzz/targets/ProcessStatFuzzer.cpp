// A line of /proc/<pid>/stat, whose process name another program chooses.
#include "ProcessStat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)orvane::platform::process::parentInStatLine(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
