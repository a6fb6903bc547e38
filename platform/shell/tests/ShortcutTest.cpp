#include "orvane/platform/shell/Shortcut.h"

#include "orvane/platform/shell/XdgTrash.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;

TEST(Shortcut, KindsAndTargets) {
    vestrel::testing::TempFolder folder;
    const fs::path& dir = folder.path();
    folder.write("target.txt", "x");
    fs::create_symlink("target.txt", dir / "relative");
    fs::create_directory_symlink(dir, dir / "to-folder");
    fs::create_symlink(dir / "missing", dir / "dangling");
    folder.write("link.desktop",
                 "[Desktop Entry]\nType=Link\nURL=file://" + dir.string() + "/My%20File.txt\r\n");
    folder.write("folder.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + dir.string() + "\n");
    folder.write("remote.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    folder.write("other-group.desktop", "[Other]\nType=Link\nURL=file:///x\n");
    folder.write("app.desktop", "[Desktop Entry]\nType=Application\n");
    const struct {
        const char* name;
        ShortcutKind kind;
        std::int32_t result;
        std::string target;
    } cases[] = {
        {"relative", ShortcutKind::file, kShortcutResolved, (dir / "target.txt").string()},
        {"to-folder", ShortcutKind::folder, kShortcutResolved, dir.string()},
        {"dangling", ShortcutKind::file, kShortcutResolved, (dir / "missing").string()},
        {"link.desktop", ShortcutKind::file, kShortcutResolved, (dir / "My File.txt").string()},
        {"folder.desktop", ShortcutKind::folder, kShortcutResolved, dir.string()},
        {"remote.desktop", ShortcutKind::file, kShortcutFailed, ""},
        {"other-group.desktop", ShortcutKind::none, kShortcutFailed, ""},
        {"app.desktop", ShortcutKind::none, kShortcutFailed, ""},
        {"target.txt", ShortcutKind::none, kShortcutFailed, ""},
        {"absent", ShortcutKind::none, kShortcutFailed, ""},
    };
    for (const auto& c : cases) {
        std::string target = "stale";
        EXPECT_EQ(shortcutKind(dir / c.name), c.kind) << c.name;
        EXPECT_EQ(shortcutTarget(dir / c.name, target), c.result) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
    }
}

TEST(XdgTrash, TheTrashFollowsTheDataHome) {
    vestrel::testing::ScopedVariable home("HOME", "/home/someone");
    {
        vestrel::testing::ScopedVariable data("XDG_DATA_HOME", "/data");
        EXPECT_EQ(trashFilesFolder(), fs::path("/data/Trash/files"));
    }
    vestrel::testing::ScopedVariable data("XDG_DATA_HOME", "relative");
    EXPECT_EQ(trashFilesFolder(), fs::path("/home/someone/.local/share/Trash/files"));

    vestrel::testing::TempFolder folder;
    const auto files = folder.path() / "Trash" / "files";
    ASSERT_FALSE(ensureTrashFolder(files));
    EXPECT_TRUE(fs::is_directory(files));
    EXPECT_TRUE(fs::is_directory(folder.path() / "Trash" / "info"));
    EXPECT_EQ(fs::status(folder.path() / "Trash").permissions(), fs::perms::owner_all);
}

} // namespace
} // namespace orvane::platform::shell
