#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpHeader.h>
#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/runtime/Deadline.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::platform::http {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Headers are short: reading them in small pieces spares every exchange a
// large allocation that is mostly zero-filled and thrown away. What comes
// after the header in the same piece is the start of the body.
constexpr std::size_t kHeaderChunk = 4 * 1024;

std::optional<in_addr> resolveIPv4(const std::string& host) {
    in_addr address{};
    if (host == "localhost") {
        address.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

// A reset, an abort and a write into a connection the peer has already
// dropped all mean the same to callers: the peer is gone.
Failure failureOf(int error) {
    switch (error) {
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return Failure::reset;
    case ECONNREFUSED:
    case ENOENT: // no socket: its server has ended
        return Failure::refused;
    case EAGAIN: // a local listener's backlog stayed full
    case ETIMEDOUT:
        return Failure::timedOut;
    default:
        return Failure::system;
    }
}

Outcome failed(Phase phase, Failure failure, int error = 0) {
    return {phase, failure, error};
}
Outcome succeeded(Phase phase) {
    return {phase, Failure::none, 0};
}
Outcome failedWithErrno(Phase phase) {
    return failed(phase, failureOf(errno), errno);
}

// Where the header section ends: just after the first empty line. Lines
// may end in CRLF or in a bare LF. Only LFs at `from` or later are looked
// at, so a header that arrives in many small pieces is searched once.
std::size_t headerEnd(std::string_view received, std::size_t from) {
    for (std::size_t lf = received.find('\n', from); lf != std::string_view::npos;
         lf = received.find('\n', lf + 1)) {
        if (lf >= 1 && received[lf - 1] == '\n') {
            return lf + 1;
        }
        if (lf >= 2 && received[lf - 1] == '\r' && received[lf - 2] == '\n') {
            return lf + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

HttpConnection::HttpConnection(const Timeouts& timeouts, std::size_t maxBodySize)
    : timeouts_(timeouts), maxBodySize_(maxBodySize) {}

void HttpConnection::startExchange() {
    deadline_ = deadlineAfter(timeouts_.total);
    header_.clear();
    early_.clear();
    answerBegun_ = false;
    reusable_ = false;
}

bool HttpConnection::reuse(const Timeouts& timeouts) {
    if (!fd_ || !reusable_) {
        return false;
    }
    pollfd entry{fd_.get(), POLLIN, 0};
    if (::poll(&entry, 1, 0) != 0) {
        return false;
    }
    timeouts_ = timeouts;
    startExchange();
    return true;
}

Outcome HttpConnection::waitUntilReady(Phase phase, short events,
                                       std::chrono::milliseconds timeout) {
    const auto deadline = std::min(deadlineAfter(timeout), deadline_);
    for (;;) {
        const int left = millisecondsUntil(deadline);
        if (left <= 0) {
            return failed(phase, Failure::timedOut);
        }
        pollfd entry{fd_.get(), events, 0};
        const int ready = ::poll(&entry, 1, left);
        if (ready > 0) {
            return succeeded(phase);
        }
        if (ready < 0 && errno != EINTR) {
            return failedWithErrno(phase);
        }
    }
}

Outcome HttpConnection::open(const std::string& host, std::uint16_t port) {
    startExchange();
    fd_.reset();
    const auto address = resolveIPv4(host);
    if (!address) {
        return failed(Phase::connect, Failure::badAddress);
    }
    fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd_) {
        return failedWithErrno(Phase::connect);
    }

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr = *address;
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        return succeeded(Phase::connect);
    }
    if (errno != EINPROGRESS) {
        return failedWithErrno(Phase::connect);
    }

    const Outcome ready = waitUntilReady(Phase::connect, POLLOUT, timeouts_.connect);
    if (!ready.ok()) {
        return ready;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return failedWithErrno(Phase::connect);
    }
    if (error != 0) {
        return failed(Phase::connect, failureOf(error), error);
    }
    return succeeded(Phase::connect);
}

Outcome HttpConnection::openLocal(const std::filesystem::path& socket) {
    startExchange();
    fd_.reset();
    sockaddr_un peer{};
    peer.sun_family = AF_UNIX;
    const std::string& path = socket.native();
    if (path.empty() || path.size() >= sizeof peer.sun_path) {
        return failed(Phase::connect, Failure::badAddress);
    }
    std::memcpy(peer.sun_path, path.c_str(), path.size() + 1);
    fd_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd_) {
        return failedWithErrno(Phase::connect);
    }
    // A local connect waits only while the listener's backlog is full; the
    // send time-out bounds that wait, since a non-blocking connect would
    // fail at once instead.
    const int left =
        std::max(1, millisecondsUntil(std::min(deadlineAfter(timeouts_.connect), deadline_)));
    timeval limit{left / 1000, (left % 1000) * 1000};
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int connected = 0;
    while ((connected =
                ::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer)) != 0 &&
           errno == EINTR) {
    }
    if (connected != 0) {
        return failedWithErrno(Phase::connect);
    }
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd_.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return failedWithErrno(Phase::connect);
    }
    if (credentials.uid != ::geteuid()) {
        fd_.reset();
        return failed(Phase::connect, Failure::notOwner);
    }
    const int flags = ::fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return failedWithErrno(Phase::connect);
    }
    return succeeded(Phase::connect);
}

