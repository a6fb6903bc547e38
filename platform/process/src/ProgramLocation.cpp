#include "orvane/platform/process/ProgramLocation.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace orvane::platform::process {

std::optional<std::filesystem::path> ownProgramPath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::optional<std::filesystem::path> ownProgramFolder() {
    auto path = ownProgramPath();
    if (!path) {
        return std::nullopt;
    }
    return path->parent_path();
}

std::optional<std::filesystem::path> findProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const char* search = std::getenv("PATH");
    std::string_view folders = search ? search : "/usr/local/bin:/usr/bin:/bin";
    while (!folders.empty()) {
        auto colon = folders.find(':');
        std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace orvane::platform::process
