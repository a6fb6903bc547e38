#pragma once

// The user's own folders for what the system keeps about them, after the
// desktop's base-folder rules: each is the base folder's "orvane" folder.
// A variable that is unset, empty or not an absolute path counts as unset;
// the base then lies in the user's home. Empty when there is no home either.

#include "orvane/platform/runtime/RuntimeFolder.h"

#include <filesystem>
#include <string_view>

namespace orvane::platform {

// $HOME, else the user database's home of the effective user; empty when
// neither is an absolute path.
std::filesystem::path homeFolder();

// $XDG_DATA_HOME/orvane, else ~/.local/share/orvane: the data server's store.
std::filesystem::path userDataFolder();
// $XDG_STATE_HOME/orvane, else ~/.local/state/orvane: the logs.
std::filesystem::path userStateFolder();
// $XDG_CACHE_HOME/orvane, else ~/.cache/orvane: what only makes starts faster.
std::filesystem::path userCacheFolder();

// $XDG_CONFIG_HOME, else ~/.config: where the desktop's programs keep
// their settings (not the system's own folder).
std::filesystem::path userConfigBase();

// Makes the missing parents of folder, then ensurePrivateFolder(folder).
FolderCheck ensurePrivateFolderAndParents(const std::filesystem::path& folder);

// Writes text whole under the file's name with ".new" added, private, and
// renames it over file, so that a stop halfway leaves the earlier file
// whole and a reader never sees half of it; whether file now holds text.
bool replacePrivateFile(const std::filesystem::path& file, std::string_view text);

} // namespace orvane::platform
