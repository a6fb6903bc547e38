#pragma once

#include <orvane/platform/winmsg/Types.h>
#include <string>

namespace orvane::platform::winmsg {

// The private per-user runtime folder (see orvane::platform::runtimeFolderPath)
// that holds the message endpoints. Anyone who can write into it can
// impersonate a window, so a folder that is not a real directory owned by
// this user without group or other bits is refused.
class RuntimeFolder {
public:
    // Creates `path` and its endpoint folders with mode 0700 when they are
    // missing, then checks them. EINVAL: empty or relative; EPERM: wrong owner
    // or mode bits; ENOTDIR: not a real directory (a symbolic link counts as
    // not real); ENAMETOOLONG: too long for endpoint names.
    static Status ensure(const std::string& path);

    // The folder the environment names after ensure(), remembered for as long
    // as the environment names the same folder.
    static Result<std::string> current();
};

} // namespace orvane::platform::winmsg
