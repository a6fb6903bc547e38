#include "orvane/hooks/SharedSection.h"

#include <cstdio>
#include <fcntl.h>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <orvane/platform/runtime/UniqueFd.h>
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

// The section belongs to the runtime folder the system's windows live in:
// the watcher window it names can be reached only from there, and two
// systems of one user with folders of their own (tests, above all) must not
// take each other's watcher.
std::string SharedSection::defaultName() {
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : platform::runtimeFolderPath().string()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char suffix[17];
    std::snprintf(suffix, sizeof(suffix), "%016llx", static_cast<unsigned long long>(hash));
    return "/orvane-hooks-" + std::to_string(::getuid()) + "-" + suffix;
}

SharedSection::SharedSection(std::string name) : name_(std::move(name)) {
    platform::UniqueFd fd(::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) {
        return;
    }
    // Another user could have made an object of this name first; its
    // contents would then steer what the hooks read and send.
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || status.st_uid != ::geteuid() ||
        (status.st_mode & 077) != 0) {
        return;
    }
    if (static_cast<std::size_t>(status.st_size) < sizeof(HookSharedState) &&
        ::ftruncate(fd.get(), sizeof(HookSharedState)) != 0) {
        return;
    }
    void* mapped =
        ::mmap(nullptr, sizeof(HookSharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped != MAP_FAILED) {
        state_ = static_cast<HookSharedState*>(mapped);
    }
}

SharedSection::~SharedSection() {
    if (state_ != nullptr) {
        ::munmap(state_, sizeof(HookSharedState));
    }
}

void SharedSection::remove(const std::string& name) {
    ::shm_unlink(name.c_str());
}

} // namespace orvane::hooks
