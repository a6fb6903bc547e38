// The launcher's command-line tokeniser.
#include "orvane/launcher/LaunchOptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orvane::launcher::parseCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
