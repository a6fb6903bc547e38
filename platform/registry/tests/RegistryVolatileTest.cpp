#include "RegistryFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace orvane::platform::registry;
using orvane::platform::registry::testing::readFile;
using Names = std::vector<std::u16string>;

namespace {

class RegistryVolatile : public orvane::platform::registry::testing::RegistryFixture {
protected:
    RegistryKey attachmentKey() {
        RegistryKey watcher = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher");
        RegistryKey attachment;
        EXPECT_EQ(watcher.create(u"Attachment", KeyOptions::isVolatile, kKeyAllAccess, attachment),
                  kErrorSuccess);
        return attachment;
    }
};

} // namespace

TEST_F(RegistryVolatile, VolatileKeysLiveInTheRuntimeFolderAndEndWithIt) {
    RegistryKey attachment = attachmentKey();
    ASSERT_EQ(attachment.setValue(u"report.doc", ValueType::binary,
                                  std::vector<std::uint8_t>{'1', 0, 0, 0}),
              kErrorSuccess);
    RegistryKey sibling = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher\\Persistent");

    EXPECT_NE(readFile(volatileHive()).find("report.doc"), std::string::npos);
    EXPECT_EQ(readFile(userHive()).find("Attachment"), std::string::npos);
    EXPECT_EQ(readFile(userHive()).find("report.doc"), std::string::npos);

    RegistryKey watcher = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher");
    std::u16string first, second;
    ASSERT_EQ(watcher.enumKey(0, first), kErrorSuccess);
    ASSERT_EQ(watcher.enumKey(1, second), kErrorSuccess);
    EXPECT_EQ((Names{first, second}), (Names{u"Attachment", u"Persistent"}));

    // The session ends: the runtime folder is cleared.
    fs::remove(volatileHive());
    RegistryKey gone;
    EXPECT_EQ(watcher.open(u"Attachment", kKeyRead, gone), kErrorFileNotFound);
    EXPECT_EQ(attachment.setDword(u"x", 1), kErrorKeyDeleted);
    EXPECT_EQ(watcher.open(u"Persistent", kKeyRead, gone), kErrorSuccess);
}

TEST_F(RegistryVolatile, KeysBelowAVolatileKeyMustBeVolatile) {
    RegistryKey attachment = attachmentKey();
    RegistryKey child;
    EXPECT_EQ(attachment.create(u"Child", KeyOptions::nonVolatile, kKeyRead, child),
              kErrorChildMustBeVolatile);
    EXPECT_EQ(attachment.create(u"Child\\Grandchild", KeyOptions::isVolatile, kKeyRead, child),
              kErrorSuccess);
    EXPECT_EQ(readFile(userHive()).find("Grandchild"), std::string::npos);

    // An existing key keeps its kind whatever the option says.
    Disposition disposition{};
    EXPECT_EQ(userKey(u"Software\\Vestrel\\Orvane\\OSWatcher")
                  .create(u"attachment", KeyOptions::nonVolatile, kKeyRead, child, &disposition),
              kErrorSuccess);
    EXPECT_EQ(disposition, Disposition::openedExistingKey);
    EXPECT_EQ(readFile(userHive()).find("ttachment"), std::string::npos);

    EXPECT_EQ(localMachine().create(u"Volatile", KeyOptions::isVolatile, kKeyRead, child),
              kErrorInvalidParameter);
}

TEST_F(RegistryVolatile, DeletingTheParentsTakesTheVolatileKeysAlong) {
    attachmentKey().setDword(u"v", 1);
    ASSERT_EQ(userKey(u"Software").deleteTree(u"Vestrel"), kErrorSuccess);
    EXPECT_EQ(readFile(volatileHive()).find("Attachment"), std::string::npos);
    RegistryKey key;
    EXPECT_EQ(currentUser().open(u"Software\\Vestrel", kKeyRead, key), kErrorFileNotFound);
}

TEST_F(RegistryVolatile, ARefusedRuntimeFolderStopsOnlyVolatileWrites) {
    fs::create_directories(locations.runtimeFolder);
    ::chmod(locations.runtimeFolder.c_str(), 0755);
    RegistryKey watcher = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher");
    EXPECT_EQ(watcher.setDword(u"Persistent", 1), kErrorSuccess);
    RegistryKey attachment;
    EXPECT_EQ(watcher.create(u"Attachment", KeyOptions::isVolatile, kKeyAllAccess, attachment),
              kErrorAccessDenied);
    EXPECT_FALSE(fs::exists(volatileHive()));
}
