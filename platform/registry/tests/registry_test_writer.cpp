// Writes numbered values into one key, one change at a time, so that several
// copies running at once race on the same hive file.
//   registry_test_writer USER MACHINE RUNTIME KEY PREFIX COUNT [volatile]

#include "orvane/platform/registry/RegistryKey.h"

#include <cstdlib>
#include <string>

using namespace orvane::platform::registry;

namespace {

std::u16string widen(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        return 2;
    }
    HiveLocations locations{argv[1], argv[2], argv[3]};
    std::u16string keyPath = widen(argv[4]);
    std::string prefix = argv[5];
    int count = std::atoi(argv[6]);
    auto options = argc > 7 ? KeyOptions::isVolatile : KeyOptions::nonVolatile;
    RegistryKey root = RegistryKey::root(RootKey::currentUser, locations);
    for (int i = 0; i < count; ++i) {
        RegistryKey key;
        if (root.create(keyPath, options, kKeyAllAccess, key) != kErrorSuccess) {
            return 1;
        }
        if (key.setDword(widen(prefix + std::to_string(i)), static_cast<std::uint32_t>(i)) !=
            kErrorSuccess) {
            return 1;
        }
    }
    return 0;
}
