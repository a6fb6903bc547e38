#include "LoopbackSockets.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace orvane::platform::http::testing {

int listenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(std::string("test server cannot listen on 127.0.0.1: ") +
                                 std::strerror(errno));
    }
    port = ntohs(address.sin_port);
    return fd;
}

std::size_t announcedLength(const std::string& header) {
    const std::string name = "content-length:";
    std::string lower;
    for (char c : header) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = lower.find(name);
    if (at == std::string::npos) {
        return 0;
    }
    return std::stoul(header.substr(at + name.size()));
}

} // namespace orvane::platform::http::testing
