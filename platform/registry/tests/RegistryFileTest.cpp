#include "HiveFile.h"
#include "RegistryFixture.h"
#include "orvane/platform/runtime/UniqueFd.h"
#include "vestrel/testing/CompletesInTime.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace orvane::platform::registry;
using orvane::platform::registry::testing::readFile;
using orvane::platform::registry::testing::writeFile;

namespace {

class RegistryFile : public orvane::platform::registry::testing::RegistryFixture {
protected:
    // Reads of the damaged hive answer kErrorBadDatabase and leave the file as
    // it was; the first write answers kErrorBadDatabase too, makes no change,
    // and moves the file aside under a dated name that its detail gives.
    // Then the hive starts afresh.
    void expectRefusedThenSetAside(const std::filesystem::path& file, const std::string& text,
                                   const std::string& what) {
        SCOPED_TRACE(what);
        writeFile(file, text);
        RegistryKey root = currentUser();
        RegistryKey key;
        std::u16string name;
        EXPECT_EQ(root.open(u"Software", kKeyRead, key), kErrorBadDatabase);
        EXPECT_EQ(root.enumKey(0, name), kErrorBadDatabase);
        EXPECT_EQ(readFile(file), text);

        const bool persistent = file == userHive();
        const auto persistentBefore = readFile(userHive());
        EXPECT_EQ(root.setDword(u"Later", 1), kErrorBadDatabase);
        const auto moved = setAside(file);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(readFile(moved.front()), text) << "the damaged file is kept whole";
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_NE(lastErrorDetail().find(moved.front().u16string()), std::u16string::npos);
        if (!persistent) {
            EXPECT_EQ(readFile(userHive()), persistentBefore) << "the failed write made no change";
        }

        std::uint32_t value = 0;
        EXPECT_EQ(root.getDword(u"Later", value), kErrorFileNotFound);
        EXPECT_EQ(root.create(u"New", KeyOptions::isVolatile, kKeyRead, key), kErrorSuccess);
        EXPECT_EQ(root.deleteKey(u"New"), kErrorSuccess);
        std::filesystem::remove(moved.front());
    }

    // The dated copies of a hive file set aside beside it.
    static std::vector<std::filesystem::path> setAside(const std::filesystem::path& file) {
        std::vector<std::filesystem::path> found;
        const auto prefix = file.filename().string() + ".damaged-";
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

std::string hive(const std::string& body) {
    return R"({"format": "orvane-registry", "version": 1)" + body + "}";
}

std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"name": "k", "keys": [)";
    }
    for (std::size_t i = 0; i < depth; ++i) {
        text += "]}";
    }
    return hive(R"(, "keys": [)" + text + "]");
}

} // namespace

