#include "orvane/platform/shell/ChangeNotifier.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <tuple>
#include <unistd.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;

}

void PrintTo(const ShellChange& change, std::ostream* out) {
    *out << std::hex << static_cast<std::uint32_t>(change.event) << std::dec << " " << change.first
         << (change.second.empty() ? "" : " -> " + change.second);
}

namespace {

class ChangeNotifierTest : public ::testing::Test {
protected:
    explicit ChangeNotifierTest(FirstWalk walk = FirstWalk::beforeOpenReturns) {
        fs::create_directories(root() / "docs");
        fs::create_directories(trash());
        EXPECT_FALSE(ChangeNotifier::open({root()}, trash(), notifier, walk));
    }
    fs::path root() const { return folder.path() / "home"; }
    fs::path trash() const { return folder.path() / "Trash" / "files"; }
    std::string at(const std::string& relative) const { return (root() / relative).string(); }

    std::vector<ShellChange> changes(std::size_t count) {
        std::vector<ShellChange> out;
        vestrel::testing::eventually([&] { return out.size() >= count; }, std::chrono::seconds(10),
                                     [&] {
                                         pollfd p{notifier->fd(), POLLIN, 0};
                                         if (::poll(&p, 1, 100) > 0) {
                                             notifier->readChanges(out);
                                         }
                                     });
        return out;
    }

