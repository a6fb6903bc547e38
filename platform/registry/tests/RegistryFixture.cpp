#include "RegistryFixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvane::platform::registry::testing {

RegistryFixture::RegistryFixture() {
    locations.userFolder = temp / "config" / "orvane";
    locations.machineFolder = temp / "machine";
    locations.runtimeFolder = temp / "runtime";
}

RegistryKey RegistryFixture::userKey(std::u16string_view path) const {
    RegistryKey key;
    EXPECT_EQ(currentUser().create(path, KeyOptions::nonVolatile, kKeyAllAccess, key),
              kErrorSuccess);
    return key;
}

std::set<std::string> RegistryFixture::filesOnDisk() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(temp)) {
        if (!entry.is_directory()) {
            files.insert(fs::relative(entry.path(), temp).string());
        }
    }
    return files;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

} // namespace orvane::platform::registry::testing
