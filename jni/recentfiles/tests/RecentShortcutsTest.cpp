#include "orvane/jni/recentfiles/RecentShortcuts.h"

#include "orvane/jni/recentfiles/ShortcutLink.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace orvane::jni {
namespace {

namespace fs = std::filesystem;

// Folders of one test: the two recent folders, local program data, and a
// documents folder for the targets.
class Scene : public SpecialFolders {
public:
    Scene() {
        for (const auto* folder : {&recent, &office, &local, &documents}) {
            fs::create_directories(*folder);
        }
    }

    std::optional<std::string> recentFolder() const override { return recent + "/"; }
    std::optional<std::string> officeRecentFolder() const override { return office + "/"; }
    std::optional<std::string> localAppDataFolder() const override { return local + "/"; }
    std::optional<std::string> recentlyUsedList() const override { return list; }

    // The desktop's recently-used list: each file (URI-escaped path) with
    // the moment the list last changed its entry.
    void recentlyUsed(const std::vector<std::pair<std::string, std::string>>& files) const {
        std::ofstream out(list);
        out << "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n";
        for (const auto& [path, modified] : files) {
            out << "<bookmark href=\"file://" << path << "\" added=\"" << modified
                << "\" modified=\"" << modified << "\" visited=\"" << modified << "\"/>\n";
        }
        out << "</xbel>\n";
    }
    // A document of the documents folder, made.
    std::string document(const std::string& name) const {
        const auto path = fs::path(documents) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "text";
        return path.string();
    }

    // A document (made unless missing) and a shortcut to it in folder.
    std::string shortcut(const std::string& folder, const std::string& name,
                         const std::string& target, bool missing = false) {
        if (!missing) {
            // A relative target is read against the shortcut's folder.
            const fs::path document = fs::path(folder) / target;
            fs::create_directories(document.parent_path());
            std::ofstream(document) << "text";
        }
        std::string link = folder + "/" + name;
        fs::create_symlink(target, link);
        return link;
    }

