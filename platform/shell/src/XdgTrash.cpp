#include "orvane/platform/shell/XdgTrash.h"

#include <cstdlib>
#include <sys/stat.h>

namespace orvane::platform::shell {

namespace fs = std::filesystem;

namespace {

fs::path absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return value;
}

} // namespace

fs::path trashFilesFolder() {
    fs::path dataHome = absoluteVariable("XDG_DATA_HOME");
    if (dataHome.empty()) {
        const fs::path home = absoluteVariable("HOME");
        if (home.empty()) {
            return {};
        }
        dataHome = home / ".local" / "share";
    }
    return dataHome / "Trash" / "files";
}

std::error_code ensureTrashFolder(const fs::path& trashFiles) {
    std::error_code error;
    for (const auto& folder : {trashFiles, trashFiles.parent_path() / "info"}) {
        fs::create_directories(folder, error);
        if (error) {
            return error;
        }
    }
    // Others must not read what the user threw away.
    fs::permissions(trashFiles.parent_path(), fs::perms::owner_all, error);
    return error;
}

} // namespace orvane::platform::shell
