#include "orvane/hooks/SharedSection.h"

#include <fcntl.h>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::hooks {

std::u16string loadDesktopItem(HookSharedState& state) {
    std::u16string text;
    for (std::size_t n = 0; n < kDesktopItemRoom; ++n) {
        const char16_t unit = load(state.lastDesktopItem[n]);
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

void storeDesktopItem(HookSharedState& state, std::u16string_view text) {
    const std::size_t length = std::min(text.size(), kDesktopItemRoom - 1);
    for (std::size_t n = 0; n < length; ++n) {
        store(state.lastDesktopItem[n], text[n]);
    }
    store(state.lastDesktopItem[length], char16_t{0});
}

namespace {

constexpr const char* kSectionFileName = "window-hooks";
// A file that its last user removed while it was being opened is opened
// again; this often, at most.
constexpr int kOpenAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

std::filesystem::path SharedSection::defaultFile() {
    std::filesystem::path folder;
    if (!platform::currentRuntimeFolder(folder)) {
        return {};
    }
    return folder / kSectionFileName;
}

SharedSection::SharedSection(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) {
        return;
    }
    for (int attempt = 0; attempt < kOpenAttempts && state_ == nullptr; ++attempt) {
        if (!open()) {
            break;
        }
    }
}

// Every mapping holds a shared lock on the file; whoever can take it alone
// is its only user. False when the file cannot be used at all; true with no
// state when it went away meanwhile and is to be opened again.
bool SharedSection::open() {
    platform::UniqueFd fd(
        ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!fd) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
        return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        // The first user: whatever an earlier run left is cleared.
        if (::ftruncate(fd.get(), 0) != 0 || ::ftruncate(fd.get(), sizeof(HookSharedState)) != 0) {
            return false;
        }
    }
    if (::flock(fd.get(), LOCK_SH) != 0) {
        return false;
    }
    // The last user of the file may have removed it before the lock was
    // taken: this file is then no one's section any more.
    struct stat named {};
    if (::stat(file_.c_str(), &named) != 0 || !sameFile(named, status)) {
        return true;
    }
    if (::fstat(fd.get(), &status) != 0 ||
        static_cast<std::size_t>(status.st_size) < sizeof(HookSharedState)) {
        return false;
    }
    void* mapped =
        ::mmap(nullptr, sizeof(HookSharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    state_ = static_cast<HookSharedState*>(mapped);
    fd_ = fd.release();
    return true;
}

SharedSection::~SharedSection() {
    if (state_ == nullptr) {
        return;
    }
    ::munmap(state_, sizeof(HookSharedState));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        struct stat own {};
        struct stat named {};
        if (::fstat(fd_, &own) == 0 && ::stat(file_.c_str(), &named) == 0 && sameFile(own, named)) {
            ::unlink(file_.c_str());
        }
    }
    ::close(fd_);
}

} // namespace orvane::hooks
