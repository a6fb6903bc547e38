#pragma once

// Where this user's programs reach their own data server: a socket in the
// private runtime folder, one per port the server is known by. Only this
// user can enter the folder, and the connection checks that the server at
// its other end runs as this user, so a call never reaches another user's
// listener, nor can another user flood the server away from its programs.

#include <cstdint>
#include <filesystem>

namespace orvane::platform::http {

// The socket of the server known by this port in the given runtime folder.
std::filesystem::path serverSocketFile(const std::filesystem::path& runtimeFolder,
                                       std::uint16_t port);

// The socket of this user's server known by this port, in the runtime folder
// the environment names once it has passed its check; empty when there is
// no such folder.
std::filesystem::path serverSocket(std::uint16_t port);

} // namespace orvane::platform::http
