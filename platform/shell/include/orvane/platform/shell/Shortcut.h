#pragma once

// Shortcuts are symbolic links, or ".desktop" files of the type "Link"
// whose URL names a local file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::platform::shell {

enum class ShortcutKind {
    none,   // not a shortcut
    file,   // a shortcut to a file, or to something that is not there
    folder, // a shortcut to a folder
};

ShortcutKind shortcutKind(const std::filesystem::path& path);

// Result codes of shortcutTarget, as the shell's link objects answer them.
inline constexpr std::int32_t kShortcutResolved = 0;
inline constexpr std::int32_t kShortcutFailed = static_cast<std::int32_t>(0x80004005);

// The path the shortcut names, made absolute against the shortcut's folder
// and not followed any further; emptied unless the result is
// kShortcutResolved.
std::int32_t shortcutTarget(const std::filesystem::path& shortcut, std::string& target);

} // namespace orvane::platform::shell