TEST_F(RegistryFile, IsReadableJsonThatReadsBack) {
    RegistryKey key = userKey(u"Software\\Vestrel\\Orvane\\Settings");
    ASSERT_EQ(key.setDword(u"AlwaysOnTop", 1), kErrorSuccess);
    ASSERT_EQ(key.setString(u"Name", u"x"), kErrorSuccess);
    ASSERT_EQ(key.setValue(u"Blob", ValueType::binary, std::vector<std::uint8_t>{0xde, 0xad}),
              kErrorSuccess);
    std::string text = readFile(userHive());
    for (const char* expected :
         {R"("format": "orvane-registry")", R"("name": "AlwaysOnTop")", R"("type": "dword")",
          R"("data": 1)", R"("text": "x")", R"("hex": "dead")"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(RegistryFile, ADamagedHiveIsReportedThenSetAsideByAWrite) {
    userKey(u"Software\\Valid")
        .setString(u"Value", u"some text that makes the file long enough to cut");
    std::string valid = readFile(userHive());
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not JSON", "not json {"},
        {"cut short", valid.substr(0, valid.size() - 12)},
        {"empty file", ""},
        {"another format", R"({"format": "other", "version": 1})"},
        {"a later version", R"({"format": "orvane-registry", "version": 2})"},
        {"keys not a list", hive(R"(, "keys": {"name": "a"})")},
        {"key without a name", hive(R"(, "keys": [{"values": []}])")},
        {"empty key name", hive(R"(, "keys": [{"name": ""}])")},
        {"backslash in a key name", hive(R"(, "keys": [{"name": "a\\b"}])")},
        {"names differing in case only", hive(R"(, "keys": [{"name": "A"}, {"name": "a"}])")},
        {"volatile key in the persistent file",
         hive(R"(, "keys": [{"name": "a", "volatile": true}])")},
        {"bad hex", hive(R"(, "values": [{"name": "v", "type": "binary", "hex": "zz"}])")},
        {"odd hex", hive(R"(, "values": [{"name": "v", "type": "binary", "hex": "abc"}])")},
        {"dword too big",
         hive(R"(, "values": [{"name": "v", "type": "dword", "data": 4294967296}])")},
        {"negative dword", hive(R"(, "values": [{"name": "v", "type": "dword", "data": -1}])")},
        {"dword as text", hive(R"(, "values": [{"name": "v", "type": "dword", "data": "1"}])")},
        {"unknown type", hive(R"(, "values": [{"name": "v", "type": "multi", "hex": ""}])")},
        {"duplicate value", hive(R"(, "values": [{"name": "v", "type": "binary", "hex": ""},)"
                                 R"({"name": "V", "type": "binary", "hex": ""}])")},
        {"invalid UTF-8 name", hive(", \"keys\": [{\"name\": \"\xff\"}]")},
        {"deeper than a hive may be", nested(kMaxKeyDepth + 1)},
        {"a value larger than a value may be",
         hive(R"(, "values": [{"name": "v", "type": "binary", "hex": ")" +
              std::string(2 * kMaxValueSize + 2, 'a') + R"("}])")},
    };
    for (const auto& c : cases) {
        expectRefusedThenSetAside(userHive(), c.text, c.what);
    }

    writeFile(userHive(), nested(kMaxKeyDepth));
    RegistryKey key;
    EXPECT_EQ(currentUser().open(u"k", kKeyRead, key), kErrorSuccess) << "the deepest allowed hive";
}

TEST_F(RegistryFile, ADamagedVolatileHiveIsReportedThenSetAsideByAWrite) {
    userKey(u"Software").setDword(u"Kept", 1);
    std::string persistent = readFile(userHive());
    const std::string cases[] = {
        "{",
        // Values of a key that is only on the path of a volatile one.
        hive(R"(, "keys": [{"name": "Software", "values": []}])"),
        hive(R"(, "values": [])"),
    };
    for (const auto& text : cases) {
        expectRefusedThenSetAside(volatileHive(), text, text);
    }
    EXPECT_EQ(readFile(userHive()), persistent);
}

TEST_F(RegistryFile, AFifoInPlaceOfAHiveOrItsLockIsNeverWaitedOn) {
    RegistryKey key = userKey(u"Software");
    ASSERT_EQ(key.setDword(u"Kept", 1), kErrorSuccess);
    struct Case {
        const char* what;
        std::filesystem::path fifo;
        ErrorCode read;
    };
    const Case cases[] = {
        {"hive", userHive(), kErrorBadDatabase},
        {"lock file", userHive().string() + ".lock", kErrorSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto saved = readFile(c.fifo);
        ASSERT_TRUE(std::filesystem::remove(c.fifo));
        ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
        // A writer at the other end lets a reader stuck on the FIFO go on.
        auto unblock = [&] { ::close(::open(c.fifo.c_str(), O_WRONLY | O_NONBLOCK)); };
        vestrel::testing::expectCompletesInTime(
            [&] {
                std::uint32_t value = 0;
                EXPECT_EQ(key.getDword(u"Kept", value), c.read);
            },
            unblock);
        std::filesystem::remove(c.fifo);
        writeFile(c.fifo, saved);
    }
}

TEST_F(RegistryFile, AHiveLockedTooLongAnswersBusy) {
    RegistryKey key = userKey(u"Software");
    ASSERT_EQ(key.setDword(u"Kept", 1), kErrorSuccess);
    locations.lockWait = std::chrono::milliseconds(200);
    key = userKey(u"Software");

    // Held as a stopped process would hold it.
    orvane::platform::UniqueFd holder(::open((userHive().string() + ".lock").c_str(), O_RDWR));
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    auto release = [&] { ::flock(holder.get(), LOCK_UN); };
    vestrel::testing::expectCompletesInTime(
        [&] {
            std::uint32_t value = 0;
            EXPECT_EQ(key.getDword(u"Kept", value), kErrorBusy);
            EXPECT_EQ(key.setDword(u"Kept", 2), kErrorBusy);
        },
        release);
    release();
    std::uint32_t value = 0;
    EXPECT_EQ(key.getDword(u"Kept", value), kErrorSuccess);
    EXPECT_EQ(value, 1u);
}

// Reads keep the lock file open between them. One removed and made again
// (a cleaner emptied the folder) is locked afresh before changed files are
// read: the writer holding the new one is waited for.
TEST_F(RegistryFile, AReadLocksTheLockFileThatIsThereNow) {
    RegistryKey key = userKey(u"Software");
    ASSERT_EQ(key.setDword(u"Kept", 1), kErrorSuccess);
    locations.lockWait = std::chrono::milliseconds(200);
    key = userKey(u"Software");
    std::uint32_t value = 0;
    ASSERT_EQ(key.getDword(u"Kept", value), kErrorSuccess);

    const std::string lockFile = userHive().string() + ".lock";
    std::filesystem::remove(lockFile);
    orvane::platform::UniqueFd holder(::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_TRUE(holder);
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    auto edited = readFile(userHive());
    edited.replace(edited.find("\"data\": 1"), 10, "\"data\": 2");
    writeFile(userHive(), edited);
    EXPECT_EQ(key.getDword(u"Kept", value), kErrorBusy);

    ::flock(holder.get(), LOCK_UN);
    ASSERT_EQ(key.getDword(u"Kept", value), kErrorSuccess);
    EXPECT_EQ(value, 2u);
}

// A child made by fork shares its parent's open files and the locks on
// them: its reads must not drop a shared lock the parent holds.
TEST_F(RegistryFile, AForkedChildsReadLeavesItsParentsLock) {
    ASSERT_EQ(userKey(u"Software").setDword(u"Kept", 1), kErrorSuccess);
    const std::string lockFile = userHive().string() + ".lock";
    HiveFile parentRead(userHive(), true);
    ASSERT_EQ(parentRead.lock(false, std::chrono::seconds(1)), kErrorSuccess);
    const pid_t child = ::fork();
    if (child == 0) {
        {
            HiveFile childRead(userHive(), true);
            childRead.lock(false, std::chrono::seconds(1));
        }
        orvane::platform::UniqueFd writer(::open(lockFile.c_str(), O_RDWR));
        ::_exit(::flock(writer.get(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer got past the parent's shared lock";
}

TEST_F(RegistryFile, TemporariesOfKilledWritersAreRemovedByTheNextWriter) {
    RegistryKey key = userKey(u"Software");
    const auto folder = userHive().parent_path();
    // A killed writer's temporary, and files that only look alike.
    writeFile(folder / "hkcu.json.tmp-a1B2c3", "{ half a hive");
    const std::set<std::string> kept = {"hkcu.json.tmp-toolong", "hkcu.json.backup",
                                        "other.json.tmp-a1B2c3",
                                        "hkcu.json.damaged-20260101T000000Z"};
    for (const auto& name : kept) {
        writeFile(folder / name, "not ours");
    }
    std::uint32_t value = 0;
    EXPECT_EQ(key.getDword(u"Absent", value), kErrorFileNotFound);
    EXPECT_TRUE(std::filesystem::exists(folder / "hkcu.json.tmp-a1B2c3")) << "readers leave it";

    ASSERT_EQ(key.setDword(u"Written", 1), kErrorSuccess);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.insert(entry.path().filename().string());
    }
    std::set<std::string> expected = kept;
    expected.insert({"hkcu.json", "hkcu.json.lock"});
    EXPECT_EQ(left, expected);
}

TEST_F(RegistryFile, AReadSeesEveryChangeOfTheFile) {
    RegistryKey key = userKey(u"Software");
    ASSERT_EQ(key.setDword(u"Value", 1), kErrorSuccess);
    std::uint32_t value = 0;
    ASSERT_EQ(key.getDword(u"Value", value), kErrorSuccess);
    const auto text = readFile(userHive());
    struct stat before {};
    ASSERT_EQ(::stat(userHive().c_str(), &before), 0);
    const timespec times[2] = {before.st_atim, before.st_mtim};

    // Another file of the same size and time renamed over the hive, as
    // another process's write may look.
    auto edited = text;
    edited.replace(edited.find("\"data\": 1"), 10, "\"data\": 2");
    writeFile(userHive().string() + ".other", edited);
    ASSERT_EQ(::utimensat(AT_FDCWD, (userHive().string() + ".other").c_str(), times, 0), 0);
    std::filesystem::rename(userHive().string() + ".other", userHive());
    ASSERT_EQ(key.getDword(u"Value", value), kErrorSuccess);
    EXPECT_EQ(value, 2u);

    // Edited in place to another size.
    edited.replace(edited.find("\"data\": 2"), 10, "\"data\": 30");
    writeFile(userHive(), edited);
    ASSERT_EQ(key.getDword(u"Value", value), kErrorSuccess);
    EXPECT_EQ(value, 30u);

    // Damaged, then gone.
    writeFile(userHive(), "{");
    EXPECT_EQ(key.getDword(u"Value", value), kErrorBadDatabase);
    std::filesystem::remove(userHive());
    EXPECT_EQ(key.getDword(u"Value", value), kErrorKeyDeleted);
}
