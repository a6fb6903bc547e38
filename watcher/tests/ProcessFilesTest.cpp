// The files a process holds open, found by a document's name: only this
// user's processes are read.

#include "orvane/watcher/ProcessFiles.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

namespace fs = std::filesystem;

TEST(ProcessFilesTest, AnOpenFileIsFoundByItsNameInThisUsersProcessesOnly) {
    vestrel::testing::TempFolder folder;
    const auto file = folder.path() / "Bericht.odt";
    std::ofstream(file) << "x";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto self = static_cast<std::uint32_t>(::getpid());

    // Another user's process, as /proc would show it: its folder is theirs.
    const fs::path proc = folder.path() / "proc";
    fs::create_directories(proc / "4242" / "fd");
    fs::create_symlink(file, proc / "4242" / "fd" / "3");
    const bool otherOwner = ::chown((proc / "4242").c_str(), ::geteuid() + 1, ::getegid()) == 0;

    struct Case {
        const char* what;
        std::uint32_t process;
        std::u16string name;
        fs::path procFolder;
        bool found;
    };
    const Case cases[] = {
        {"this process, any case", self, u"bericht.ODT", "/proc", true},
        {"another name", self, u"Other.odt", "/proc", false},
        {"no process", 0, u"Bericht.odt", "/proc", false},
        {"a process that is gone", 0x7FFFFFF0, u"Bericht.odt", "/proc", false},
        {"another user's process", 4242, u"Bericht.odt", proc, !otherOwner},
    };
    for (const auto& c : cases) {
        FileMatch match;
        EXPECT_EQ(findOpenFile(c.process, c.name, match, c.procFolder), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(match.path, file.u16string()) << c.what;
            EXPECT_EQ(match.processId, c.process) << c.what;
        }
    }
    ::close(fd);
}

// Two files of one name in two folders, both open: the name tells neither,
// while the files of a kind are each listed once.
TEST(ProcessFilesTest, TwoOpenFilesOfOneNameAreNeitherFoundByTheName) {
    vestrel::testing::TempFolder folder;
    std::vector<int> fds;
    std::vector<std::u16string> paths;
    for (const char* name : {"A/Bericht.pdf", "B/Bericht.pdf", "B/Bericht.pdf", "B/Notiz.txt"}) {
        const auto file = folder.path() / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        fds.push_back(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(fds.back(), 0);
        paths.push_back(file.u16string());
    }
    const auto self = static_cast<std::uint32_t>(::getpid());
    FileMatch match;
    EXPECT_FALSE(findOpenFile(self, u"Bericht.pdf", match));
    EXPECT_TRUE(findOpenFile(self, u"Notiz.txt", match));
    auto pdfs = openFilesWithExtension(self, u"pdf");
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::u16string>{paths[0], paths[1]}));
    EXPECT_TRUE(openFilesWithExtension(self, u"").empty());
    for (const int fd : fds) {
        ::close(fd);
    }
}

} // namespace
} // namespace orvane::watcher
