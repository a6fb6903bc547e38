// The message layer in the runtime folder: endpoints only in a private
// folder, made anew when it was removed while the program ran. The folder's
// own checks are the runtime library's and are tested there.

#include "TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sys/stat.h>
#include <vestrel/testing/ScopedVariable.h>

namespace orvane::platform::winmsg {
namespace {

using testing::TempFolder;
using vestrel::testing::ScopedVariable;

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(RuntimeFolder, NoWindowIsMadeOrReachedThroughAnUnsafeFolder) {
    TempFolder temp;
    const std::string path = temp.path().string() + "/rt";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    ScopedVariable folder("ORVANE_RUNTIME_DIR", path.c_str());
    auto loop = MessageLoop::create();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop.value->createWindow("OrvaneOSWatcher", {}).error, EPERM);
    EXPECT_EQ(postMessage(0x100101, WM_USER + 1, 0, 0).error, EPERM);
    EXPECT_EQ(broadcastPost(WM_USER + 1, 0, 0).error, EPERM);
    EXPECT_EQ(findWindow("OrvaneOSWatcher"), 0u);
}

TEST(RuntimeFolder, APathTooLongForSocketAddressesIsRefused) {
    ScopedVariable folder("ORVANE_RUNTIME_DIR", ("/tmp/" + std::string(100, 'x')).c_str());
    auto loop = MessageLoop::create();
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop.value->createWindow("OrvaneOSWatcher", {}).error, ENAMETOOLONG);
    EXPECT_EQ(postMessage(0x100101, WM_USER + 1, 0, 0).error, ENAMETOOLONG);
}

TEST(RuntimeFolder, AFolderRemovedWhileTheProgramRunsIsMadeAnewForTheNextWindow) {
    TempFolder temp;
    const std::string path = temp.path().string() + "/rt";
    ScopedVariable folder("ORVANE_RUNTIME_DIR", path.c_str());
    auto loop = MessageLoop::create();
    ASSERT_TRUE(loop);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto window = loop.value->createWindow("OrvaneOSWatcher", {});
        ASSERT_TRUE(window) << window.error;
        for (const std::string& made : {path, path + "/w", path + "/c"}) {
            EXPECT_EQ(modeOf(made), 0700u) << made;
        }
        EXPECT_EQ(findWindow("OrvaneOSWatcher"), window.value.hwnd());
        window.value.reset();
        // As at logout: the whole folder goes while the loop lives on.
        std::filesystem::remove_all(path);
    }
}

} // namespace
} // namespace orvane::platform::winmsg
