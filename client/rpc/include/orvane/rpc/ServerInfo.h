#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <xmlrpc-c/base.h>

namespace orvane {

// Scheme number of an "http" URL; it doubles as the number of the HTTP
// service the call connects to.
inline constexpr int kSchemeHttp = 3;

// Where the calls of one attached proxy go.
struct ServerInfo {
    std::string serverUrl; // the URL as given
    int scheme = kSchemeHttp;
    std::string host; // at most 255 characters
    std::uint16_t port = 80;
    std::string path; // URL path followed directly by its query text
};

// Splits an "http://host[:port][/path][?query]" URL. A URL that does not
// split, or one whose parts are too long or hold blanks or controls, sets
// fault -500 "Couldn't parse server URL" and returns null. A "#fragment"
// is never sent to the server and is dropped.
std::unique_ptr<ServerInfo> newServerInfo(xmlrpc_env* env, const char* url);

void freeServerInfo(std::unique_ptr<ServerInfo> info);

} // namespace orvane
