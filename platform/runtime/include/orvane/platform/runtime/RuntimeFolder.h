#pragma once

#include <filesystem>

namespace orvane::platform {

// The outcome of checking a private folder.
struct [[nodiscard]] FolderCheck {
    int error = 0; // an errno value; 0 when the folder may be used
    bool unsafe =
        false; // the folder is there, but it is not a real folder or others could reach it
    explicit operator bool() const { return error == 0; }
};

// The per-user runtime folder the environment names: $ORVANE_RUNTIME_DIR,
// else $XDG_RUNTIME_DIR/orvane (only when that is an absolute path, as the
// XDG rules say), else /tmp/orvane-<effective uid>. Not checked.
std::filesystem::path runtimeFolderPath();

// Creates folder with mode 0700 when it is missing, then checks it. Anyone
// who can write into it can plant files or sockets that this user's
// processes trust, so it must be a real folder (a symbolic link is refused,
// not followed) owned by the effective user with no group or other
// permissions. EINVAL: an empty or relative path; ENOTDIR (unsafe): not a
// real folder; EPERM (unsafe): another owner or open permissions; otherwise
// the errno of creating or inspecting it.
FolderCheck ensurePrivateFolder(const std::filesystem::path& folder);

} // namespace orvane::platform
