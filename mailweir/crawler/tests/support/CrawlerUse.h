#pragma once

// Starting and ending a test's use of the crawl core.

#include "RecordingProxy.h"
#include "orvane/mailweir/Mailweir.h"
#include "orvane/server/FolderRecord.h"

#include <vector>

namespace orvane::testing {

// The crawl core gets this proxy, with a reference of its own, whenever it
// asks for one.
inline void serveProxy(RecordingProxy& proxy) {
    Mailweir::setProxyFactory([&proxy] {
        proxy.addReference();
        return &proxy;
    });
}

// The folders the crawl takes, as the agent's TrollFolders property names
// them: paths below the store ("Mailbox/Inbox").
inline void chooseFolders(RecordingProxy& proxy, const std::vector<std::u16string>& paths) {
    std::vector<FolderRecord> records;
    for (const std::u16string& path : paths) {
        FolderRecord record;
        record.path = path;
        record.name = path.substr(path.rfind(u'/') + 1);
        records.push_back(record);
    }
    proxy.setProperty(u"TrollFolders", encodeFolderRecords(records));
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