    vestrel::testing::TempFolder root;
    std::string recent = root.slashed() + "Recent";
    std::string office = root.slashed() + "Office/Recent";
    std::string local = root.slashed() + "Local Settings/Application Data";
    std::string documents = root.slashed() + "Documents";
    std::string list = root.slashed() + "recently-used.xbel";
};

std::vector<std::string> backtrail(const Scene& scene) {
    std::vector<std::string> folders;
    RecentShortcuts(scene).reportBacktrail(
        [&](const std::string& folder) { folders.push_back(folder); });
    return folders;
}

TEST(RecentShortcuts, BacktrailReportsTheFolderOfEachUsableShortcut) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> arrange;
        std::function<std::vector<std::string>(const Scene&)> expected;
    };
    const Case cases[] = {
        {"nothing without a shortcut in the office folder",
         [](Scene& s) { s.shortcut(s.recent, "a.lnk", s.documents + "/a.txt"); },
         [](const Scene&) { return std::vector<std::string>{}; }},
        {"nothing without a shortcut in the user's folder",
         [](Scene& s) { s.shortcut(s.office, "a.lnk", s.documents + "/a.txt"); },
         [](const Scene&) { return std::vector<std::string>{}; }},
        {"a document gives its folder with the trailing slash, user's folder first",
         [](Scene& s) {
             s.shortcut(s.office, "b.lnk", s.documents + "/office/b.doc");
             s.shortcut(s.recent, "a.lnk", s.documents + "/a.txt");
         },
         [](const Scene& s) {
             return std::vector<std::string>{s.documents + "/", s.documents + "/office/"};
         }},
        {"programs and libraries in any case are skipped",
         [](Scene& s) {
             s.shortcut(s.recent, "tool.lnk", s.documents + "/TOOL.EXE");
             s.shortcut(s.recent, "lib.LNK", s.documents + "/lib/Helper.Dll");
             s.shortcut(s.office, "b.lnk", s.documents + "/b.doc");
         },
         [](const Scene& s) { return std::vector<std::string>{s.documents + "/"}; }},
        {"two shortcuts into one folder report it twice",
         [](Scene& s) {
             s.shortcut(s.recent, "a.lnk", s.documents + "/a.txt");
             s.shortcut(s.office, "b.lnk", s.documents + "/b.txt");
             s.shortcut(s.office, "c.lnk", s.documents + "/c.txt");
         },
         [](const Scene& s) { return std::vector<std::string>(3, s.documents + "/"); }},
        {"a missing target is skipped",
         [](Scene& s) {
             s.shortcut(s.recent, "gone.lnk", s.documents + "/gone.txt", true);
             s.shortcut(s.office, "b.lnk", s.documents + "/b.txt");
         },
         [](const Scene& s) { return std::vector<std::string>{s.documents + "/"}; }},
        {"targets under the parent of local program data are skipped",
         [](Scene& s) {
             s.shortcut(s.recent, "tmp.lnk", s.root.slashed() + "Local Settings/Temp/t.txt");
             s.shortcut(s.office, "b.lnk", s.documents + "/b.txt");
         },
         [](const Scene& s) { return std::vector<std::string>{s.documents + "/"}; }},
        {"a neighbour whose name only starts like that parent is kept",
         [](Scene& s) {
             s.shortcut(s.recent, "n.lnk", s.root.slashed() + "Local Settings2/n.txt");
             s.shortcut(s.office, "b.lnk", s.documents + "/b.txt");
         },
         [](const Scene& s) {
             return std::vector<std::string>{s.root.slashed() + "Local Settings2/",
                                             s.documents + "/"};
         }},
        {"targets are compared after folding \"..\" away",
         [](Scene& s) {
             // Relative from the recent folder into the excluded folder.
             s.shortcut(s.recent, "up.lnk", "../Local Settings/Temp/t.txt");
             // Through the excluded folder's name, but outside it.
             s.shortcut(s.recent, "out.lnk",
                        s.root.slashed() + "Local Settings/../Documents/o.txt");
             s.shortcut(s.office, "b.lnk", "../../Documents/sub/./b.txt");
         },
         [](const Scene& s) {
             return std::vector<std::string>{s.documents + "/", s.documents + "/sub/"};
         }},
        {"names that are not UTF-8 are skipped",
         [](Scene& s) {
             s.shortcut(s.recent, "bad\xff.lnk", s.documents + "/a.txt");
             s.shortcut(s.recent, "a.lnk", s.documents + "/bad\xfe.txt");
             s.shortcut(s.recent, "ok.lnk", s.documents + "/caf\xc3\xa9 \xef\xbf\xbd.txt");
             s.shortcut(s.office, "b.lnk", s.documents + "/office/b.txt");
         },
         [](const Scene& s) {
             return std::vector<std::string>{s.documents + "/", s.documents + "/office/"};
         }},
        {"entries that are not shortcuts are skipped",
         [](Scene& s) {
             std::ofstream(s.recent + "/plain.lnk") << "not a link";
             s.shortcut(s.recent, "a.txt", s.documents + "/a.txt");
             s.shortcut(s.office, "b.lnk", s.documents + "/b.txt");
         },
         [](const Scene& s) { return std::vector<std::string>{s.documents + "/"}; }},
    };
    for (const auto& c : cases) {
        Scene scene;
        c.arrange(scene);
        auto reported = backtrail(scene);
        auto expected = c.expected(scene);
        // Within one folder the directory order decides, which a test can't fix.
        std::sort(reported.begin(), reported.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(reported, expected) << c.name;
    }
}

// TZ for one test; the C library reads it again at both ends.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : zone_(std::make_unique<vestrel::testing::ScopedVariable>("TZ", zone)) {
        tzset();
    }
    ~ScopedTimeZone() {
        zone_.reset();
        tzset();
    }

