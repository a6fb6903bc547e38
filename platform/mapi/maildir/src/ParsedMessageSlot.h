#pragma once

#include "MimeMessage.h"

#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace orvane::platform::mapi::maildir {

// A crawl completes a message's table row and then opens the message
// itself: the message parsed for the row is kept here for that open, so
// each message is parsed once. It is handed out once, and only for the
// same file unchanged; a later row's message takes its place.
class ParsedMessageSlot {
public:
    void keep(const std::string& place, const struct stat& file,
              std::shared_ptr<MimeMessage> message);
    // The message kept for this place when its file is still the one that
    // was parsed, else null.
    std::shared_ptr<MimeMessage> take(const std::string& place, const struct stat& file);

private:
    std::mutex lock_;
    std::string place_;
    struct stat file_ {};
    std::shared_ptr<MimeMessage> message_;
};

} // namespace orvane::platform::mapi::maildir
