#include <orvane/platform/http/ServerSocket.h>
#include <orvane/platform/runtime/RuntimeFolder.h>

namespace orvane::platform::http {

std::filesystem::path serverSocketFile(const std::filesystem::path& runtimeFolder,
                                       std::uint16_t port) {
    return runtimeFolder / ("server-" + std::to_string(port) + ".sock");
}

std::filesystem::path serverSocket(std::uint16_t port) {
    std::filesystem::path folder;
    if (!currentRuntimeFolder(folder)) {
        return {};
    }
    return serverSocketFile(folder, port);
}

} // namespace orvane::platform::http
