#pragma once

#include <optional>
#include <string>

namespace orvane::jni {

// The folders that recent-file discovery reads. Each path ends in '/';
// nullopt when the folder cannot be named.
class SpecialFolders {
public:
    virtual ~SpecialFolders() = default;
    // Where shortcuts of the documents the user opened recently live.
    virtual std::optional<std::string> recentFolder() const = 0;
    // Where the office programs keep shortcuts of their recent documents.
    virtual std::optional<std::string> officeRecentFolder() const = 0;
    // The per-user folder of local, non-roaming program data; targets under
    // its parent (caches and temporary files) are never reported.
    virtual std::optional<std::string> localAppDataFolder() const = 0;
};

// The folders of this user, read from the environment at every call:
// ORVANE_RECENT_FOLDER and ORVANE_OFFICE_RECENT_FOLDER when set, else
// $XDG_DATA_HOME/orvane/Recent/ and $XDG_DATA_HOME/orvane/Office/Recent/;
// local program data is $XDG_CACHE_HOME/orvane/. The XDG folders default to
// ~/.local/share and ~/.cache.
class XdgSpecialFolders : public SpecialFolders {
public:
    std::optional<std::string> recentFolder() const override;
    std::optional<std::string> officeRecentFolder() const override;
    std::optional<std::string> localAppDataFolder() const override;
};

} // namespace orvane::jni
