#include "orvane/platform/runtime/RuntimeFolder.h"

#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orvane::platform {
namespace {

using vestrel::testing::ScopedVariable;

TEST(RuntimeFolder, EnvironmentChoosesTheFolder) {
    struct Case {
        const char* own;
        const char* xdg;
        fs::path expected;
    };
    // Never a folder of a shared place like /tmp, which another user could make first.
    const fs::path fallback = "/home/someone/.orvane-runtime";
    ScopedVariable home("HOME", "/home/someone");
    const Case cases[] = {
        {"/a/own", "/run/user/7", "/a/own"},
        {nullptr, "/run/user/7", "/run/user/7/orvane"},
        {"", "/run/user/7", "/run/user/7/orvane"},
        {nullptr, nullptr, fallback},
        {nullptr, "", fallback},
        // The XDG rules say a relative XDG_RUNTIME_DIR is to be ignored.
        {nullptr, "run/user/7", fallback},
    };
    ScopedVariable own("ORVANE_RUNTIME_DIR", nullptr);
    ScopedVariable xdg("XDG_RUNTIME_DIR", nullptr);
    for (const auto& c : cases) {
        own.set(c.own);
        xdg.set(c.xdg);
        EXPECT_EQ(runtimeFolderPath(), c.expected)
            << (c.own ? c.own : "(unset)") << " " << (c.xdg ? c.xdg : "(unset)");
    }
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::function<void(const fs::path&)> folderWithMode(mode_t mode) {
    return [mode](const fs::path& path) {
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
    };
}

TEST(RuntimeFolder, OnlyAPrivateRealFolderOfThisUserIsAccepted) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare; // makes the folder what the case needs
        int error;
        bool unsafe;
    };
    const Case cases[] = {
        {"missing: created", [](const fs::path&) {}, 0, false},
        {"mode 0700", folderWithMode(0700), 0, false},
        {"mode 0755", folderWithMode(0755), EPERM, true},
        {"mode 0750", folderWithMode(0750), EPERM, true},
        {"mode 0710", folderWithMode(0710), EPERM, true},
        {"mode 0701", folderWithMode(0701), EPERM, true},
        {"a regular file", [](const fs::path& p) { std::ofstream(p) << "x"; }, ENOTDIR, true},
        {"a symbolic link to a private folder",
         [](const fs::path& p) {
             fs::path real = p.string() + ".real";
             ::mkdir(real.c_str(), 0700);
             fs::create_directory_symlink(real, p);
         },
         ENOTDIR, true},
        {"below a missing folder", [](const fs::path& p) { fs::remove(p.parent_path()); }, ENOENT,
         false},
    };
    for (const auto& c : cases) {
        vestrel::testing::TempFolder temp;
        const fs::path folder = temp.path() / "sub" / "rt";
        fs::create_directory(folder.parent_path());
        c.prepare(folder);
        const FolderCheck check = ensurePrivateFolder(folder);
        EXPECT_EQ(check.error, c.error) << c.name;
        EXPECT_EQ(check.unsafe, c.unsafe) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(modeOf(folder), 0700u) << c.name;
        }
    }
}

TEST(RuntimeFolder, AnEmptyOrRelativePathIsInvalid) {
    for (const char* path : {"", "relative", "./rt"}) {
        const FolderCheck check = ensurePrivateFolder(path);
        EXPECT_EQ(check.error, EINVAL) << path;
        EXPECT_FALSE(check.unsafe) << path;
    }
    EXPECT_FALSE(fs::exists("relative"));
}

TEST(RuntimeFolder, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a folder to another user";
    }
    vestrel::testing::TempFolder temp;
    const fs::path folder = temp.path() / "rt";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const FolderCheck check = ensurePrivateFolder(folder);
    EXPECT_EQ(check.error, EPERM);
    EXPECT_TRUE(check.unsafe);
}

TEST(RuntimeFolder, TheCurrentFolderIsCheckedAnewOnceItsCheckIsForgotten) {
    vestrel::testing::TempFolder temp;
    const fs::path expected = temp.path() / "rt";
    ScopedVariable own("ORVANE_RUNTIME_DIR", expected.c_str());
    fs::path folder;
    ASSERT_TRUE(currentRuntimeFolder(folder));
    EXPECT_EQ(folder, expected);

    // Removed at logout: made anew, private, on the next use.
    fs::remove(expected);
    forgetRuntimeFolderCheck();
    ASSERT_TRUE(currentRuntimeFolder(folder));
    EXPECT_EQ(modeOf(expected), 0700u);

    // Replaced by a folder others can reach: refused.
    ::chmod(expected.c_str(), 0755);
    forgetRuntimeFolderCheck();
    EXPECT_EQ(currentRuntimeFolder(folder).error, EPERM);
}

} // namespace
} // namespace orvane::platform
