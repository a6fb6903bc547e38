// The record a copy's writer leaves beside the copy: read back only from a
// copy's folder of the user's own that nobody else can enter, as a plain
// file of its own of a bounded size.

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <orvane/platform/shell/DesktopHandover.h>
#include <vector>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;

TEST(HandoverRecordTest, ARecordIsReadBackOnlyFromThePrivateFolderOfItsCopy) {
    const std::vector<std::uint8_t> bytes{'m', 0, 's', 0, 0, 0};
    const struct {
        const char* what;
        std::function<void(const fs::path& copy)> change;
        bool readBack;
    } cases[] = {
        {"as written", [](const fs::path&) {}, true},
        {"the folder open to others",
         [](const fs::path& copy) {
             fs::permissions(copy.parent_path(), fs::perms::group_read | fs::perms::group_exec,
                             fs::perm_options::add);
         },
         false},
        {"the record a link",
         [](const fs::path& copy) {
             const auto record = copy.parent_path() / ".orvane-item";
             fs::rename(record, copy.parent_path() / "elsewhere");
             fs::create_symlink(copy.parent_path() / "elsewhere", record);
         },
         false},
        {"the record too large",
         [](const fs::path& copy) {
             std::ofstream(copy.parent_path() / ".orvane-item")
                 << std::string(kMaxHandoverRecordSize + 1, 'x');
         },
         false},
        {"the record gone",
         [](const fs::path& copy) { fs::remove(copy.parent_path() / ".orvane-item"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vestrel::testing::TempFolder temp;
        const auto copy = temp.path() / "orvane-attachment-Ab12Cd" / "message.eml";
        fs::create_directory(copy.parent_path());
        fs::permissions(copy.parent_path(), fs::perms::owner_all);
        std::ofstream(copy) << "From: ann@example.org\n";
        ASSERT_TRUE(writeHandoverRecord(copy, bytes));
        c.change(copy);
        const auto read = readHandoverRecord(copy);
        EXPECT_EQ(read.has_value(), c.readBack);
        if (c.readBack) {
            EXPECT_EQ(*read, bytes);
        }
    }
    // Only beside a copy, in a copy's folder.
    vestrel::testing::TempFolder temp;
    EXPECT_FALSE(writeHandoverRecord(temp.path() / "notes.txt", bytes));
    EXPECT_FALSE(readHandoverRecord(temp.path() / "notes.txt"));
}

} // namespace
} // namespace orvane::platform::shell
