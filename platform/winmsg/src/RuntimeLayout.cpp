#include "RuntimeLayout.h"

#include "vestrel/HexDigits.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <memory>
#include <orvane/platform/runtime/RuntimeFolder.h>
#include <sys/un.h>

namespace orvane::platform::winmsg {

namespace {

// Endpoint names below the folder ("/w/0123abcd", "/c/<class>/0123abcd")
// must still fit a socket address; class entries are plain files, so only
// the window endpoints count here.
constexpr std::size_t kLongestEndpointSuffix = 11;

Status makePrivateFolders(const std::string& folder) {
    for (const std::string& path : {folder + "/w", folder + "/c"}) {
        if (const FolderCheck check = ensurePrivateFolder(path); !check) {
            return {check.error};
        }
    }
    return {};
}

std::vector<Hwnd> handlesIn(const std::string& path) {
    std::vector<Hwnd> handles;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.c_str()), ::closedir);
    if (!dir) {
        return handles;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (auto hwnd = RuntimeLayout::parseHandle(entry->d_name)) {
            handles.push_back(*hwnd);
        }
    }
    std::sort(handles.begin(), handles.end());
    return handles;
}

} // namespace

Result<RuntimeLayout> RuntimeLayout::current() {
    std::filesystem::path folder;
    if (const FolderCheck check = currentRuntimeFolder(folder); !check) {
        return {check.error, {}};
    }
    if (folder.native().size() + kLongestEndpointSuffix >= sizeof(sockaddr_un{}.sun_path)) {
        return {ENAMETOOLONG, {}};
    }
    return {0, RuntimeLayout(folder.native())};
}

Result<RuntimeLayout> RuntimeLayout::forWindows() {
    auto layout = current();
    if (!layout || makePrivateFolders(layout.value.folder())) {
        return layout;
    }
    forgetRuntimeFolderCheck();
    layout = current();
    if (!layout) {
        return layout;
    }
    if (const Status made = makePrivateFolders(layout.value.folder()); !made) {
        return {made.error, {}};
    }
    return layout;
}

std::string RuntimeLayout::handleName(Hwnd hwnd) {
    std::string name(8, '0');
    for (int i = 7; i >= 0; --i, hwnd >>= 4) {
        name[static_cast<std::size_t>(i)] = vestrel::kHexDigitsLower[hwnd & 0xf];
    }
    return name;
}

std::optional<Hwnd> RuntimeLayout::parseHandle(std::string_view name) {
    if (name.size() != 8) {
        return std::nullopt;
    }
    Hwnd hwnd = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), hwnd, 16);
    if (ec != std::errc() || end != name.data() + name.size() || hwnd == 0 ||
        handleName(hwnd) != name) {
        return std::nullopt;
    }
    return hwnd;
}

std::string RuntimeLayout::windowPath(Hwnd hwnd) const {
    return folder_ + "/w/" + handleName(hwnd);
}

std::optional<std::string> RuntimeLayout::classFolder(std::string_view className) const {
    if (className.empty() || className.size() > kMaxClassNameBytes) {
        return std::nullopt;
    }
    std::string key;
    key.reserve(className.size() * 2);
    for (const char c : className) {
        // ASCII folding only, so the key never depends on the locale.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            byte = static_cast<unsigned char>(byte - 'A' + 'a');
        }
        const std::uint8_t folded[] = {byte};
        vestrel::appendHex(key, folded);
    }
    return folder_ + "/c/" + key;
}

std::string RuntimeLayout::classEntry(const std::string& classFolder, Hwnd hwnd) const {
    return classFolder + "/" + handleName(hwnd);
}

std::vector<Hwnd> RuntimeLayout::windows() const {
    return handlesIn(folder_ + "/w");
}

std::vector<Hwnd> RuntimeLayout::windowsIn(const std::string& classFolder) const {
    return handlesIn(classFolder);
}

} // namespace orvane::platform::winmsg
