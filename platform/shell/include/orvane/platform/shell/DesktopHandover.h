#pragma once

// Files handed to a desktop program (opened attachments, message and card
// copies) are copies in a folder of their own that only the user can read,
// in the temporary folder (TMPDIR); the program may read them at any time
// after it started, so they stay until the data server's start removes
// the folders nobody touched for a day.

#include <filesystem>
#include <optional>
#include <string>

namespace orvane::platform::shell {

// A new private folder (0700); nothing when none can be made.
std::optional<std::filesystem::path> privateHandoverFolder();

// A new private folder holding one file of this name and text (0600).
std::optional<std::filesystem::path> privateHandoverFile(const std::string& name,
                                                         const std::string& text);

} // namespace orvane::platform::shell
