#include "orvane/rpc/ServerAddress.h"

#include <cstdlib>

namespace orvane {

std::optional<std::uint16_t> serverPortFromEnvironment() {
    const char* port = std::getenv("ORVANE_STANDIN_PORT");
    if (port == nullptr || *port == '\0') {
        return std::nullopt;
    }
    const std::string text(port);
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < 1 || std::stoi(text) > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoi(text));
}

std::string serverUrlFromEnvironment() {
    const auto port = serverPortFromEnvironment();
    return port ? localServerUrl(*port) : std::string();
}

std::string localServerUrl(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/XMLRPC/RPC";
}

} // namespace orvane
