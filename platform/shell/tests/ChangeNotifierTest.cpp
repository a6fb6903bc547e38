#include "orvane/platform/shell/ChangeNotifier.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;

class ChangeNotifierTest : public ::testing::Test {
protected:
    ChangeNotifierTest() {
        fs::create_directories(root() / "docs");
        fs::create_directories(trash());
        EXPECT_FALSE(ChangeNotifier::open({root()}, trash(), notifier));
    }
    fs::path root() const { return folder.path() / "home"; }
    fs::path trash() const { return folder.path() / "Trash" / "files"; }
    std::string at(const std::string& relative) const { return (root() / relative).string(); }

    std::vector<ShellChange> changes(std::size_t count) {
        std::vector<ShellChange> out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{notifier->fd(), POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                notifier->readChanges(out);
            }
        }
        return out;
    }

    // Takes whatever is waiting until nothing more comes for a moment.
    void settle() {
        std::vector<ShellChange> ignored;
        pollfd p{notifier->fd(), POLLIN, 0};
        while (::poll(&p, 1, 100) > 0) {
            notifier->readChanges(ignored);
        }
    }

    vestrel::testing::TempFolder folder;
    std::unique_ptr<ChangeNotifier> notifier;
};

TEST_F(ChangeNotifierTest, MovesPairUpAndTheTrashTurnsThemIntoDeletions) {
    std::ofstream(root() / "docs/a.txt") << "x";
    fs::create_directory(root() / "docs/sub");
    fs::rename(root() / "docs/a.txt", root() / "docs/b.txt");
    fs::rename(root() / "docs/b.txt", trash() / "b.txt");
    fs::rename(root() / "docs/sub", trash() / "sub");
    fs::rename(trash() / "b.txt", root() / "b.txt");
    const auto seen = changes(5);
    EXPECT_EQ(seen, (std::vector<ShellChange>{
                        {ShellEvent::create, at("docs/a.txt"), ""},
                        {ShellEvent::renameItem, at("docs/a.txt"), at("docs/b.txt")},
                        {ShellEvent::deleteItem, at("docs/b.txt"), (trash() / "b.txt").string()},
                        {ShellEvent::removeFolder, at("docs/sub"), (trash() / "sub").string()},
                        {ShellEvent::renameItem, (trash() / "b.txt").string(), at("b.txt")},
                    }));
    // What lies in the trash is not watched.
    EXPECT_EQ(notifier->watchCount(), 3u);
}

TEST_F(ChangeNotifierTest, AMoveOutOfTheWatchedFoldersEndsItsWatches) {
    fs::create_directories(root() / "docs/deep/er");
    settle();
    const auto before = notifier->watchCount();
    fs::rename(root() / "docs/deep", folder.path() / "elsewhere");
    settle();
    EXPECT_EQ(notifier->watchCount(), before - 2);
    std::ofstream(folder.path() / "elsewhere/unseen.txt") << "x";
    std::ofstream(root() / "docs/seen.txt") << "x";
    EXPECT_EQ(changes(1),
              (std::vector<ShellChange>{{ShellEvent::create, at("docs/seen.txt"), ""}}));
}

TEST(ChangeNotifierRoots, LinksToFoldersAreNotFollowed) {
    vestrel::testing::TempFolder folder;
    fs::create_directories(folder.path() / "root");
    fs::create_directories(folder.path() / "outside/inner");
    fs::create_directory_symlink(folder.path() / "outside", folder.path() / "root/link");
    std::unique_ptr<ChangeNotifier> notifier;
    ASSERT_FALSE(ChangeNotifier::open({folder.path() / "root"}, {}, notifier));
    EXPECT_EQ(notifier->watchCount(), 1u);
}

} // namespace
} // namespace orvane::platform::shell
