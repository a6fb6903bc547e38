#pragma once

#include <optional>
#include <orvane/platform/winmsg/Types.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::winmsg {

// Where things live in the runtime folder:
//   w/<handle>           the window's datagram socket (8 hex digits)
//   c/<class>/<handle>   empty file: the per-class index for findWindow
// Class names are data, never paths: the folder name is the hex of the
// ASCII-lowercased UTF-8 name, so no name can reach outside c/.
class RuntimeLayout {
public:
    static constexpr std::size_t kMaxClassNameBytes = 100;

    RuntimeLayout() = default;
    explicit RuntimeLayout(std::string folder) : folder_(std::move(folder)) {}

    // The layout in the checked runtime folder (see currentRuntimeFolder);
    // ENAMETOOLONG when endpoint names below it would not fit a socket
    // address, else the errno of the folder's check.
    static Result<RuntimeLayout> current();
    // Makes the endpoint folders (w/, c/) private when they are missing,
    // which only a window's creation needs. When that fails the folder may
    // have been removed while this program ran: its check is forgotten and
    // done again once before giving up.
    static Result<RuntimeLayout> forWindows();

    const std::string& folder() const { return folder_; }
    std::string windowPath(Hwnd hwnd) const;
    // Empty for a class name that is empty or too long.
    std::optional<std::string> classFolder(std::string_view className) const;
    std::string classEntry(const std::string& classFolder, Hwnd hwnd) const;

    std::vector<Hwnd> windows() const;
    std::vector<Hwnd> windowsIn(const std::string& classFolder) const;

    static std::string handleName(Hwnd hwnd);
    static std::optional<Hwnd> parseHandle(std::string_view name);

private:
    std::string folder_;
};

} // namespace orvane::platform::winmsg
