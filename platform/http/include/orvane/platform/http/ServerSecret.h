#pragma once

// What the data server asks of its clients: any local user can reach its
// loopback port, but only its own user can read the secret it writes into
// the private runtime folder when it starts, one file per port.

#include <cstdint>
#include <filesystem>
#include <orvane/platform/runtime/ServerSecretFile.h>
#include <string>

namespace orvane::platform::http {

// The request header that carries the secret.
inline constexpr const char* kSecretHeader = "Orvane-Secret";

// The secret's file for the server on this port in the given folder.
using platform::serverSecretFile;

// The secret in a server's file; empty when there is none, or the file is
// not a plain file of this user's alone.
std::string readServerSecret(const std::filesystem::path& file);

// The secret of the server on this port, read from the runtime folder the
// environment names, anew on every call (a restarted server writes a new
// one).
std::string serverSecret(std::uint16_t port);

} // namespace orvane::platform::http
