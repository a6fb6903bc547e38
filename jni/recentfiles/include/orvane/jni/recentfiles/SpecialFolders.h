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
    // The desktop's list of recently used files, where the programs of this
    // desktop record the documents they open and save; nullopt for none.
    virtual std::optional<std::string> recentlyUsedList() const { return std::nullopt; }
};

} // namespace orvane::jni
