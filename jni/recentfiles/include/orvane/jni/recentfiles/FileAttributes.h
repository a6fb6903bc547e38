#pragma once

#include <cstdint>
#include <string>

namespace orvane::jni {

// The attribute bits of the Windows file system, as the file agent reads them.
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// The attributes of what path names, 0 when it does not exist (a dangling
// link included). A folder is a directory, any other file is marked for
// archiving as a new file would be; a name starting with '.' is hidden; a
// file the owner may not write is read-only; a symbolic link adds the
// reparse-point bit to the attributes of its target.
std::uint32_t fileAttributes(const std::string& path);

} // namespace orvane::jni
