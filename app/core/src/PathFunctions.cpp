#include "orvane/app/PathFunctions.h"

#include <orvane/platform/process/ProgramLocation.h>
#include <vestrel/TextEncoding.h>

namespace orvane::app {

std::u16string getModulePath() {
    const auto path = platform::process::ownProgramPath();
    if (!path) {
        return {};
    }
    return vestrel::fromNarrow(path->string(), vestrel::kEncodingUtf8);
}

std::u16string getPathDirectory(std::u16string_view path) {
    const auto separator = path.rfind(kPathSeparator);
    if (separator == std::u16string_view::npos) {
        return {};
    }
    return std::u16string(path.substr(0, separator + 1));
}

std::u16string getPathFileName(std::u16string_view path) {
    const auto separator = path.rfind(kPathSeparator);
    if (separator == std::u16string_view::npos) {
        return std::u16string(path);
    }
    return std::u16string(path.substr(separator + 1));
}

std::u16string getPathExtension(std::u16string_view path) {
    const std::u16string name = getPathFileName(path);
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string::npos) {
        return {};
    }
    return name.substr(dot + 1);
}

std::u16string joinFileExtension(std::u16string_view name, std::u16string_view extension) {
    std::u16string joined(name);
    joined += u'.';
    joined += extension;
    return joined;
}

} // namespace orvane::app
