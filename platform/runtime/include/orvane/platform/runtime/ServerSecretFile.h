#pragma once

// Where the data server writes the secret its clients send: one file per
// port in the private runtime folder. Its readers and the cleanup after a
// killed server name it alike.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::platform {

inline std::filesystem::path serverSecretFile(const std::filesystem::path& runtimeFolder,
                                              std::uint16_t port) {
    return runtimeFolder / ("server-" + std::to_string(port) + ".secret");
}

} // namespace orvane::platform
