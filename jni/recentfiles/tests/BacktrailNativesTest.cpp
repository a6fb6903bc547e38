#include "orvane/jni/recentfiles/BacktrailFrame.h"
#include "orvane/jni/recentfiles/RecentShortcuts.h"
#include "orvane/jnitesting/BrewhallTest.h"
#include "orvane/jnitesting/JvmTest.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using jnitesting::LocalRef;

class BacktrailNativesTest : public jnitesting::JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        for (const auto* folder : {&recent, &office, &cache, &documents}) {
            fs::create_directories(*folder);
        }
        agent = newObject("com/vestrel/file/FileAgentWin");
        ASSERT_TRUE(agent);
    }

    void TearDown() override {
        agent.reset();
        JvmTest::TearDown();
    }

    std::string shortcut(const std::string& folder, const std::string& name,
                         const std::string& target) {
        std::ofstream(target) << "text";
        std::string link = folder + "/" + name;
        fs::create_symlink(target, link);
        return link;
    }

    std::vector<std::u16string> listField(const char* name) {
        LocalRef<jclass> type(env(), env()->GetObjectClass(agent.get()));
        jfieldID field = env()->GetFieldID(type.get(), name, "Ljava/util/List;");
        if (failedCall("GetFieldID") || field == nullptr) {
            return {};
        }
        LocalRef<jobject> list(env(), env()->GetObjectField(agent.get(), field));
        return stringList(list.get());
    }

    std::u16string textOf(jobject object, const char* getter) {
        auto value = callObject(object, getter, "()Ljava/lang/String;");
        return text(static_cast<jstring>(value.get()));
    }

    static std::u16string wide(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }

    LocalRef<jthrowable> getRecentFiles(jint year, jint month, jint day, jint hour, jint minute,
                                        jint second) {
        return callVoid(agent.get(), "getRecentFiles", "(IIIIII)V", year, month, day, hour, minute,
                        second);
    }

    vestrel::testing::TempFolder root;
    std::string recent = root.slashed() + "Recent";
    std::string office = root.slashed() + "Office/Recent";
    std::string cache = root.slashed() + "cache";
    std::string documents = root.slashed() + "Documents";
    // Where the natives look for the folders, for the length of a test.
    vestrel::testing::ScopedVariable recentVariable{"ORVANE_RECENT_FOLDER", recent.c_str()};
    vestrel::testing::ScopedVariable officeVariable{"ORVANE_OFFICE_RECENT_FOLDER", office.c_str()};
    vestrel::testing::ScopedVariable cacheVariable{"XDG_CACHE_HOME", cache.c_str()};
    // The desktop's recently-used list is read from here: never the user's.
    std::string data = root.slashed() + "data";
    vestrel::testing::ScopedVariable dataVariable{"XDG_DATA_HOME", data.c_str()};
    LocalRef<jobject> agent;
};

TEST_F(BacktrailNativesTest, GetBacktrailHandsEachDocumentsFolderToJava) {
    shortcut(recent, "a.lnk", documents + "/a.txt");
    shortcut(office, "b.lnk", documents + "/b.doc");
    shortcut(office, "tool.lnk", documents + "/setup.EXE");

    EXPECT_FALSE(callVoid(agent.get(), "getBacktrail", "()V"));
    auto folders = listField("folders");
    EXPECT_EQ(folders, std::vector<std::u16string>(2, wide(documents + "/")));
}

TEST_F(BacktrailNativesTest, GetRecentFilesHandsNewerShortcutsWithTheirTargetsToJava) {
    std::string later = shortcut(recent, "later.lnk", documents + "/later.txt");
    std::string exact = shortcut(office, "exact.lnk", documents + "/exact.txt");
    auto threshold = jni::localTimeThreshold(2023, 0, 2, 8, 0, 0);
    ASSERT_TRUE(threshold);
    timespec laterTimes[2] = {{threshold->tv_sec + 1, 0}, {threshold->tv_sec + 1, 0}};
    timespec exactTimes[2] = {*threshold, *threshold};
    ASSERT_EQ(utimensat(AT_FDCWD, later.c_str(), laterTimes, AT_SYMLINK_NOFOLLOW), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, exact.c_str(), exactTimes, AT_SYMLINK_NOFOLLOW), 0);

    // Month 0 is January.
    EXPECT_FALSE(getRecentFiles(2023, 0, 2, 8, 0, 0));
    EXPECT_EQ(listField("recentFiles"),
              (std::vector<std::u16string>{wide(later), wide(documents + "/later.txt")}));
}

