#include "orvane/platform/shell/DesktopHandover.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace orvane::platform::shell {

namespace {

constexpr std::string_view kFolderPrefix = "orvane-attachment-";
// mkdtemp's six characters.
constexpr std::size_t kUniqueLength = 6;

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
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = ::write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            break;
        }
        written += static_cast<std::size_t>(done);
    }
    const bool closed = ::close(fd) == 0;
    if (written != text.size() || !closed) {
        return std::nullopt;
    }
    return file;
}

} // namespace orvane::platform::shell
