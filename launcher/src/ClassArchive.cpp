#include "orvane/launcher/ClassArchive.h"

#include <array>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace orvane::launcher {

std::string classArchiveIn(const std::string& cacheFolder) {
    if (cacheFolder.empty() || cacheFolder.find(':') != std::string::npos) {
        return {};
    }
    return cacheFolder + "/classes.jsa";
}

bool startsAsClassArchive(std::string_view bytes) {
    std::uint32_t mark = 0;
    if (bytes.size() < sizeof(mark)) {
        return false;
    }
    std::memcpy(&mark, bytes.data(), sizeof(mark));
    return mark == classArchiveMark;
}

void removeDamagedClassArchive(const std::string& archive) {
    std::ifstream file(archive, std::ios::binary);
    if (!file) {
        return;
    }
    std::array<char, sizeof(classArchiveMark)> start{};
    file.read(start.data(), start.size());
    const auto length = static_cast<std::size_t>(file.gcount());
    if (!startsAsClassArchive(std::string_view(start.data(), length))) {
        ::unlink(archive.c_str());
    }
}

} // namespace orvane::launcher
