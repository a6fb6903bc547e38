#include "orvane/app/ServerLink.h"

#include <orvane/rpc/VovavAroziRPCProxy.h>

namespace orvane::app {

namespace {

class RpcServerLink : public ServerLink {
public:
    vestrel::Ref<VovavAroziProxy> server() const override {
        return vestrel::Ref<VovavAroziProxy>::retain(proxy_.get());
    }
    vestrel::BaseError* attach(const std::string& url) override {
        return proxy_->attachToInterface(url.c_str());
    }
    vestrel::BaseError* detach() override { return proxy_->detachFromInterface(); }

private:
    vestrel::Ref<VovavAroziRPCProxy> proxy_ =
        vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
};

} // namespace

std::unique_ptr<ServerLink> makeRpcServerLink() {
    return std::make_unique<RpcServerLink>();
}

} // namespace orvane::app
