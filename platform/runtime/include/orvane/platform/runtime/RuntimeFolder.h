#pragma once

// The per-user runtime folder that the message layer's endpoints and the
// registry's volatile keys live in. Errors are errno values in a
// FolderCheck; each layer maps them onto its own convention.

#include <filesystem>

namespace orvane::platform {

// The outcome of checking a private folder.
struct [[nodiscard]] FolderCheck {
    int error = 0;       // an errno value; 0 when the folder may be used
    bool unsafe = false; // it is there, but not a real folder, or others could reach it
    explicit operator bool() const { return error == 0; }
};

// The folder below the user's home that stands in for a session runtime folder.
inline constexpr const char* kHomeRuntimeFolder = ".orvane-runtime";

// The per-user runtime folder the environment names: $ORVANE_RUNTIME_DIR,
// else $XDG_RUNTIME_DIR/orvane (only when that is an absolute path, as the
// XDG rules say), else kHomeRuntimeFolder in the user's home ($HOME, else
// the user database's), which no other user can make first; empty when
// there is no home. Not checked.
std::filesystem::path runtimeFolderPath();

// Creates folder with mode 0700 when it is missing, then checks it. Anyone
// who can write into it can plant files or sockets that this user's
// processes trust, so it must be a real folder (a symbolic link is refused,
// not followed) owned by the effective user with no group or other
// permissions. EINVAL: an empty or relative path; ENOTDIR (unsafe): not a
// real folder; EPERM (unsafe): another owner or open permissions; otherwise
// the errno of creating or inspecting it.
FolderCheck ensurePrivateFolder(const std::filesystem::path& folder);

// runtimeFolderPath() after ensurePrivateFolder, for callers that use the
// folder on every operation. A passing check is remembered while the
// environment names the same folder, until forgetRuntimeFolderCheck(): a
// caller whose operation in the folder fails calls it, so that a folder
// removed while the program runs (at logout) is checked and made anew on
// the next use instead of being trusted for ever.
FolderCheck currentRuntimeFolder(std::filesystem::path& folder);
void forgetRuntimeFolderCheck();

} // namespace orvane::platform
