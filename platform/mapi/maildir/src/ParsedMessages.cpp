#include "ParsedMessages.h"

#include <algorithm>
#include <utility>

namespace orvane::platform::mapi::maildir {

namespace {

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file written again in place keeps its inode: its size or its times
// tell it apart.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

} // namespace

void ParsedMessages::keep(const std::string& place, const struct stat& file,
                          std::shared_ptr<MimeMessage> message) {
    // What leaves is freed outside the lock.
    std::shared_ptr<MimeMessage> replaced;
    std::shared_ptr<MimeMessage> dropped;
    std::lock_guard guard(lock_);
    auto same = std::find_if(kept_.begin(), kept_.end(),
                             [&place](const Kept& kept) { return kept.place == place; });
    if (same != kept_.end()) {
        replaced = std::move(same->message);
        kept_.erase(same);
    }
    kept_.push_back(Kept{place, file, std::move(message)});
    if (kept_.size() > kKept) {
        dropped = std::move(kept_.front().message);
        kept_.pop_front();
    }
}

std::shared_ptr<MimeMessage> ParsedMessages::take(const std::string& place,
                                                  const struct stat& file) {
    std::shared_ptr<MimeMessage> stale;
    std::lock_guard guard(lock_);
    auto found = std::find_if(kept_.begin(), kept_.end(),
                              [&place](const Kept& kept) { return kept.place == place; });
    if (found == kept_.end()) {
        return nullptr;
    }
    std::shared_ptr<MimeMessage> message = std::move(found->message);
    const bool same = sameFile(file, found->file);
    kept_.erase(found);
    if (!same) {
        stale = std::move(message);
        return nullptr;
    }
    return message;
}

} // namespace orvane::platform::mapi::maildir
