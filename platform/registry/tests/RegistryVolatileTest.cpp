#include "RegistryFixture.h"
#include "orvane/platform/registry/RuntimeFolder.h"
#include "vestrel/testing/ScopedVariable.h"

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
        EXPECT_EQ(watcher.create(u"Attachment", KeyOptions::isVolatile, keyAllAccess, attachment),
                  errorSuccess);
        return attachment;
    }
};

} // namespace

TEST_F(RegistryVolatile, VolatileKeysLiveInTheRuntimeFolderAndEndWithIt) {
    RegistryKey attachment = attachmentKey();
    ASSERT_EQ(attachment.setValue(u"report.doc", ValueType::binary,
                                  std::vector<std::uint8_t>{'1', 0, 0, 0}),
              errorSuccess);
    RegistryKey sibling = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher\\Persistent");

    EXPECT_NE(readFile(volatileHive()).find("report.doc"), std::string::npos);
    EXPECT_EQ(readFile(userHive()).find("Attachment"), std::string::npos);
    EXPECT_EQ(readFile(userHive()).find("report.doc"), std::string::npos);

    RegistryKey watcher = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher");
    std::u16string first, second;
    ASSERT_EQ(watcher.enumKey(0, first), errorSuccess);
    ASSERT_EQ(watcher.enumKey(1, second), errorSuccess);
    EXPECT_EQ((Names{first, second}), (Names{u"Attachment", u"Persistent"}));

    // The session ends: the runtime folder is cleared.
    fs::remove(volatileHive());
    RegistryKey gone;
    EXPECT_EQ(watcher.open(u"Attachment", keyRead, gone), errorFileNotFound);
    EXPECT_EQ(attachment.setDword(u"x", 1), errorKeyDeleted);
    EXPECT_EQ(watcher.open(u"Persistent", keyRead, gone), errorSuccess);
}

TEST_F(RegistryVolatile, KeysBelowAVolatileKeyMustBeVolatile) {
    RegistryKey attachment = attachmentKey();
    RegistryKey child;
    EXPECT_EQ(attachment.create(u"Child", KeyOptions::nonVolatile, keyRead, child),
              errorChildMustBeVolatile);
    EXPECT_EQ(attachment.create(u"Child\\Grandchild", KeyOptions::isVolatile, keyRead, child),
              errorSuccess);
    EXPECT_EQ(readFile(userHive()).find("Grandchild"), std::string::npos);

    // An existing key keeps its kind whatever the option says.
    Disposition disposition{};
    EXPECT_EQ(userKey(u"Software\\Vestrel\\Orvane\\OSWatcher")
                  .create(u"attachment", KeyOptions::nonVolatile, keyRead, child, &disposition),
              errorSuccess);
    EXPECT_EQ(disposition, Disposition::openedExistingKey);
    EXPECT_EQ(readFile(userHive()).find("ttachment"), std::string::npos);

    EXPECT_EQ(localMachine().create(u"Volatile", KeyOptions::isVolatile, keyRead, child),
              errorInvalidParameter);
}

TEST_F(RegistryVolatile, DeletingTheParentsTakesTheVolatileKeysAlong) {
    attachmentKey().setDword(u"v", 1);
    ASSERT_EQ(userKey(u"Software").deleteTree(u"Vestrel"), errorSuccess);
    EXPECT_EQ(readFile(volatileHive()).find("Attachment"), std::string::npos);
    RegistryKey key;
    EXPECT_EQ(currentUser().open(u"Software\\Vestrel", keyRead, key), errorFileNotFound);
}

TEST_F(RegistryVolatile, ARefusedRuntimeFolderStopsOnlyVolatileWrites) {
    fs::create_directories(locations.runtimeFolder);
    ::chmod(locations.runtimeFolder.c_str(), 0755);
    RegistryKey watcher = userKey(u"Software\\Vestrel\\Orvane\\OSWatcher");
    EXPECT_EQ(watcher.setDword(u"Persistent", 1), errorSuccess);
    RegistryKey attachment;
    EXPECT_EQ(watcher.create(u"Attachment", KeyOptions::isVolatile, keyAllAccess, attachment),
              errorAccessDenied);
    EXPECT_FALSE(fs::exists(volatileHive()));
}

TEST(RuntimeFolder, IsCreatedPrivateAndRefusedWhenOthersCouldReachIt) {
    std::string pattern = (fs::temp_directory_path() / "orvane-runtime-XXXXXX").string();
    fs::path temp = ::mkdtemp(pattern.data());
    fs::create_directory(temp / "open");
    ::chmod((temp / "open").c_str(), 0750);
    fs::create_directory(temp / "private");
    ::chmod((temp / "private").c_str(), 0700);
    fs::create_directory_symlink(temp / "private", temp / "link");
    std::ofstream(temp / "file") << "x";
    fs::create_directory(temp / "foreign");
    ::chmod((temp / "foreign").c_str(), 0700);
    bool canChown = ::geteuid() == 0 && ::chown((temp / "foreign").c_str(), 65534, 65534) == 0;

    struct Case {
        fs::path folder;
        ErrorCode expected;
    };
    std::vector<Case> cases = {
        {temp / "new", errorSuccess},       {temp / "private", errorSuccess},
        {temp / "open", errorAccessDenied}, {temp / "link", errorAccessDenied},
        {temp / "file", errorAccessDenied}, {"relative", errorInvalidParameter},
    };
    if (canChown) {
        cases.push_back({temp / "foreign", errorAccessDenied});
    }
    for (const auto& c : cases) {
        EXPECT_EQ(ensurePrivateFolder(c.folder), c.expected) << c.folder;
    }
    struct stat info {};
    ASSERT_EQ(::stat((temp / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Where the folder is: our own variable first, then the session's.
    vestrel::testing::ScopedVariable session("XDG_RUNTIME_DIR", (temp / "private").c_str());
    vestrel::testing::ScopedVariable own("ORVANE_RUNTIME_DIR", (temp / "own").c_str());
    fs::path folder;
    EXPECT_EQ(runtimeFolder(folder), errorSuccess);
    EXPECT_EQ(folder, temp / "own");
    own.set(nullptr);
    EXPECT_EQ(runtimeFolder(folder), errorSuccess);
    EXPECT_EQ(folder, temp / "private" / "orvane");
    fs::remove_all(temp);
}
