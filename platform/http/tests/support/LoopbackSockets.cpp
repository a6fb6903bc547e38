#include "LoopbackSockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <orvane/platform/http/ServerSocket.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::platform::http::testing {
namespace {

int listenOnSocket(const std::filesystem::path& file) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (file.empty() || file.native().size() >= sizeof address.sun_path) {
        throw std::runtime_error("test server has no runtime folder for its socket: " +
                                 file.string());
    }
    std::strcpy(address.sun_path, file.c_str());
    // Left by a test server that was killed.
    ::unlink(file.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0) {
        throw std::runtime_error("test server cannot listen on " + file.string() + ": " +
                                 std::strerror(errno));
    }
    return fd;
}

} // namespace

LoopbackListener::LoopbackListener() {
    tcp_.reset(listenOnLoopback(port_));
    const int flags = ::fcntl(tcp_.get(), F_GETFL);
    ::fcntl(tcp_.get(), F_SETFL, flags | O_NONBLOCK);
    socketFile_ = serverSocket(port_);
    local_.reset(listenOnSocket(socketFile_));
}

LoopbackListener::~LoopbackListener() {
    ::unlink(socketFile_.c_str());
}

void LoopbackListener::shutdown() {
    ::shutdown(tcp_.get(), SHUT_RDWR);
    ::shutdown(local_.get(), SHUT_RDWR);
}

int LoopbackListener::accept(std::chrono::steady_clock::time_point deadline, int stopFd) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return -1;
        }
        const auto wait = std::min<long long>(left.count(), 60000);
        pollfd entries[3] = {
            {tcp_.get(), POLLIN, 0}, {local_.get(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(entries, stopFd < 0 ? 2 : 3, static_cast<int>(wait));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0 || (stopFd >= 0 && entries[2].revents != 0)) {
            return -1;
        }
        for (const pollfd& entry : {entries[0], entries[1]}) {
            if (entry.revents == 0) {
                continue;
            }
            const int fd = ::accept4(entry.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                return fd;
            }
            // Shut down: the listener stays readable with nothing to accept.
            if (errno != EINTR && errno != ECONNABORTED) {
                return -1;
            }
        }
    }
}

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