private:
    std::unique_ptr<vestrel::testing::ScopedVariable> zone_;
};

void setLinkTime(const std::string& link, time_t seconds, long nanoseconds = 0) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(RecentShortcuts, RecentFilesAreThoseWrittenAfterTheThreshold) {
    Scene scene;
    // The date is local time; in UTC, 2024-01-15 10:30:00 (month 0 is
    // January) is this many seconds after the epoch.
    ScopedTimeZone utc("UTC");
    auto threshold = localTimeThreshold(2024, 0, 15, 10, 30, 0);
    ASSERT_TRUE(threshold);
    EXPECT_EQ(threshold->tv_sec, 1705314600);

    struct Shortcut {
        const std::string* folder;
        const char* name;
        long offset;
        bool reported;
    };
    const Shortcut shortcuts[] = {
        {&scene.recent, "later.lnk", 1, true},
        {&scene.recent, "exact.lnk", 0, false},
        {&scene.recent, "earlier.lnk", -60, false},
        {&scene.office, "office.lnk", 3600, true},
    };
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& s : shortcuts) {
        std::string target = scene.documents + "/" + s.name + ".txt";
        std::string link = scene.shortcut(*s.folder, s.name, target);
        setLinkTime(link, threshold->tv_sec + s.offset);
        if (s.reported) {
            expected.emplace_back(link, target);
        }
    }
    std::string gone = scene.shortcut(scene.recent, "gone.lnk", scene.documents + "/gone", true);
    setLinkTime(gone, threshold->tv_sec + 5);

    std::vector<std::pair<std::string, std::string>> reported;
    vestrel::BaseError* error = RecentShortcuts(scene).reportRecentFiles(
        *threshold, [&](const std::string& shortcut, const std::string& target) {
            reported.emplace_back(shortcut, target);
        });
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(reported, expected);
}

// The desktop's programs record what they open in the recently-used list:
// its usable files come first, most recently changed first, each with the
// list as its shortcut, whether or not the recent folders hold shortcuts.
TEST(RecentShortcuts, TheDesktopsRecentlyUsedListComesFirst) {
    Scene scene;
    const auto older = scene.document("Notes/plan de réunion.txt");
    const auto newer = scene.document("Lettre.odt");
    const auto cached = scene.root.slashed() + "Local Settings/Temp/t.txt";
    fs::create_directories(fs::path(cached).parent_path());
    std::ofstream(cached) << "x";
    const auto program = scene.document("tool.EXE");
    scene.recentlyUsed({{older, "2024-01-15T10:30:00Z"},
                        {newer, "2024-01-15T10:30:01Z"},
                        {cached, "2024-01-15T11:00:00Z"},
                        {program, "2024-01-15T11:00:00Z"},
                        {scene.documents + "/gone.txt", "2024-01-15T11:00:00Z"}});
    EXPECT_EQ(backtrail(scene),
              (std::vector<std::string>{scene.documents + "/", scene.documents + "/Notes/"}));

    // Changed strictly after the threshold (2024-01-15 10:30:00 UTC).
    std::vector<std::pair<std::string, std::string>> reported;
    EXPECT_EQ(RecentShortcuts(scene).reportRecentFiles(
                  {1705314600, 0},
                  [&](const std::string& shortcut, const std::string& target) {
                      reported.emplace_back(shortcut, target);
                  }),
              nullptr);
    EXPECT_EQ(reported, (std::vector<std::pair<std::string, std::string>>{{scene.list, newer}}));
}

TEST(RecentShortcuts, RecentFilesReportTheirTargetsNormalised) {
    Scene scene;
    const std::string link = scene.shortcut(scene.recent, "r.lnk", "../Documents/./d/../r.txt");
    setLinkTime(link, 100);
    std::vector<std::string> targets;
    EXPECT_EQ(RecentShortcuts(scene).reportRecentFiles(
                  {0, 0}, [&](const std::string&,
                              const std::string& target) { targets.push_back(target); }),
              nullptr);
    EXPECT_EQ(targets, std::vector<std::string>{scene.documents + "/r.txt"});
}