Outcome HttpConnection::openServer(const std::string& host, std::uint16_t port) {
    const auto address = resolveIPv4(host);
    if (address && (ntohl(address->s_addr) >> 24) == IN_LOOPBACKNET) {
        const auto socket = serverSocket(port);
        if (socket.empty()) {
            startExchange();
            fd_.reset();
            return failed(Phase::connect, Failure::badAddress);
        }
        return openLocal(socket);
    }
    return open(host, port);
}

Outcome HttpConnection::send(std::string_view bytes) {
    // Most requests fit in the socket's buffer at once: wait only when it
    // is full.
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            return failedWithErrno(Phase::send);
        }
        const Outcome ready = waitUntilReady(Phase::send, POLLOUT, timeouts_.send);
        if (!ready.ok()) {
            return ready;
        }
    }
    return succeeded(Phase::send);
}

Outcome HttpConnection::readSome(Phase phase, std::chrono::milliseconds timeout, std::string& into,
                                 std::size_t limit, std::size_t chunk, bool& atEnd) {
    atEnd = false;
    for (;;) {
        const Outcome ready = waitUntilReady(phase, POLLIN, timeout);
        if (!ready.ok()) {
            return ready;
        }
        const std::size_t old = into.size();
        // One byte beyond the limit tells "exactly at the cap" from "above".
        const std::size_t room = std::min(chunk, limit + 1 - old);
        into.resize(old + room);
        const ssize_t got = ::recv(fd_.get(), into.data() + old, room, 0);
        into.resize(old + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got < 0) {
            return failedWithErrno(phase);
        }
        atEnd = got == 0;
        if (into.size() > limit) {
            return failed(phase, Failure::tooLarge);
        }
        return succeeded(phase);
    }
}

Outcome HttpConnection::receiveHeader() {
    // Read straight into header_, which keeps its room from one exchange on
    // a kept connection to the next.
    std::string& received = header_;
    for (;;) {
        // The server may think as long as it likes before it answers; once
        // the answer has begun, it must keep coming.
        const auto timeout = received.empty() ? timeouts_.header : timeouts_.body;
        const std::size_t searched = received.size();
        bool atEnd = false;
        const Outcome read =
            readSome(Phase::header, timeout, received, kMaxHeaderSize, kHeaderChunk, atEnd);
        answerBegun_ = answerBegun_ || !received.empty();
        const std::size_t end = headerEnd(received, searched);
        if (end != std::string::npos) {
            early_.assign(received, end);
            received.resize(end);
            return succeeded(Phase::header);
        }
        if (!read.ok() || atEnd) {
            received.clear();
            return read.ok() ? failed(Phase::header, Failure::closed) : read;
        }
    }
}

Outcome HttpConnection::receiveBody(std::string& body) {
    // Copied, not moved: both keep their room, so that a caller that reads
    // many large answers into one string allocates (and faults in) that
    // room once, not once an answer.
    body.assign(early_);
    early_.clear();
    if (findHeaderField(header_, "Transfer-Encoding")) {
        body.clear();
        return failed(Phase::body, Failure::transferCoding);
    }
    const ContentLength length = findContentLength(header_, maxBodySize_);
    switch (length.kind) {
    case ContentLength::Kind::invalid:
        body.clear();
        return failed(Phase::body, Failure::badContentLength);
    case ContentLength::Kind::tooLarge:
        body.clear();
        return failed(Phase::body, Failure::tooLarge);
    case ContentLength::Kind::absent:
    case ContentLength::Kind::valid:
        break;
    }
    if (length.kind == ContentLength::Kind::absent) {
        const Outcome read = readToEnd(body);
        // A part of a body is no body: callers must not mistake it for one.
        if (!read.ok()) {
            body.clear();
        }
        return read;
    }
    bool overrun = false;
    const Outcome read = readExactly(body, length.value, overrun);
    if (!read.ok()) {
        body.clear();
        return read;
    }
    reusable_ = !overrun && keepsConnection(header_);
    return read;
}

Outcome HttpConnection::readExactly(std::string& body, std::size_t length, bool& overrun) {
    // Short answers usually came whole with the header and need no room.
    if (body.size() < length) {
        body.reserve(length + 1);
    }
    while (body.size() < length) {
        bool atEnd = false;
        const Outcome read = readSome(Phase::body, timeouts_.body, body, length, kReadChunk, atEnd);
        if (read.failure == Failure::tooLarge) {
            break;
        }
        if (!read.ok()) {
            return read;
        }
        if (atEnd) {
            return failed(Phase::body, Failure::closed);
        }
    }
    // Bytes past the announced length belong to no answer; drop them, and
    // with them the connection, whose next answer could not be told apart.
    overrun = body.size() > length;
    body.resize(length);
    return succeeded(Phase::body);
}

Outcome HttpConnection::readToEnd(std::string& body) {
    if (body.size() > maxBodySize_) {
        return failed(Phase::body, Failure::tooLarge);
    }
    for (;;) {
        bool atEnd = false;
        const Outcome read =
            readSome(Phase::body, timeouts_.body, body, maxBodySize_, kReadChunk, atEnd);
        if (!read.ok() || atEnd) {
            return read;
        }
    }
}

} // namespace orvane::platform::http
