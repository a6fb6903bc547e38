// File changes in a temporary home become the watcher's file events: the
// shell's change source under a recorder, with a real trash folder.

#include "orvane/watcher/SHChangeNotifyHook.h"

#include "RecordingObserver.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {
namespace {

namespace fs = std::filesystem;
using C = EventHookCode;
using platform::shell::ShellChange;
using platform::shell::ShellEvent;
using testing::RecordingObserver;

struct Expected {
    C code;
    std::string data;
    std::string value; // empty: no value
};

class SHChangeNotifyHookTest : public ::testing::Test {
protected:
    SHChangeNotifyHookTest() {
        fs::create_directories(home() / "docs");
        hub.attach(&recorder);
        hook = std::make_unique<SHChangeNotifyHook>(&hub, ShellWatchFolders{{home()}, trash()});
    }

    fs::path home() const { return folder.path() / "home"; }
    fs::path trash() const { return folder.path() / "data" / "Trash" / "files"; }
    std::string path(const std::string& relative) const { return (home() / relative).string(); }
    void write(const std::string& relative) { std::ofstream(home() / relative) << "x"; }

    // Takes what is waiting (new folders get their watches) and forgets the
    // events it made.
    void settle() {
        pollfd p{hook->fd(), POLLIN, 0};
        while (::poll(&p, 1, 100) > 0) {
            hook->readNotifications();
        }
        recorder.seen.clear();
    }

    // Reads changes until the recorder holds count events or the deadline.
    void readEvents(std::size_t count) {
        vestrel::testing::eventually([&] { return recorder.seen.size() >= count; },
                                     std::chrono::seconds(10),
                                     [&] {
                                         pollfd p{hook->fd(), POLLIN, 0};
                                         if (::poll(&p, 1, 200) > 0) {
                                             hook->readNotifications();
                                         }
                                     });
    }

    std::vector<Expected> events() const {
        std::vector<Expected> out;
        for (const auto& e : recorder.seen) {
            const auto narrow = [](const std::optional<std::u16string>& t) {
                return t ? fs::path(*t).string() : std::string();
            };
            out.push_back({e.code, narrow(e.dataText), narrow(e.valueText)});
        }
        return out;
    }

    vestrel::testing::TempFolder folder;
    EventHookManager hub;
    RecordingObserver recorder;
    std::unique_ptr<SHChangeNotifyHook> hook;
};

bool operator==(const Expected& a, const Expected& b) {
    return a.code == b.code && a.data == b.data && a.value == b.value;
}

void PrintTo(const Expected& e, std::ostream* out) {
    *out << static_cast<int>(e.code) << " " << e.data << " -> " << e.value;
}

TEST_F(SHChangeNotifyHookTest, RenamesMovesTrashAndRestoreRaiseFileEvents) {
    ASSERT_GE(hook->fd(), 0);
    write("docs/report.doc");
    fs::create_directories(home() / "archive");
    settle();

    fs::rename(home() / "docs/report.doc", home() / "docs/Report.doc");
    fs::rename(home() / "docs/Report.doc", home() / "archive/Report.doc");
    fs::rename(home() / "archive/Report.doc", trash() / "Report.doc");
    fs::rename(trash() / "Report.doc", home() / "docs/Report.doc");
    readEvents(4);
    EXPECT_EQ(events(), (std::vector<Expected>{
                            {C::itemRenamed, path("docs/report.doc"), path("docs/Report.doc")},
                            {C::itemMoved, path("docs/Report.doc"), path("archive/Report.doc")},
                            {C::itemDeleted, path("archive/Report.doc"), ""},
                            {C::itemRestored, path("docs/Report.doc"), ""},
                        }));
}

TEST_F(SHChangeNotifyHookTest, FolderMovesReportEveryFileInside) {
    fs::create_directories(home() / "project/sub");
    write("project/a.txt");
    write("project/sub/b.txt");
    fs::create_directories(home() / "old");
    settle();

    fs::rename(home() / "project", home() / "old/project");
    readEvents(2);
    auto seen = events();
    std::sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.data < b.data; });
    EXPECT_EQ(seen, (std::vector<Expected>{
                        {C::itemMoved, path("project/a.txt"), path("old/project/a.txt")},
                        {C::itemMoved, path("project/sub/b.txt"), path("old/project/sub/b.txt")},
                    }));

    // The watches moved with the folder: a rename inside it is still seen.
    recorder.seen.clear();
    fs::rename(home() / "old/project/sub/b.txt", home() / "old/project/sub/c.txt");
    readEvents(1);
    EXPECT_EQ(events(), (std::vector<Expected>{{C::itemRenamed, path("old/project/sub/b.txt"),
                                                path("old/project/sub/c.txt")}}));

    // Into the trash: every file was deleted; back out: every file restored.
    recorder.seen.clear();
    fs::rename(home() / "old/project", trash() / "project");
    readEvents(2);
    fs::rename(trash() / "project", home() / "back");
    readEvents(4);
    seen = events();
    ASSERT_EQ(seen.size(), 4u);
    std::sort(seen.begin(), seen.begin() + 2, [](auto& a, auto& b) { return a.data < b.data; });
    std::sort(seen.begin() + 2, seen.end(), [](auto& a, auto& b) { return a.data < b.data; });
    EXPECT_EQ(seen, (std::vector<Expected>{
                        {C::itemDeleted, path("old/project/a.txt"), ""},
                        {C::itemDeleted, path("old/project/sub/c.txt"), ""},
                        {C::itemRestored, path("back/a.txt"), ""},
                        {C::itemRestored, path("back/sub/c.txt"), ""},
                    }));

    // A folder made after the start is watched too.
    recorder.seen.clear();
    fs::create_directories(home() / "back/new");
    settle();
    write("back/new/n.txt");
    fs::rename(home() / "back/new/n.txt", home() / "back/new/m.txt");
    readEvents(1);
    // Renamed before it was read: only the rename is told.
    EXPECT_EQ(events(), (std::vector<Expected>{
                            {C::itemRenamed, path("back/new/n.txt"), path("back/new/m.txt")}}));
}