// The desktop's recently-used list reaches Java first, through both natives,
// with no shortcut in either recent folder.
TEST_F(BacktrailNativesTest, TheDesktopsRecentlyUsedListReachesJava) {
    const std::string document = documents + "/memo.txt";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(data);
    std::ofstream(document) << "x";
    const std::string list = data + "/recently-used.xbel";
    std::ofstream(list) << "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=\"file://"
                        << document
                        << "\" added=\"2023-01-02T08:00:01Z\" modified=\"2023-01-02T08:00:01Z\" "
                           "visited=\"2023-01-02T08:00:01Z\"/></xbel>\n";

    EXPECT_FALSE(callVoid(agent.get(), "getBacktrail", "()V"));
    EXPECT_EQ(listField("folders"), std::vector<std::u16string>{wide(documents + "/")});
    vestrel::testing::ScopedVariable utc("TZ", "UTC");
    EXPECT_FALSE(getRecentFiles(2023, 0, 2, 8, 0, 0));
    EXPECT_EQ(listField("recentFiles"), (std::vector<std::u16string>{wide(list), wide(document)}));
}

// The first Java exception of a call back ends the native and reaches its
// Java caller; no further JNI call is made with it pending (the harness
// fails the test on the VM's warning if one is).
TEST_F(BacktrailNativesTest, AJavaExceptionFromACallBackEndsTheNative) {
    for (const char* name : {"a", "b", "c"}) {
        shortcut(recent, std::string(name) + ".lnk", documents + "/" + name + ".txt");
    }
    shortcut(office, "d.lnk", documents + "/d.txt");
    struct Case {
        const char* native;
        std::function<LocalRef<jthrowable>()> call;
    };
    const Case cases[] = {
        {"getBacktrail", [&] { return callVoid(agent.get(), "getBacktrail", "()V"); }},
        {"getRecentFiles", [&] { return getRecentFiles(2000, 0, 1, 0, 0, 0); }},
    };
    for (const auto& c : cases) {
        agent = newObject("com/vestrel/file/FileAgentWin");
        setIntField(agent.get(), "failOnCall", 1);
        auto thrown = c.call();
        ASSERT_TRUE(thrown) << c.native;
        EXPECT_EQ(className(thrown.get()), "java.lang.IllegalStateException") << c.native;
        EXPECT_EQ(callInt(agent.get(), "callCount", "()I"), 1) << c.native;
    }
}

TEST_F(BacktrailNativesTest, TestEntryPointsCallNothingInJava) {
    shortcut(recent, "a.lnk", documents + "/a.txt");
    shortcut(office, "b.lnk", documents + "/b.txt");
    setIntField(agent.get(), "failOnCall", 1);
    EXPECT_FALSE(callVoid(agent.get(), "getRecentFilesTestOne", "()V"));
    EXPECT_FALSE(callVoid(agent.get(), "getRecentFilesTestTwo", "()V"));
    EXPECT_EQ(callInt(agent.get(), "callCount", "()I"), 0);
}

TEST_F(BacktrailNativesTest, GetFileAttributesAnswersTheAttributeBits) {
    std::ofstream(documents + "/plain.txt") << "x";
    struct Case {
        std::string path;
        jint attributes;
    };
    const Case cases[] = {
        {documents + "/missing.txt", 0},
        {documents + "/plain.txt", 32},
        {documents, 16},
    };
    for (const auto& c : cases) {
        auto path = javaString(c.path);
        EXPECT_EQ(callInt(agent.get(), "getFileAttributes", "(Ljava/lang/String;)I", path.get()),
                  c.attributes)
            << c.path;
    }
    EXPECT_EQ(callInt(agent.get(), "getFileAttributes", "(Ljava/lang/String;)I", nullptr), 0);
}

