#include "ParsedMessageSlot.h"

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

void ParsedMessageSlot::keep(const std::string& place, const struct stat& file,
                             std::shared_ptr<MimeMessage> message) {
    std::shared_ptr<MimeMessage> replaced;
    std::lock_guard guard(lock_);
    place_ = place;
    file_ = file;
    // The one it replaces is freed outside the lock.
    replaced = std::exchange(message_, std::move(message));
}

std::shared_ptr<MimeMessage> ParsedMessageSlot::take(const std::string& place,
                                                     const struct stat& file) {
    std::lock_guard guard(lock_);
    if (!message_ || place != place_ || !sameFile(file, file_)) {
        return nullptr;
    }
    place_.clear();
    return std::exchange(message_, nullptr);
}

} // namespace orvane::platform::mapi::maildir
