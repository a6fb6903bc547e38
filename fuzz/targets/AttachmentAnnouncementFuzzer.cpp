// An attachment announcement as another process leaves it in the user's
// registry: a value named after the file, holding two UTF-16 texts (three
// for the copy of a whole item, the third its noun URL; a fourth, the
// copy's path). The first byte gives the name's length in UTF-16 units, the
// name follows, the rest is the value's data; the window shows a copy of
// that name in a copy folder. The same data is read back as the record the
// copy's writer leaves in the copy's folder.
#include "orvane/watcher/OutlookAttachment.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <orvane/platform/registry/HiveLocations.h>
#include <orvane/platform/registry/RegistryKey.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <string>
#include <vector>

namespace {

namespace registry = orvane::platform::registry;
namespace fs = std::filesystem;

registry::RegistryKey* root = nullptr;
registry::RegistryKey* announcements = nullptr;
fs::path* copy = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = (fs::temp_directory_path() / "orvane-announcement-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::abort();
    }
    registry::HiveLocations locations;
    locations.userFolder = fs::path(folder) / "user";
    locations.machineFolder = fs::path(folder) / "machine";
    locations.runtimeFolder = fs::path(folder) / "runtime";
    fs::create_directory(locations.runtimeFolder);
    fs::permissions(locations.runtimeFolder, fs::perms::owner_all);
    root = new registry::RegistryKey(
        registry::RegistryKey::root(registry::RootKey::currentUser, locations));
    copy = new fs::path(fs::path(folder) / "orvane-attachment-Ab12Cd" / "message.eml");
    fs::create_directory(copy->parent_path());
    fs::permissions(copy->parent_path(), fs::perms::owner_all);
    registry::RegistryKey parent;
    announcements = new registry::RegistryKey;
    if (root->create(u"Software\\Vestrel\\Orvane\\OSWatcher", registry::KeyOptions::nonVolatile,
                     registry::kKeyAllAccess, parent) != 0 ||
        parent.create(u"Attachment", registry::KeyOptions::isVolatile, registry::kKeyAllAccess,
                      *announcements) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t nameUnits = std::min<std::size_t>(data[0], (size - 1) / 2);
    std::u16string name;
    for (std::size_t i = 0; i < nameUnits; ++i) {
        name.push_back(static_cast<char16_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8));
    }
    if (name.empty()) {
        return 0;
    }
    const std::vector<std::uint8_t> value(data + 1 + 2 * nameUnits, data + size);
    if (orvane::platform::shell::writeHandoverRecord(*copy, value)) {
        const auto kept = orvane::watcher::OutlookAttachment::ofCopy(copy->u16string());
        if (kept.found() && kept.copyPath() != copy->u16string()) {
            __builtin_trap(); // a record names only its own copy
        }
    }
    if (announcements->setValue(name, registry::ValueType::binary, value) != 0) {
        return 0; // a name the registry refuses is never announced
    }
    const orvane::watcher::OutlookAttachment attachment(name, *root,
                                                        u"/tmp/orvane-attachment-Ab12Cd/" + name);
    attachment.attachmentUrl();
    // Whatever was found has been consumed; leave the key empty either way.
    std::u16string left;
    while (announcements->enumValue(0, left, nullptr) == 0) {
        if (attachment.found() && left == attachment.valueName()) {
            __builtin_trap();
        }
        announcements->deleteValue(left);
    }
    return 0;
}
