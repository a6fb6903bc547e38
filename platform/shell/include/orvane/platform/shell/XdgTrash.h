#pragma once

#include <filesystem>

namespace orvane::platform::shell {

// The user's trash folder that holds the trashed files themselves:
// $XDG_DATA_HOME/Trash/files, else ~/.local/share/Trash/files. Empty when
// neither variable gives an absolute path.
std::filesystem::path trashFilesFolder();

// Creates the trash folders (files/ and info/, mode 0700) when they are
// missing, as the first program to trash something would.
std::error_code ensureTrashFolder(const std::filesystem::path& trashFiles);

} // namespace orvane::platform::shell
