#include "RegistryFixture.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvane::platform::registry::testing {

RegistryFixture::RegistryFixture() {
    std::string pattern = (fs::temp_directory_path() / "orvane-registry-XXXXXX").string();
    temp = ::mkdtemp(pattern.data());
    locations.userFolder = temp / "config" / "orvane";
    locations.machineFolder = temp / "machine";
    locations.runtimeFolder = temp / "runtime";
}

RegistryFixture::~RegistryFixture() {
    std::error_code ignored;
    fs::remove_all(temp, ignored);
}

RegistryKey RegistryFixture::userKey(std::u16string_view path) const {
    RegistryKey key;
    EXPECT_EQ(currentUser().create(path, KeyOptions::nonVolatile, keyAllAccess, key), errorSuccess);
    return key;
}

std::set<std::string> RegistryFixture::filesOnDisk() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(temp)) {
        if (!entry.is_directory())
            files.insert(fs::relative(entry.path(), temp).string());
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
