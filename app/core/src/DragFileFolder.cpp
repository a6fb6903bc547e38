#include "orvane/app/DragFileFolder.h"

#include "orvane/app/DocumentFile.h"

#include <cerrno>
#include <fcntl.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {
namespace {

using platform::UniqueFd;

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
        error = systemError(code.value());
        return nullptr;
    }
    std::string pattern = (base / "orvane-drag-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = systemError(errno);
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
        return systemError(EINVAL);
    }
    const std::filesystem::path folder = path_ / std::to_string(index);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        return systemError(errno);
    }
    const std::filesystem::path file = folder / fileName;
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        return systemError(errno);
    }
    if (vestrel::BaseError* error = writeFully(fd.get(), bytes)) {
        ::unlink(file.c_str());
        return error;
    }
    written = file;
    return nullptr;
}

} // namespace orvane::app
