#pragma once

// Starting and ending a test's use of the crawl core.

#include "RecordingProxy.h"
#include "orvane/mailweir/Mailweir.h"

namespace orvane::testing {

// The crawl core gets this proxy, with a reference of its own, whenever it
// asks for one.
inline void serveProxy(RecordingProxy& proxy) {
    Mailweir::setProxyFactory([&proxy] {
        proxy.addReference();
        return &proxy;
    });
}

// Ends the crawl and every use of the mail system a test left behind, and
// takes the proxy factory back.
inline void endCrawlerUse() {
    Mailweir::deinitTroll();
    while (Mailweir::userCount() > 0) {
        Mailweir::deinitMAPI();
    }
    Mailweir::setProxyFactory(nullptr);
}

} // namespace orvane::testing
