#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <orvane/rpc/ServerInfo.h>
#include <string_view>

namespace orvane {
namespace {

constexpr std::size_t kMaxHost = 255;
constexpr std::size_t kMaxPathPart = 2047;

bool isHostCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// Path and query go into the request line as they stand, so neither may
// hold a blank or a control character.
bool isPathText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool startsWithHttpScheme(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    return url.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

bool splitAuthority(std::string_view authority, ServerInfo& info) {
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.size() > kMaxHost ||
        !std::all_of(host.begin(), host.end(), isHostCharacter))
        return false;
    info.host = std::string(host);
    if (colon == std::string_view::npos)
        return true;
    const auto port = parsePort(authority.substr(colon + 1));
    if (!port)
        return false;
    info.port = *port;
    return true;
}

bool splitUrl(std::string_view url, ServerInfo& info) {
    if (!startsWithHttpScheme(url))
        return false;
    url.remove_prefix(7);
    url = url.substr(0, url.find('#'));

    const std::size_t authorityEnd = std::min(url.find('/'), url.find('?'));
    if (!splitAuthority(url.substr(0, authorityEnd), info))
        return false;
    if (authorityEnd == std::string_view::npos)
        url = {};
    else
        url.remove_prefix(authorityEnd);

    const std::size_t queryStart = url.find('?');
    std::string_view path = url.substr(0, queryStart);
    const std::string_view query =
        queryStart == std::string_view::npos ? std::string_view{} : url.substr(queryStart);
    if (path.size() > kMaxPathPart || query.size() > kMaxPathPart || !isPathText(url))
        return false;
    if (path.empty())
        path = "/";
    info.scheme = kSchemeHttp;
    info.path = std::string(path) + std::string(query);
    return true;
}

} // namespace

std::unique_ptr<ServerInfo> newServerInfo(xmlrpc_env* env, const char* url) {
    std::unique_ptr<ServerInfo> info;
    try {
        info = std::make_unique<ServerInfo>();
    } catch (const std::bad_alloc&) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR,
                             "Couldn't allocate memory for xmlrpc_server_info");
        return nullptr;
    }
    try {
        info->serverUrl = url == nullptr ? "" : url;
    } catch (const std::bad_alloc&) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR, "Couldn't allocate memory for server URL");
        return nullptr;
    }
    if (url == nullptr || !splitUrl(url, *info)) {
        xmlrpc_env_set_fault(env, XMLRPC_INTERNAL_ERROR, "Couldn't parse server URL");
        return nullptr;
    }
    return info;
}

void freeServerInfo(std::unique_ptr<ServerInfo> info) {
    info.reset();
}

} // namespace orvane
