#pragma once

#include <functional>
#include <memory>
#include <orvane/server/VovavAroziProxy.h>
#include <string>
#include <vestrel/BaseError.h>
#include <vestrel/Ref.h>

namespace orvane::app {

// One connection's server interface and its attachment to the server. The
// program's link talks XML-RPC to the data server (makeRpcServerLink);
// tests that need no data server give a scripted one.
class ServerLink {
public:
    virtual ~ServerLink() = default;
    // The interface, counted: a fetch that holds it outlives the link.
    virtual vestrel::Ref<VovavAroziProxy> server() const = 0;
    // Registers the interface's signal catcher with the server at url. A
    // failed attach leaves the link detached.
    virtual vestrel::BaseError* attach(const std::string& url) = 0;
    virtual vestrel::BaseError* detach() = 0;
};

// Makes a new link for every connection.
using ServerLinkFactory = std::function<std::unique_ptr<ServerLink>()>;

// A link over a new VovavAroziRPCProxy.
std::unique_ptr<ServerLink> makeRpcServerLink();

} // namespace orvane::app
