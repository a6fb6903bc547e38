#include "orvane/app/DragFileFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/WinError.h>

namespace orvane::app {
namespace {

using platform::UniqueFd;

vestrel::BaseError* errnoError(int errnoValue) {
    return new vestrel::WinError(vestrel::winErrorCodeFromErrno(errnoValue));
}

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::unique_ptr<DragFileFolder> DragFileFolder::create(vestrel::BaseError*& error,
                                                       const std::filesystem::path& parent) {
    error = nullptr;
    std::error_code code;
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path(code) : parent;
    if (code) {
        error = errnoError(code.value());
        return nullptr;
    }
    std::string pattern = (base / "orvane-drag-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = errnoError(errno);
        return nullptr;
    }
    return std::unique_ptr<DragFileFolder>(new DragFileFolder(pattern));
}

DragFileFolder::~DragFileFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

vestrel::BaseError* DragFileFolder::writeFile(std::size_t index, std::u16string_view name,
                                              std::string_view bytes,
                                              std::filesystem::path& written) {
    const std::string fileName = vestrel::toNarrow(name, vestrel::kEncodingUtf8);
    if (!isPlainFileName(fileName)) {
        return errnoError(EINVAL);
    }
    const std::filesystem::path folder = path_ / std::to_string(index);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return errnoError(errno);
    }
    const std::filesystem::path file = folder / fileName;
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        return errnoError(errno);
    }
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd.get(), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::unlink(file.c_str());
            return errnoError(error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    written = file;
    return nullptr;
}

} // namespace orvane::app
