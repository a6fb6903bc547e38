#include "orvane/launcher/ServerLayout.h"

#include "orvane/launcher/FoldedCompare.h"

#include <filesystem>
#include <system_error>

namespace orvane::launcher {

namespace {

constexpr char classPathSeparator = ':';
constexpr std::string_view jarSuffix = ".jar";

bool isJarName(std::string_view name) {
    if (name.size() < jarSuffix.size() || name.find(classPathSeparator) != std::string_view::npos) {
        return false;
    }
    return compareFolded(name.substr(name.size() - jarSuffix.size()), jarSuffix) == 0;
}

} // namespace

std::string cutBeforeLastComponent(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

ServerLayout ServerLayout::getServerHome(std::string_view programFolder) {
    ServerLayout layout;
    layout.home = cutBeforeLastComponent(programFolder);
    layout.lib = layout.home + "/lib";
    return layout;
}

std::string ServerLayout::libForPathLists() const {
    return lib.find(classPathSeparator) == std::string::npos ? lib : "lib";
}

std::vector<std::string> listJarFiles(const std::string& lib) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(lib, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        std::error_code statError;
        if (isJarName(name) && entries->is_regular_file(statError)) {
            names.push_back(name);
        }
    }
    return names;
}

std::string buildClassPath(const std::string& lib, const std::vector<std::string>& jarNames) {
    std::string classPath;
    for (const auto& name : jarNames) {
        if (!classPath.empty()) {
            classPath += classPathSeparator;
        }
        classPath += lib + "/" + name;
    }
    return classPath;
}

} // namespace orvane::launcher
