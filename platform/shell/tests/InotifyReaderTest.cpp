// The inotify reader's pairing and record reading, over records in the
// kernel's form handed to it directly.

#include "orvane/platform/shell/InotifyReader.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

using Kind = FolderEvent::Kind;

// One record: the event and its name, NUL-padded as the kernel pads it.
std::string record(int wd, std::uint32_t mask, std::uint32_t cookie, const std::string& name) {
    const std::size_t padded = name.empty() ? 0 : (name.size() / 16 + 1) * 16;
    inotify_event event{};
    event.wd = wd;
    event.mask = mask;
    event.cookie = cookie;
    event.len = static_cast<std::uint32_t>(padded);
    std::string bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    std::string field = name;
    field.resize(padded, '\0');
    return bytes + field;
}

struct Seen {
    Kind kind;
    std::string path;
    std::string from;
    bool isFolder;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
    *out << static_cast<int>(s.kind) << " " << s.from << " -> " << s.path
         << (s.isFolder ? " (folder)" : "");
}

class InotifyReaderTest : public ::testing::Test {
protected:
    InotifyReaderTest() {
        EXPECT_FALSE(InotifyReader::open(reader));
        a = folder.path() / "a";
        b = folder.path() / "b";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        wdA = reader->watch(a.string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
        wdB = reader->watch(b.string(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO);
    }

    std::vector<Seen> parse(const std::string& records) {
        std::vector<Seen> seen;
        const auto keep = [&](const FolderEvent& e) {
            seen.push_back({e.kind, e.path, e.from, e.isFolder});
        };
        reader->inject(records);
        while (reader->read(keep)) {
        }
        reader->endMoves(std::chrono::milliseconds(0), keep);
        return seen;
    }
    std::string in(const std::filesystem::path& folder, const char* name) const {
        return (folder / name).string();
    }

    vestrel::testing::TempFolder folder;
    std::filesystem::path a;
    std::filesystem::path b;
    std::unique_ptr<InotifyReader> reader;
    int wdA = -1;
    int wdB = -1;
};

TEST_F(InotifyReaderTest, MoveHalvesPairByCookieAndLoneHalvesLeaveOrEnter) {
    const std::string records =
        record(wdA, IN_CREATE, 0, "new.txt") + record(wdA, IN_MOVED_FROM, 7, "x") +
        record(wdA, IN_MOVED_FROM | IN_ISDIR, 8, "gone") + record(wdB, IN_MOVED_TO, 9, "came") +
        record(wdB, IN_MOVED_TO, 7, "y") + record(999, IN_CREATE, 0, "z") +
        record(wdA, IN_CREATE, 0, "");
    EXPECT_EQ(parse(records), (std::vector<Seen>{
                                  {Kind::created, in(a, "new.txt"), "", false},
                                  {Kind::movedIn, in(b, "came"), "", false},
                                  {Kind::moved, in(b, "y"), in(a, "x"), false},
                                  {Kind::movedOut, in(a, "gone"), "", true},
                              }));
    EXPECT_FALSE(reader->movesPending());
}

TEST_F(InotifyReaderTest, OverflowEndedWatchesAndShortRecords) {
    const std::string full = record(wdA, IN_CREATE, 0, "kept");
    const struct {
        const char* name;
        std::string records;
        std::vector<Seen> seen;
    } cases[] = {
        {"an overflow drops the first halves held",
         record(wdA, IN_MOVED_FROM, 3, "x") + record(-1, IN_Q_OVERFLOW, 0, ""),
         {{Kind::overflow, "", "", false}}},
        {"a record cut short ends the reading",
         full + full.substr(0, full.size() - 1),
         {{Kind::created, in(a, "kept"), "", false}}},
        {"a header cut short", full.substr(0, 8), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.records), c.seen);
    }
    EXPECT_EQ(parse(record(wdB, IN_IGNORED, 0, "")),
              (std::vector<Seen>{{Kind::watchEnded, b.string(), "", true}}));
    EXPECT_EQ(reader->folders().count(wdB), 0u);
    EXPECT_TRUE(parse(record(wdB, IN_CREATE, 0, "late")).empty());
}

TEST_F(InotifyReaderTest, WatchesFollowARenamedTreeAndEndWithIt) {
    std::filesystem::create_directories(a / "sub");
    const int wdSub = reader->watch((a / "sub").string(), IN_CREATE);
    reader->renameTree(a.string(), (folder.path() / "c").string());
    EXPECT_EQ(reader->folders().at(wdSub), (folder.path() / "c/sub").string());
    EXPECT_EQ(reader->folders().at(wdB), b.string());
    EXPECT_EQ(reader->unwatchTree((folder.path() / "c").string()).size(), 2u);
    EXPECT_EQ(reader->folders().size(), 1u);
}

} // namespace
} // namespace orvane::platform::shell
