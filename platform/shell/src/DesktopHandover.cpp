#include "orvane/platform/shell/DesktopHandover.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::shell {

namespace {

constexpr std::string_view kFolderPrefix = "orvane-attachment-";
// mkdtemp's six characters.
constexpr std::size_t kUniqueLength = 6;
// Hidden, so that a program listing the copy's folder shows the copy alone.
constexpr const char* kRecordName = ".orvane-item";

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t done = ::write(fd, data + written, size - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(done);
    }
    return true;
}

// Another user may make a folder of the copies' name in a shared temporary
// folder: only the user's own, closed to everyone else, holds a record.
bool isPrivateOwn(const struct stat& status) {
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

bool isHandoverCopy(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) {
        return false;
    }
    const std::string_view folder = path.substr(0, slash);
    const std::string_view name = folder.substr(folder.rfind('/') + 1);
    return name.size() == kFolderPrefix.size() + kUniqueLength && name.starts_with(kFolderPrefix);
}

std::optional<std::filesystem::path> privateHandoverFolder() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        return std::nullopt;
    }
    // The data server removes the folders of this name that a day went by
    // without touching, so none is left for ever.
    std::string pattern = (temp / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

std::optional<std::filesystem::path> privateHandoverFile(const std::string& name,
                                                         const std::string& text) {
    const std::optional<std::filesystem::path> folder = privateHandoverFolder();
    if (!folder) {
        return std::nullopt;
    }
    const std::filesystem::path file = *folder / name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    const bool written =
        writeAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        return std::nullopt;
    }
    return file;
}

bool writeHandoverRecord(const std::filesystem::path& copy, std::span<const std::uint8_t> bytes) {
    if (!isHandoverCopy(copy.native()) || bytes.size() > kMaxHandoverRecordSize) {
        return false;
    }
    const std::filesystem::path record = copy.parent_path() / kRecordName;
    const int fd =
        ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, bytes.data(), bytes.size());
    return ::close(fd) == 0 && written;
}

std::optional<std::vector<std::uint8_t>> readHandoverRecord(const std::filesystem::path& copy) {
    struct stat folder {};
    if (!isHandoverCopy(copy.native()) || ::lstat(copy.parent_path().c_str(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode) || !isPrivateOwn(folder)) {
        return std::nullopt;
    }
    const UniqueFd fd(
        ::open((copy.parent_path() / kRecordName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        !isPrivateOwn(status) ||
        static_cast<std::size_t>(status.st_size) > kMaxHandoverRecordSize) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(kMaxHandoverRecordSize + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t done = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0) {
            return std::nullopt;
        }
        if (done == 0) {
            break;
        }
        got += static_cast<std::size_t>(done);
    }
    if (got > kMaxHandoverRecordSize) {
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

} // namespace orvane::platform::shell
