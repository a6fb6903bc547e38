#include <orvane/platform/http/HttpConnection.h>
#include <orvane/platform/http/HttpGet.h>
#include <orvane/platform/http/HttpRequest.h>

namespace orvane::platform::http {

Outcome sendGet(const std::string& host, std::uint16_t port, std::string_view target,
                const Timeouts& timeouts) {
    HttpRequest request;
    request.host = host;
    request.port = port;
    request.target = std::string(target);
    const auto bytes = request.bytes();
    if (!bytes) {
        return {Phase::connect, Failure::badRequest, 0};
    }

    HttpConnection connection(timeouts);
    if (Outcome opened = connection.openServer(host, port); !opened.ok()) {
        return opened;
    }
    if (Outcome sent = connection.send(*bytes); !sent.ok()) {
        return sent;
    }
    return connection.receiveHeader();
}

} // namespace orvane::platform::http
