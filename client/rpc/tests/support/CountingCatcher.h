#pragma once

#include "orvane/model/VovavAroziSignalCatcher.h"

namespace orvane::testing {

// A catcher that counts its releases and tells when the proxy that owns it
// deletes it. It names the stand-in's thrower and a window.
class CountingCatcher : public VovavAroziSignalCatcher {
public:
    CountingCatcher(int& released, bool& destroyed) : released_(released), destroyed_(destroyed) {
        setAgentName(u"com.vestrel.xmlrpc.FlarepostThrower");
        setLongProperty("HWND", 0x1201);
        setLongProperty("MessageID", 1026);
    }
    ~CountingCatcher() override { destroyed_ = true; }
    vestrel::BaseError* prepareCatcher() override { return nullptr; }
    vestrel::BaseError* releaseCatcher() override {
        ++released_;
        return nullptr;
    }

private:
    int& released_;
    bool& destroyed_;
};

} // namespace orvane::testing
