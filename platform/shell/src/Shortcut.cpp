#include "orvane/platform/shell/Shortcut.h"

#include <fstream>
#include <optional>
#include <string_view>
#include <vestrel/NounUrl.h>

namespace orvane::platform::shell {

namespace fs = std::filesystem;

namespace {

// Larger files are not shortcuts anyone wrote by hand.
constexpr std::uintmax_t kMaxDesktopFileSize = 64 * 1024;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

struct DesktopLink {
    bool isLink = false;
    std::optional<std::string> target;
};

// The "[Desktop Entry]" group's Type and URL.
DesktopLink readDesktopLink(const fs::path& path) {
    DesktopLink link;
    std::error_code error;
    if (fs::file_size(path, error) > kMaxDesktopFileSize || error) {
        return link;
    }
    std::ifstream in(path);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        const std::string_view text = trimmed(line);
        if (text.starts_with('[')) {
            inEntry = text == "[Desktop Entry]";
        } else if (inEntry && text == "Type=Link") {
            link.isLink = true;
        } else if (inEntry && text.starts_with("URL=")) {
            link.target = vestrel::fileUrlPath(text.substr(4));
        }
    }
    return link;
}

bool isDesktopFile(const fs::path& path) {
    return path.extension() == ".desktop";
}

} // namespace

std::int32_t shortcutTarget(const fs::path& shortcut, std::string& target) {
    target.clear();
    std::error_code error;
    const auto status = fs::symlink_status(shortcut, error);
    if (error) {
        return kShortcutFailed;
    }
    fs::path found;
    if (fs::is_symlink(status)) {
        found = fs::read_symlink(shortcut, error);
        if (error) {
            return kShortcutFailed;
        }
    } else if (fs::is_regular_file(status) && isDesktopFile(shortcut)) {
        const auto link = readDesktopLink(shortcut);
        if (!link.isLink || !link.target) {
            return kShortcutFailed;
        }
        found = *link.target;
    } else {
        return kShortcutFailed;
    }
    target = (shortcut.parent_path() / found).lexically_normal().string();
    return kShortcutResolved;
}

ShortcutKind shortcutKind(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (error) {
        return ShortcutKind::none;
    }
    if (fs::is_symlink(status)) {
        return fs::is_directory(path, error) ? ShortcutKind::folder : ShortcutKind::file;
    }
    if (!fs::is_regular_file(status) || !isDesktopFile(path)) {
        return ShortcutKind::none;
    }
    const auto link = readDesktopLink(path);
    if (!link.isLink) {
        return ShortcutKind::none;
    }
    return link.target && fs::is_directory(*link.target, error) ? ShortcutKind::folder
                                                                : ShortcutKind::file;
}

} // namespace orvane::platform::shell