// Names that are not UTF-8 reach the events with their exact bytes, so two
// of them never become one path.
TEST_F(SHChangeNotifyHookTest, NamesThatAreNotUtf8KeepTheirBytes) {
    const std::string names[] = {"bad\xFF"
                                 "2.txt",
                                 "bad\xFE"
                                 "2.txt"};
    for (const auto& name : names) {
        write("docs/" + name);
    }
    settle();
    for (const auto& name : names) {
        fs::rename(home() / "docs" / name, trash() / name);
    }
    readEvents(2);
    ASSERT_EQ(recorder.seen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(recorder.seen[i].code, C::itemDeleted);
        EXPECT_EQ(vestrel::pathBytes(recorder.seen[i].dataText.value_or(u"")),
                  path("docs/" + names[i]));
    }
}

// Shortcuts to files are reported as such, other new files as written.
TEST_F(SHChangeNotifyHookTest, CreatedShortcutsToFilesAndOtherNewFilesAreReported) {
    write("docs/target.txt");
    settle();
    fs::create_symlink(home() / "docs/target.txt", home() / "docs/link");
    fs::create_directory_symlink(home() / "docs", home() / "folder-link");
    fs::create_symlink(home() / "docs/missing.txt", home() / "docs/dangling");
    std::ofstream(home() / "docs/web.desktop")
        << "[Desktop Entry]\nType=Link\nURL=file://" << path("docs/target%2Etxt") << "\n";
    std::ofstream(home() / "docs/broken.desktop") << "[Desktop Entry]\nType=Link\n";
    std::ofstream(home() / "docs/app.desktop") << "[Desktop Entry]\nType=Application\nExec=x\n";
    write("docs/plain.txt");
    readEvents(6);
    EXPECT_EQ(events(), (std::vector<Expected>{
                            {C::shortcutCreated, path("docs/link"), path("docs/target.txt")},
                            {C::shortcutCreated, path("docs/dangling"), path("docs/missing.txt")},
                            {C::shortcutCreated, path("docs/web.desktop"), path("docs/target.txt")},
                            {C::shortcutCreated, path("docs/broken.desktop"), ""},
                            {C::fileWritten, path("docs/app.desktop"), ""},
                            {C::fileWritten, path("docs/plain.txt"), ""},
                        }));
}

TEST_F(SHChangeNotifyHookTest, RepeatedNotificationsOfAKindAreDroppedButNeverTheFirst) {
    const ShellChange rename{ShellEvent::renameItem, path("a.doc"), path("b.doc")};
    const ShellChange other{ShellEvent::renameItem, path("b.doc"), path("c.doc")};
    for (const auto& change : {rename, rename, other, rename}) {
        hook->dispatchNotification(change);
    }
    // Each kind keeps its own last pair.
    hook->dispatchNotification({ShellEvent::deleteItem, path("b.doc"), path("c.doc")});
    EXPECT_EQ(recorder.codes(),
              (std::vector{C::itemRenamed, C::itemRenamed, C::itemRenamed, C::itemDeleted}));
}

TEST_F(SHChangeNotifyHookTest, HiddenFoldersAreNotWatched) {
    fs::create_directories(home() / ".cache");
    std::unique_ptr<SHChangeNotifyHook> fresh =
        std::make_unique<SHChangeNotifyHook>(&hub, ShellWatchFolders{{home()}, trash()});
    std::ofstream(home() / ".cache/a") << "x";
    fs::rename(home() / ".cache/a", home() / ".cache/b");
    write("docs/seen");
    fs::rename(home() / "docs/seen", home() / "docs/seen2");
    hook = std::move(fresh);
    readEvents(1);
    EXPECT_EQ(events(),
              (std::vector<Expected>{{C::itemRenamed, path("docs/seen"), path("docs/seen2")}}));
}

} // namespace
} // namespace orvane::watcher
