#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The port ORVANE_STANDIN_PORT names (the port a launched server listens on
// too); nothing when it is unset or not a port number.
std::optional<std::uint16_t> serverPortFromEnvironment();
// The URL of a server on this machine at that port; empty for the default.
std::string serverUrlFromEnvironment();
// The XML-RPC endpoint of a server on this machine at a port.
std::string localServerUrl(std::uint16_t port);

} // namespace orvane