TEST(RecentShortcuts, AFailingReportStopsTheScan) {
    Scene scene;
    scene.shortcut(scene.recent, "a.lnk", scene.documents + "/a.txt");
    scene.shortcut(scene.recent, "b.lnk", scene.documents + "/b.txt");
    scene.shortcut(scene.office, "c.lnk", scene.documents + "/c.txt");
    int calls = 0;
    auto fail = [&](const std::string&, const std::string&) {
        ++calls;
        throw JavaCallbackFailed{};
    };
    EXPECT_THROW(RecentShortcuts(scene).reportRecentFiles({0, 0}, fail), JavaCallbackFailed);
    EXPECT_EQ(calls, 1);
}

TEST(RecentShortcuts, OnlyRealDatesGiveAThreshold) {
    struct Case {
        int year, month, day, hour, minute, second;
        bool valid;
    };
    const Case cases[] = {
        {2024, 0, 31, 0, 0, 0, true},  {2024, 11, 31, 23, 59, 59, true},
        {2024, 1, 29, 12, 0, 0, true}, {2023, 1, 29, 12, 0, 0, false},
        {2024, 12, 1, 0, 0, 0, false}, {2024, -1, 1, 0, 0, 0, false},
        {2024, 3, 31, 0, 0, 0, false}, {2024, 0, 0, 0, 0, 0, false},
        {2024, 0, 1, 24, 0, 0, false}, {2024, 0, 1, 0, 60, 0, false},
        {2024, 0, 1, 0, 0, 60, false}, {1600, 0, 1, 0, 0, 0, false},
        {1601, 0, 1, 0, 0, 0, true},   {1900, 1, 29, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            localTimeThreshold(c.year, c.month, c.day, c.hour, c.minute, c.second).has_value(),
            c.valid)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
}

TEST(ShortcutLink, ResolvesTheStoredPathOfALinkNamedLnk) {
    vestrel::testing::TempFolder root;
    const std::string folder = root.slashed();
    std::ofstream(folder + "doc.txt") << "x";
    fs::create_symlink(folder + "doc.txt", folder + "absolute.lnk");
    fs::create_symlink("doc.txt", folder + "relative.lnk");
    fs::create_symlink(folder + "missing.txt", folder + "dangling.lnk");
    fs::create_symlink(std::string(kMaxShortcutTarget + 10, 'x'), folder + "long.lnk");
    fs::create_symlink(folder + "doc.txt", folder + "upper.LNK");
    fs::create_symlink(folder + "doc.txt", folder + "link.txt");
    std::ofstream(folder + "plain.lnk") << "x";

    struct Case {
        const char* name;
        std::int32_t result;
        std::string target;
        bool isShortcut;
    };
    const Case cases[] = {
        {"absolute.lnk", kShortcutResolved, folder + "doc.txt", true},
        {"relative.lnk", kShortcutResolved, folder + "doc.txt", true},
        {"dangling.lnk", kShortcutResolved, folder + "missing.txt", true},
        {"upper.LNK", kShortcutResolved, folder + "doc.txt", true},
        {"long.lnk", kShortcutFailed, "", true},
        {"link.txt", kShortcutResolved, folder + "doc.txt", false},
        {"plain.lnk", kShortcutNoPath, "", false},
        {"absent.lnk", kShortcutFailed, "", false},
    };
    for (const auto& c : cases) {
        std::string target = "stale";
        EXPECT_EQ(resolveShortcut(folder + c.name, target), c.result) << c.name;
        EXPECT_EQ(target, c.target) << c.name;
        EXPECT_EQ(isShortcut(folder + c.name), c.isShortcut) << c.name;
    }
}

} // namespace
} // namespace orvane::jni
