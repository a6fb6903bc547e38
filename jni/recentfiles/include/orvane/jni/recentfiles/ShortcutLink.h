#pragma once

// Shortcuts here are symbolic links named "*.lnk"; the path a link holds is
// its target.

#include <cstdint>
#include <string>

namespace orvane::jni {

// Result codes of resolveShortcut, as the shell's link objects answer them.
inline constexpr std::int32_t kShortcutResolved = 0; // S_OK
inline constexpr std::int32_t kShortcutNoPath = 1;   // S_FALSE: not a link to a path
inline constexpr std::int32_t kShortcutFailed = static_cast<std::int32_t>(0x80004005); // E_FAIL

// Longest target path a shortcut may give, in bytes.
inline constexpr std::size_t kMaxShortcutTarget = 1024;

// The target of a shortcut: the path stored in the link, made absolute
// against the link's folder and normalised lexically ("." and ".." folded
// away), not followed any further. Only
// kShortcutResolved fills target; it is emptied otherwise.
std::int32_t resolveShortcut(const std::string& link, std::string& target);

// Whether the path is a shortcut: a symbolic link whose name ends in ".lnk"
// in any case.
bool isShortcut(const std::string& path);

} // namespace orvane::jni
