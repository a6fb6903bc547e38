#include "orvane/launcher/ClassArchive.h"

#include "orvane/platform/runtime/UserFolders.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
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

std::string classPathFacts(const std::vector<std::string>& jars) {
    std::string facts;
    for (const auto& jar : jars) {
        struct stat info {};
        if (::stat(jar.c_str(), &info) == 0) {
            facts += std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
                     "." + std::to_string(info.st_mtim.tv_nsec);
        } else {
            facts += "-";
        }
        facts += " " + jar + "\n";
    }
    return facts;
}

namespace {

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

void removeClassArchiveOfOtherJars(const std::string& archive, const std::string& facts) {
    const std::string factsFile = archive + ".jars";
    if (fileText(factsFile) == facts) {
        return;
    }
    // The facts are written only once the old archive is gone: facts of
    // these jars beside an archive of others would keep it for good.
    if (::unlink(archive.c_str()) == 0 || errno == ENOENT) {
        platform::replacePrivateFile(factsFile, facts);
    }
}

} // namespace orvane::launcher
