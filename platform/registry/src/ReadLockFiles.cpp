#include "ReadLockFiles.h"

#include "orvane/platform/runtime/ForkCount.h"
#include "orvane/platform/runtime/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace orvane::platform::registry {
namespace {

// A thread reads a few hives; the least recently used goes first.
constexpr std::size_t kMaxKept = 4;

struct Kept {
    std::string path;
    UniqueFd fd;
    dev_t device = 0;
    ino_t inode = 0;
    bool inUse = false;
};

// A thread whose descriptors were kept before a fork is a child's copy of
// its parent's thread.
struct ThreadFiles {
    // The child shares the parent's open files, and with them the locks
    // taken on them: it closes its copies (which drops no lock the parent
    // holds) and opens its own.
    void dropAfterFork() {
        const unsigned now = forksSoFar();
        if (now != generation) {
            files.clear();
            generation = now;
        }
    }

    std::vector<Kept>::iterator find(const std::string& path) {
        dropAfterFork();
        return std::find_if(files.begin(), files.end(),
                            [&](const Kept& kept) { return kept.path == path; });
    }

    std::vector<Kept> files; // most recently used last
    unsigned generation = forksSoFar();
};

thread_local ThreadFiles threadFiles;

} // namespace

int ReadLockFiles::open(const std::string& path) {
    auto found = threadFiles.find(path);
    if (found != threadFiles.files.end()) {
        std::rotate(found, found + 1, threadFiles.files.end());
        return threadFiles.files.back().fd.get();
    }
    // Without waiting: a FIFO put in the lock file's place must not block
    // (locked, it serves as well as a file).
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        const int error = errno;
        fd.reset();
        errno = error;
        return -1;
    }
    auto& files = threadFiles.files;
    if (files.size() >= kMaxKept) {
        auto idle =
            std::find_if(files.begin(), files.end(), [](const Kept& kept) { return !kept.inUse; });
        if (idle != files.end()) {
            files.erase(idle);
        }
    }
    files.push_back({path, std::move(fd), info.st_dev, info.st_ino});
    return files.back().fd.get();
}

void ReadLockFiles::setInUse(int fd, bool inUse) {
    for (Kept& kept : threadFiles.files) {
        if (kept.fd.get() == fd) {
            kept.inUse = inUse;
        }
    }
}

bool ReadLockFiles::stillAt(const std::string& path) {
    auto found = threadFiles.find(path);
    struct stat info {};
    return found != threadFiles.files.end() && ::stat(path.c_str(), &info) == 0 &&
           info.st_dev == found->device && info.st_ino == found->inode;
}

void ReadLockFiles::forget(const std::string& path) {
    auto found = threadFiles.find(path);
    if (found != threadFiles.files.end()) {
        threadFiles.files.erase(found);
    }
}

} // namespace orvane::platform::registry
