#pragma once

#include <orvane/platform/winmsg/Types.h>
#include <string>

namespace orvane::platform::winmsg {

// The private per-user folder that holds the message endpoints:
// $ORVANE_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvane, else /tmp/orvane-<uid>.
// Anyone who can write into it can impersonate a window, so a folder that is
// not a real directory owned by this user without group or other bits is refused.
class RuntimeFolder {
public:
    // The folder path the environment names (not checked).
    static std::string configuredPath();

    // Creates `path` with mode 0700 when it is missing, then checks it.
    // EPERM: wrong owner or mode bits; ENOTDIR: not a real directory (a
    // symbolic link counts as not real); ENAMETOOLONG: too long for endpoint names.
    static Status ensure(const std::string& path);

    // configuredPath() after ensure(), remembered for as long as the
    // environment names the same folder.
    static Result<std::string> current();
};

} // namespace orvane::platform::winmsg
