#include "orvane/app/DocumentFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WinError.h>

namespace orvane::app {

using platform::UniqueFd;

vestrel::BaseError* systemError(int errnoValue) {
    return new vestrel::WinError(vestrel::winErrorCodeFromErrno(errnoValue));
}

vestrel::BaseError* writeFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemError(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return nullptr;
}

vestrel::BaseError* readDocumentFile(const std::u16string& path, std::string& bytes,
                                     std::size_t maxBytes) {
    bytes.clear();
    const std::string name = vestrel::toNarrow(path, vestrel::kEncodingUtf8);
    UniqueFd fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        return systemError(errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return systemError(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return systemError(EISDIR);
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return systemError(EFBIG);
    }
    // The size is only a hint: the file may grow while it is read, and the
    // limit holds for what is actually read.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            bytes.clear();
            return systemError(error);
        }
        if (got == 0) {
            return nullptr;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes.clear();
            return systemError(EFBIG);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

vestrel::BaseError* replaceFileContents(const std::u16string& path, std::string_view bytes) {
    const std::string name = vestrel::toNarrow(path, vestrel::kEncodingUtf8);
    // A short name of its own, so that a path near the length limit can
    // still be saved.
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::string temporary = (folder / ".orvane-save-XXXXXX").string();
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        return systemError(errno);
    }
    // A new file gets the usual permissions, as if it had been created
    // directly; an existing one keeps its own.
    struct stat old {};
    if (::stat(name.c_str(), &old) == 0) {
        ::fchmod(fd.get(), old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }
    vestrel::BaseError* error = writeFully(fd.get(), bytes);
    if (error == nullptr && ::fsync(fd.get()) != 0) {
        error = systemError(errno);
    }
    if (error != nullptr) {
        ::unlink(temporary.c_str());
        return error;
    }
    fd.reset();
    if (::rename(temporary.c_str(), name.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return systemError(error);
    }
    return nullptr;
}

} // namespace orvane::app