    // Takes whatever is waiting until nothing more comes for a moment,
    // into seen when it is given.
    void settle(std::vector<ShellChange>* seen = nullptr) {
        std::vector<ShellChange> ignored;
        pollfd p{notifier->fd(), POLLIN, 0};
        while (::poll(&p, 1, 100) > 0) {
            notifier->readChanges(seen != nullptr ? *seen : ignored);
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

// Mail is no document: a mail store named to the notifier and every
// Maildir's cur, new and tmp are left out, whether the Maildir was there
// before the watch began or made while it ran (its folders one after the
// other, as mail programs make them). Deliveries (tmp to new) and flag
// changes (new to cur, renames in cur) are not reported; a document moved
// into a Maildir is gone, and a message moved out of one is a new file.
TEST_F(ChangeNotifierTest, MailStoresAndMaildirFoldersAreLeftOut) {
    const auto makeMaildir = [&](const fs::path& at) {
        for (const char* sub : {"tmp", "new", "cur"}) {
            fs::create_directories(at / sub);
        }
    };
    const auto deliver = [&](const fs::path& at, const std::string& unique) {
        std::ofstream(at / "tmp" / unique) << "Subject: hi\n\nbody\n";
        fs::rename(at / "tmp" / unique, at / "new" / unique);
        fs::rename(at / "new" / unique, at / "cur" / (unique + ":2,"));
        fs::rename(at / "cur" / (unique + ":2,"), at / "cur" / (unique + ":2,S"));
    };
    std::vector<ShellChange> seen;
    // Everything before a file made now has been read once the file is.
    const auto readUpTo = [&](const std::string& marker) {
        std::ofstream(root() / "docs" / marker) << "x";
        const ShellChange made{ShellEvent::create, at("docs/" + marker), ""};
        vestrel::testing::eventually(
            [&] { return std::find(seen.begin(), seen.end(), made) != seen.end(); },
            std::chrono::seconds(10),
            [&] {
                pollfd p{notifier->fd(), POLLIN, 0};
                if (::poll(&p, 1, 100) > 0) {
                    notifier->readChanges(seen);
                }
            });
    };
    makeMaildir(root() / "Mail");
    fs::create_directories(root() / "Archive/inbox");
    ASSERT_FALSE(ChangeNotifier::open({root()}, trash(), notifier, FirstWalk::beforeOpenReturns,
                                      {root() / "Archive"}));
    // The home, its docs and Mail folders, and the trash.
    EXPECT_EQ(notifier->watchCount(), 4u);

    deliver(root() / "Mail", "1797390200.M1P1.host");
    std::ofstream(root() / "Archive/inbox/kept.eml") << "x";
    fs::rename(root() / "Archive/inbox/kept.eml", root() / "Archive/inbox/kept2.eml");
    fs::create_directories(root() / "Later/tmp");
    fs::create_directories(root() / "Later/new");
    readUpTo("first.txt");
    fs::create_directories(root() / "Later/cur");
    deliver(root() / "Later", "1797390201.M2P2.host");
    std::ofstream(root() / "docs/letter.txt") << "x";
    fs::rename(root() / "docs/letter.txt", root() / "Mail/cur/letter.txt");
    fs::rename(root() / "Later/cur/1797390201.M2P2.host:2,S", root() / "docs/saved.eml");
    readUpTo("last.txt");
    EXPECT_EQ(seen, (std::vector<ShellChange>{
                        {ShellEvent::create, at("docs/first.txt"), ""},
                        {ShellEvent::create, at("docs/letter.txt"), ""},
                        {ShellEvent::create, at("docs/saved.eml"), ""},
                        {ShellEvent::create, at("docs/last.txt"), ""},
                    }));
    // The home, docs, Mail, Later and the trash: none of the Maildirs' folders.
    EXPECT_EQ(notifier->watchCount(), 5u);
}

std::vector<ShellChange> sorted(std::vector<ShellChange> changes) {
    std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second) < std::tie(b.first, b.second);
    });
    return changes;
}

// What is written into a new folder before its watch is in place is read
// from the folder, once.
TEST_F(ChangeNotifierTest, FilesInANewFolderAreReportedOnce) {
    fs::create_directories(root() / "new/deeper");
    std::ofstream(root() / "new/report.txt") << "x";
    std::ofstream(root() / "new/deeper/more.txt") << "x";
    fs::create_symlink(root() / "new/report.txt", root() / "new/link");
    std::ofstream(root() / "docs/sibling.txt") << "x";
    auto seen = changes(4);
    settle(&seen);
    EXPECT_EQ(sorted(seen), (std::vector<ShellChange>{
                                {ShellEvent::create, at("docs/sibling.txt"), ""},
                                {ShellEvent::create, at("new/deeper/more.txt"), ""},
                                {ShellEvent::create, at("new/link"), ""},
                                {ShellEvent::create, at("new/report.txt"), ""},
                            }));
    // Watched from now on; a name made again is a new file.
    fs::remove(root() / "new/report.txt");
    std::ofstream(root() / "new/report.txt") << "y";
    std::ofstream(root() / "new/deeper/later.txt") << "x";
    EXPECT_EQ(sorted(changes(2)), (std::vector<ShellChange>{
                                      {ShellEvent::create, at("new/deeper/later.txt"), ""},
                                      {ShellEvent::create, at("new/report.txt"), ""},
                                  }));
}

// Changes whose events the tests below lose or keep, and what they are
// reported as; the files' identities come from the first walk, made before
// open returns or on a thread of its own.
class ChangeNotifierOverflowTest : public ChangeNotifierTest,
                                   public ::testing::WithParamInterface<FirstWalk> {
protected:
    ChangeNotifierOverflowTest() : ChangeNotifierTest(GetParam()) {
        fs::create_directories(root() / "docs/sub");
        for (const char* name : {"docs/a.txt", "docs/c.txt", "docs/d.txt", "docs/sub/s.txt"}) {
            std::ofstream(root() / name) << "x";
        }
        std::ofstream(trash() / "old.txt") << "x";
        settle();

        fs::rename(root() / "docs/a.txt", root() / "docs/b.txt");
        fs::rename(root() / "docs/c.txt", trash() / "c.txt");
        fs::rename(root() / "docs/sub", root() / "sub2");
        fs::rename(trash() / "old.txt", root() / "docs/old.txt");
        fs::remove(root() / "docs/d.txt");
        std::ofstream(root() / "docs/new.txt") << "x";
        fs::create_directories(root() / "fresh");
        std::ofstream(root() / "fresh/f.txt") << "x";
    }

    std::vector<ShellChange> expected() const {
        return sorted({
            {ShellEvent::renameItem, at("docs/a.txt"), at("docs/b.txt")},
            {ShellEvent::deleteItem, at("docs/c.txt"), (trash() / "c.txt").string()},
            {ShellEvent::create, at("docs/new.txt"), ""},
            {ShellEvent::renameItem, (trash() / "old.txt").string(), at("docs/old.txt")},
            {ShellEvent::create, at("fresh/f.txt"), ""},
            {ShellEvent::renameFolder, at("docs/sub"), at("sub2")},
        });
    }

    // The overflow as the kernel queues it, handed to the notifier first.
    std::vector<ShellChange> readAfterOverflow() {
        inotify_event event{};
        event.wd = -1;
        event.mask = IN_Q_OVERFLOW;
        notifier->reader().inject(std::string(reinterpret_cast<const char*>(&event), sizeof event));
        std::vector<ShellChange> seen;
        notifier->readChanges(seen);
        settle(&seen);
        return sorted(seen);
    }
};

TEST_P(ChangeNotifierOverflowTest, LostEventsAreFoundByReadingTheFoldersAgain) {
    alignas(inotify_event) char buffer[64 * 1024];
    while (::read(notifier->fd(), buffer, sizeof buffer) > 0) {
        // Lost: read past the notifier.
    }
    EXPECT_EQ(readAfterOverflow(), expected());
    // The watches are those of the folders as they are now.
    std::ofstream(root() / "sub2/later.txt") << "x";
    std::ofstream(root() / "fresh/g.txt") << "x";
    EXPECT_EQ(sorted(changes(2)), (std::vector<ShellChange>{
                                      {ShellEvent::create, at("fresh/g.txt"), ""},
                                      {ShellEvent::create, at("sub2/later.txt"), ""},
                                  }));
}

TEST_P(ChangeNotifierOverflowTest, EventsThatComeAfterTheOverflowAreNotReportedTwice) {
    EXPECT_EQ(readAfterOverflow(), expected());
}

INSTANTIATE_TEST_SUITE_P(FirstWalks, ChangeNotifierOverflowTest,
                         ::testing::Values(FirstWalk::beforeOpenReturns, FirstWalk::inBackground));

// A first walk on its own thread watches every folder before the notifier
// is used, and a notifier dropped during it ends it.
TEST(ChangeNotifierRoots, AFirstWalkOnItsOwnThreadIsDoneBeforeUseAndEndsWithTheNotifier) {
    vestrel::testing::TempFolder folder;
    for (int i = 0; i < 200; ++i) {
        fs::create_directories(folder.path() / "root" / std::to_string(i % 10) / std::to_string(i));
    }
    std::unique_ptr<ChangeNotifier> notifier;
    ASSERT_FALSE(
        ChangeNotifier::open({folder.path() / "root"}, {}, notifier, FirstWalk::inBackground));
    EXPECT_EQ(notifier->watchCount(), 211u);
    ASSERT_FALSE(
        ChangeNotifier::open({folder.path() / "root"}, {}, notifier, FirstWalk::inBackground));
    notifier.reset();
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
