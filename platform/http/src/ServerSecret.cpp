#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <orvane/platform/http/ServerSecret.h>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <orvane/platform/runtime/UniqueFd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::http {
namespace {

// A secret is 64 hexadecimal digits; a larger file holds none.
constexpr std::size_t kMaxSecretFile = 256;

bool isSecretCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

std::string serverSecret(std::uint16_t port) {
    const std::filesystem::path folder = runtimeFolderPath();
    return folder.empty() ? std::string() : readServerSecret(serverSecretFile(folder, port));
}

std::string readServerSecret(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0 ||
        static_cast<std::size_t>(info.st_size) > kMaxSecretFile) {
        return {};
    }
    char buffer[kMaxSecretFile];
    ssize_t n = 0;
    while ((n = ::read(fd.get(), buffer, sizeof buffer)) < 0 && errno == EINTR) {
    }
    if (n <= 0) {
        return {};
    }
    std::string secret(buffer, static_cast<std::size_t>(n));
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) {
        secret.pop_back();
    }
    // Whatever else a file holds must not reach a header line.
    if (!std::all_of(secret.begin(), secret.end(), isSecretCharacter)) {
        return {};
    }
    return secret;
}

} // namespace orvane::platform::http
