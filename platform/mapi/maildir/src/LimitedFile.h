#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::platform::mapi::maildir {

// The whole file, when it can be read and holds at most limit bytes.
bool readLimitedFile(const std::filesystem::path& path, std::uintmax_t limit, std::string& out);

} // namespace orvane::platform::mapi::maildir
