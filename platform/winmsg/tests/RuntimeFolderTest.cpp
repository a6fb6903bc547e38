#include "TestSupport.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RuntimeFolder.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

using testing::TempFolder;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::function<void(const std::string&)> withMode(mode_t mode) {
    return [mode](const std::string& path) {
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
    };
}

TEST(RuntimeFolder, OnlyAPrivateRealFolderOfThisUserIsAccepted) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare; // makes `path` what the case needs
        int error;
    };
    const Case cases[] = {
        {"missing: created", [](const std::string&) {}, 0},
        {"mode 0700", withMode(0700), 0},
        {"mode 0755", withMode(0755), EPERM},
        {"mode 0710", withMode(0710), EPERM},
        {"mode 0701", withMode(0701), EPERM},
        {"a regular file",
         [](const std::string& p) { ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0600)); },
         ENOTDIR},
        {"a symbolic link to a private folder",
         [](const std::string& p) {
             ::mkdir((p + ".real").c_str(), 0700);
             ::symlink((p + ".real").c_str(), p.c_str());
         },
         ENOTDIR},
    };
    for (const auto& c : cases) {
        TempFolder temp;
        const std::string path = temp.path().string() + "/rt";
        c.prepare(path);
        EXPECT_EQ(RuntimeFolder::ensure(path).error, c.error) << c.name;
        if (c.error == 0) {
            EXPECT_EQ(modeOf(path), 0700u) << c.name;
            EXPECT_EQ(modeOf(path + "/w"), 0700u) << c.name;
        }
    }
}

TEST(RuntimeFolder, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a folder to another user";
    }
    TempFolder temp;
    const std::string path = temp.path().string() + "/rt";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(RuntimeFolder::ensure(path).error, EPERM);
}

TEST(RuntimeFolder, NoWindowIsMadeOrReachedThroughAnUnsafeFolder) {
    TempFolder temp;
    const std::string path = temp.path().string() + "/rt";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    ::setenv("ORVANE_RUNTIME_DIR", path.c_str(), 1);
    auto loop = MessageLoop::create();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop.value->createWindow("OrvaneOSWatcher", {}).error, EPERM);
    EXPECT_EQ(postMessage(0x100101, WM_USER + 1, 0, 0).error, EPERM);
    EXPECT_EQ(broadcastPost(WM_USER + 1, 0, 0).error, EPERM);
    EXPECT_EQ(findWindow("OrvaneOSWatcher"), 0u);
    ::unsetenv("ORVANE_RUNTIME_DIR");
}

TEST(RuntimeFolder, APathTooLongForSocketAddressesIsRefused) {
    EXPECT_EQ(RuntimeFolder::ensure("/tmp/" + std::string(100, 'x')).error, ENAMETOOLONG);
    EXPECT_EQ(RuntimeFolder::ensure("").error, EINVAL);
}

} // namespace
} // namespace orvane::platform::winmsg