TEST_F(BacktrailNativesTest, ErrorsReachJavaAsOrvaneExceptions) {
    jint errorSeverity = staticIntField("com/vestrel/OrvaneException", "kSeverity_Error");
    auto missing = javaString(documents + "/missing.odt");
    struct Case {
        const char* name;
        std::function<LocalRef<jthrowable>()> call;
        std::u16string package;
        std::u16string id;
        std::u16string message;
        int causes; // source exceptions set: the reason in the user's terms
    };
    const Case cases[] = {
        {"openFile of a missing path",
         [&] { return callVoid(agent.get(), "openFile", "(Ljava/lang/String;)V", missing.get()); },
         u"com.vestrel.orvane.fileagent.windows", u"errOpenFileFailed",
         u"Unable to open the specified file. Shell function failed with an error code of 2.", 1},
        {"getRecentFiles of a date that does not exist",
         [&] { return getRecentFiles(2023, 1, 30, 0, 0, 0); }, u"com.vestrel.orvane.outlookagent",
         u"errUnknownException_GetRecentFiles",
         u"The time given for recent files is not a valid date.", 0},
    };
    for (const auto& c : cases) {
        auto thrown = c.call();
        ASSERT_TRUE(thrown) << c.name;
        ASSERT_EQ(className(thrown.get()), "com.vestrel.OrvaneException") << c.name;
        EXPECT_EQ(textOf(thrown.get(), "getPackage"), c.package) << c.name;
        EXPECT_EQ(textOf(thrown.get(), "getID"), c.id) << c.name;
        EXPECT_EQ(textOf(thrown.get(), "getMessage"), c.message) << c.name;
        EXPECT_EQ(callInt(thrown.get(), "getSeverity", "()I"), errorSeverity) << c.name;
        EXPECT_EQ(callInt(thrown.get(), "getParamListCalls", "()I"), 1) << c.name;
        EXPECT_EQ(callInt(thrown.get(), "getSourceExceptionCalls", "()I"), c.causes) << c.name;
    }
}

class BacktrailFrameTest : public jnitesting::BrewhallTest {};

// What no native lets through: an exception that is not an error object
// reaches Java as an OrvaneException of the native's catch-all id, without a
// text of its own.
TEST_F(BacktrailFrameTest, AnyOtherExceptionBecomesTheNativesCatchAllError) {
    jint errorSeverity = staticIntField("com/vestrel/OrvaneException", "kSeverity_Error");
    const char16_t* const ids[] = {jni::kCatchAllGetBacktrail, jni::kCatchAllGetRecentFiles,
                                   jni::kCatchAllGetFileAttributes, jni::kCatchAllOpenFile};
    for (const char16_t* id : ids) {
        const std::string name(id, id + std::char_traits<char16_t>::length(id));
        jni::runBacktrailNative(env(), id, [] { throw std::runtime_error("not an error object"); });
        auto thrown = takeException();
        ASSERT_TRUE(thrown) << name;
        ASSERT_EQ(className(thrown.get()), "com.vestrel.OrvaneException") << name;
        auto text = [&](const char* getter) {
            auto value = callObject(thrown.get(), getter, "()Ljava/lang/String;");
            return this->text(static_cast<jstring>(value.get()));
        };
        EXPECT_EQ(text("getPackage"), u"com.vestrel.orvane.outlookagent") << name;
        EXPECT_EQ(text("getID"), id) << name;
        EXPECT_EQ(text("getDefaultString"), u"") << name;
        EXPECT_EQ(callInt(thrown.get(), "getSeverity", "()I"), errorSeverity) << name;
    }
    // A Java exception of a call back is left as it is.
    auto type = findClass("java/lang/IllegalStateException");
    jni::runBacktrailNative(env(), jni::kCatchAllGetBacktrail, [&] {
        env()->ThrowNew(type.get(), "from Java");
        throw jni::JavaCallbackFailed{};
    });
    auto pending = takeException();
    ASSERT_TRUE(pending);
    EXPECT_EQ(className(pending.get()), "java.lang.IllegalStateException");
}

} // namespace
} // namespace orvane
