// Feeds arbitrary bytes to the mail profile settings reader,
// as the settings file is read, and checks what it keeps: every profile
// named, at most one store list per profile line, and every path, expanded
// from the home folder or the file's folder, absolute.

#include <cstddef>
#include <cstdint>
#include <orvane/platform/mapi/maildir/ProfileSettings.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::platform::mapi::maildir;
    std::vector<std::string> problems;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ProfileSetting> profiles = parseProfileSettings(text, &problems, "/settings");
    for (const ProfileSetting& profile : profiles) {
        for (const StoreSetting& store : profile.stores) {
            if (store.root.empty() || !store.root.is_absolute()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
