#pragma once

// Mail messages the server names by URL, brought into it again. A mail
// message of a crawled folder is added; one that is gone for good, or whose
// folder is not crawled, is for the server to drop; one that cannot be read
// for now, or is not mail, is left as the server has it. One the server could
// not store is not synced: it waits in the unstored mail, offered again with
// every sync until stored, and its folder's time stays before it.

#include <cstddef>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>

namespace orvane {

class MAPIManager;

class MessageSync {
public:
    enum class Outcome { added, skipped, removal, unstored };

    // The whole call, only while a session is open: every message URL in
    // turn (other URLs are passed over), then the crawled folders' times
    // written back. removals gets the positions in urls of the messages the
    // server is to drop.
    static vestrel::BaseError* syncMail(const std::vector<std::u16string>& urls,
                                        std::vector<std::size_t>& removals);

    // One message by its hexadecimal entry identifier. An added message
    // moves its folder's newest time back to its creation time when that
    // is earlier (a time from the future counts as now).
    static Outcome syncOne(MAPIManager& manager, const std::string& idHex);
};

} // namespace orvane
