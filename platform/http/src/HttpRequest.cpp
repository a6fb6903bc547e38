#include <algorithm>
#include <orvane/platform/http/HttpRequest.h>
#include <orvane/platform/http/ServerSecret.h>

namespace orvane::platform::http {
namespace {

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Header values may hold blanks but never a line break or other control.
bool isFieldValue(const std::string& text) {
    return std::none_of(text.begin(), text.end(), isControl);
}

// Request-line parts and the host may hold neither controls nor blanks.
bool isToken(const std::string& text) {
    return !text.empty() &&
           std::none_of(text.begin(), text.end(), [](char c) { return isControl(c) || c == ' '; });
}

std::string hostField(const HttpRequest& request) {
    if (request.port == 80) {
        return request.host;
    }
    return request.host + ":" + std::to_string(request.port);
}

} // namespace

std::optional<std::string> HttpRequest::bytes() const {
    if (!isToken(method) || !isToken(host) || !isToken(target) || target.front() != '/') {
        return std::nullopt;
    }
    if (!isFieldValue(userAgent) || !isFieldValue(contentType) || !isFieldValue(secret)) {
        return std::nullopt;
    }

    std::string out = method + " " + target + " HTTP/1.1\r\n";
    out += "Host: " + hostField(*this) + "\r\n";
    if (!userAgent.empty()) {
        out += "User-Agent: " + userAgent + "\r\n";
    }
    if (!contentType.empty()) {
        out += "Content-Type: " + contentType + "\r\n";
    }
    if (!secret.empty()) {
        out += std::string(kSecretHeader) + ": " + secret + "\r\n";
    }
    if (method == "POST" || !body.empty()) {
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    if (!keepConnection) {
        out += "Connection: close\r\n";
    }
    out += "\r\n";
    out += body;
    return out;
}

} // namespace orvane::platform::http
