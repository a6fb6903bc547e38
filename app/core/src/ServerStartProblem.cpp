#include "orvane/app/ServerStartProblem.h"

#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvane::app {
namespace {

constexpr std::string_view kLaunchPrefix = "startup: ";
// Only the refusal to serve: the server also warns on this stream and runs on.
constexpr std::string_view kServerPrefix = "orvane-standin: cannot serve: ";

// The last kProblemLogTail bytes of a file; empty when it can't be read.
std::string readTail(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff start =
        size > static_cast<std::streamoff>(kProblemLogTail) ? size - kProblemLogTail : 0;
    file.seekg(start);
    std::string text(static_cast<std::size_t>(size - start), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

// Whether the folder is there but a link, another user's, or reachable by
// others; a missing folder is made private by the next start.
bool openToOthers(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return false;
    }
    return !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0;
}

bool writtenSince(const std::filesystem::path& path, std::filesystem::file_time_type since) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    return !error && written >= since;
}

} // namespace

std::optional<std::string> findProblemLine(std::string_view logText, std::string_view prefix) {
    std::size_t start = 0;
    while (start < logText.size()) {
        std::size_t end = logText.find('\n', start);
        if (end == std::string_view::npos) {
            end = logText.size();
        }
        std::string_view line = logText.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.remove_suffix(1);
        }
        if (line.starts_with(prefix)) {
            std::string reason(line.substr(0, kProblemReasonLimit));
            for (char& c : reason) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    c = ' ';
                }
            }
            return reason;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<ServerStartProblem> readServerStartProblem(const std::filesystem::path& logFolder,
                                                         std::filesystem::file_time_type since) {
    if (openToOthers(logFolder)) {
        return ServerStartProblem{"the folder " + logFolder.string() +
                                      " is open to other users or not this user's own, so the "
                                      "server refuses it: make it private (chmod 700)",
                                  logFolder};
    }
    const std::pair<const char*, std::string_view> logs[] = {{kLaunchLogName, kLaunchPrefix},
                                                             {kServerLogName, kServerPrefix}};
    for (const auto& [name, prefix] : logs) {
        const auto path = logFolder / name;
        if (!writtenSince(path, since)) {
            continue;
        }
        if (auto reason = findProblemLine(readTail(path), prefix)) {
            return ServerStartProblem{std::move(*reason), path};
        }
    }
    return std::nullopt;
}

std::string serverStartProblemText(const ServerStartProblem& problem,
                                   const std::filesystem::path& logFolder) {
    return "The Orvane database did not start: " + problem.reason + "\nThe reasons are in " +
           (logFolder / kLaunchLogName).string() + " and " + (logFolder / kServerLogName).string() +
           ".";
}

} // namespace orvane::app
