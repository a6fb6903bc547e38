#pragma once

#include "MimeMessage.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace orvane::platform::mapi::maildir {

// A crawl completes a batch of table rows and then opens each row's
// message: the messages parsed for the rows are kept here for those opens,
// so each message is parsed once. Each is handed out once, and only for
// the same file unchanged. At most a batch's worth is kept: the oldest
// goes when more come, so rows read and never opened cost nothing lasting.
class ParsedMessages {
public:
    // More than the rows a crawl reads at once.
    static constexpr std::size_t kKept = 128;

    void keep(const std::string& place, const struct stat& file,
              std::shared_ptr<MimeMessage> message);
    // The message kept for this place when its file is still the one that
    // was parsed, else null.
    std::shared_ptr<MimeMessage> take(const std::string& place, const struct stat& file);

private:
    struct Kept {
        std::string place;
        struct stat file {};
        std::shared_ptr<MimeMessage> message;
    };

    std::mutex lock_;
    // In the order kept, which is the order a crawl opens them in.
    std::deque<Kept> kept_;
};

} // namespace orvane::platform::mapi::maildir
