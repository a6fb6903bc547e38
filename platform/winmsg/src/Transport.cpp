#include "Transport.h"

#include "Datagram.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::platform::winmsg {

namespace {

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

UniqueFd datagramSocket(int extraFlags = 0) {
    return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | extraFlags, 0));
}

int connectTo(int fd, const std::string& path) {
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return ENAMETOOLONG;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return errno;
    }
    return 0;
}

bool enableCredentials(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) == 0;
}

// Waits for `events` on `fd` until the deadline; 0, ETIMEDOUT or errno.
int waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready > 0) {
            return 0;
        }
        if (ready == 0) {
            return ETIMEDOUT;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int sendWithin(int fd, std::span<const std::byte> datagram, Clock::time_point deadline) {
    for (;;) {
        if (::send(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        if (int error = waitFor(fd, POLLOUT, deadline); error != 0) {
            return error;
        }
    }
}

// Received descriptors would leak into this process; nobody here expects any.
void closePassedDescriptors(msghdr& header) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
            ::close(fd);
        }
    }
}

void readCredentials(msghdr& header, Transport::Received& out) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(c), sizeof(credentials));
            out.hasCredentials = true;
            out.uid = credentials.uid;
        }
    }
}

bool endpointWentAway(int error) {
    return error == ECONNREFUSED || error == ENOTCONN || error == ECONNRESET || error == EPIPE;
}

// A few connected sockets of one thread, most recently used first: a
// socket and a connect per message would cost several times the send.
class ConnectedSockets {
public:
    int find(const std::string& path) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&](const Entry& e) { return e.path == path; });
        if (it == entries_.end()) {
            return -1;
        }
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front().fd.get();
    }
    int keep(const std::string& path, UniqueFd fd) {
        if (entries_.size() == kCapacity) {
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), Entry{path, std::move(fd)});
        return entries_.front().fd.get();
    }
    void drop(const std::string& path) {
        std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
    }

private:
    static constexpr std::size_t kCapacity = 8;
    struct Entry {
        std::string path;
        UniqueFd fd;
    };
    std::vector<Entry> entries_;
};

// A socket connected to `path`; an answerable one has an unnamed address of
// its own so the receiver can reply, and being connected it takes datagrams
// from that receiver only.
Result<UniqueFd> connectedSocket(const std::string& path, bool answerable) {
    UniqueFd fd = datagramSocket();
    if (!fd) {
        return {errno, {}};
    }
    if (answerable) {
        sockaddr_un own{};
        own.sun_family = AF_UNIX;
        if (!enableCredentials(fd.get()) ||
            ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&own), sizeof(sa_family_t)) != 0) {
            return {errno, {}};
        }
    }
    if (int error = connectTo(fd.get(), path); error != 0) {
        return {error, {}};
    }
    return {0, std::move(fd)};
}

// Sends on the kept socket for `path`, or on a new one when there is none or
// the window behind it died or was made anew. The value is the socket used.
Result<int> sendConnected(ConnectedSockets& sockets, const std::string& path,
                          std::span<const std::byte> datagram, Clock::time_point deadline,
                          bool answerable) {
    if (const int fd = sockets.find(path); fd >= 0) {
        const int error = sendWithin(fd, datagram, deadline);
        if (!endpointWentAway(error)) {
            return {error, fd};
        }
        sockets.drop(path);
    }
    auto fresh = connectedSocket(path, answerable);
    if (!fresh) {
        return {fresh.error, -1};
    }
    if (int error = sendWithin(fresh.value.get(), datagram, deadline); error != 0) {
        return {error, -1};
    }
    return {0, sockets.keep(path, std::move(fresh.value))};
}

} // namespace

Result<UniqueFd> Transport::bind(const std::string& path) {
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return {ENAMETOOLONG, {}};
    }
    UniqueFd fd = datagramSocket(SOCK_NONBLOCK);
    if (!fd || !enableCredentials(fd.get())) {
        return {errno, {}};
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        return {errno, {}};
    }
    return {0, std::move(fd)};
}

int Transport::probe(const std::string& path) {
    UniqueFd fd = datagramSocket();
    if (!fd) {
        return errno;
    }
    return connectTo(fd.get(), path);
}

Status Transport::post(const std::string& path, std::span<const std::byte> datagram,
                       Clock::time_point deadline) {
    thread_local ConnectedSockets posters;
    return {sendConnected(posters, path, datagram, deadline, false).error};
}

Result<LResult> Transport::request(const std::string& path, std::span<const std::byte> datagram,
                                   std::uint32_t sequence, Clock::time_point deadline) {
    // Replies to earlier requests that timed out may still come in on a
    // kept socket; the sequence number tells them apart.
    thread_local ConnectedSockets requesters;
    const auto sent = sendConnected(requesters, path, datagram, deadline, true);
    if (!sent) {
        return {sent.error, 0};
    }
    const int fd = sent.value;
    Received reply;
    for (;;) {
        if (int error = waitFor(fd, POLLIN, deadline); error != 0) {
            return {error, 0};
        }
        if (!receive(fd, reply)) {
            continue;
        }
        if (reply.truncated || !reply.hasCredentials || reply.uid != ::geteuid()) {
            continue;
        }
        const auto header = Datagram::decode(reply.bytes());
        if (header && header->type == DatagramType::reply && header->sequence == sequence) {
            return {0, header->lParam};
        }
    }
}

bool Transport::receive(int fd, Received& out) {
    if (!out.buffer) {
        out.buffer = std::make_unique_for_overwrite<std::byte[]>(kMaxDatagramSize);
    }
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int) * 8)];
    iovec io{out.buffer.get(), kMaxDatagramSize};
    msghdr header{};
    header.msg_name = &out.from;
    header.msg_namelen = sizeof(out.from);
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t size = -1;
    do {
        size = ::recvmsg(fd, &header, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    } while (size < 0 && errno == EINTR);
    if (size < 0) {
        return false;
    }
    closePassedDescriptors(header);
    out.hasCredentials = false;
    readCredentials(header, out);
    out.fromLength = header.msg_namelen;
    out.truncated = static_cast<std::size_t>(size) > kMaxDatagramSize;
    out.size = std::min(static_cast<std::size_t>(size), kMaxDatagramSize);
    return true;
}

void Transport::reply(int fd, const sockaddr_un& to, socklen_t toLength,
                      std::span<const std::byte> datagram) {
    // An unnamed sender cannot be answered.
    if (toLength <= sizeof(sa_family_t)) {
        return;
    }
    ::sendto(fd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&to), toLength);
}

} // namespace orvane::platform::winmsg
