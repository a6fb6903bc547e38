#pragma once

#include "orvane/jni/recentfiles/SpecialFolders.h"

#include <optional>
#include <string>

namespace orvane::jni {

// The folders of this user, read from the environment at every call:
// ORVANE_RECENT_FOLDER and ORVANE_OFFICE_RECENT_FOLDER when set, else
// $XDG_DATA_HOME/orvane/Recent/ and $XDG_DATA_HOME/orvane/Office/Recent/;
// local program data is $XDG_CACHE_HOME/orvane/; the recently-used list is
// $XDG_DATA_HOME/recently-used.xbel. The XDG folders default to
// ~/.local/share and ~/.cache.
class XdgSpecialFolders : public SpecialFolders {
public:
    std::optional<std::string> recentFolder() const override;
    std::optional<std::string> officeRecentFolder() const override;
    std::optional<std::string> localAppDataFolder() const override;
    std::optional<std::string> recentlyUsedList() const override;
};

} // namespace orvane::jni
