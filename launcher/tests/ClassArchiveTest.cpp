#include "vestrel/testing/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/launcher/ClassArchive.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::launcher {
namespace {

using namespace std::string_literals;
using vestrel::testing::TempFolder;

struct ArchiveStartCase {
    const char* name;
    std::string bytes;
    bool archive;
};

void PrintTo(const ArchiveStartCase& c, std::ostream* out) {
    *out << c.name;
}

// An application archive as the runtime writes it, then what is not one.
const auto written = "\xa8\xab\x0b\xf0\x5b\x07\x93\x0f"s;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ArchiveStartTest : public ::testing::TestWithParam<ArchiveStartCase> {};

TEST_P(ArchiveStartTest, KnowsAnArchiveByItsMark) {
    EXPECT_EQ(startsAsClassArchive(GetParam().bytes), GetParam().archive);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ArchiveStartTest,
    ::testing::Values(ArchiveStartCase{"Written", written, true},
                      ArchiveStartCase{"MarkAlone", written.substr(0, 4), true},
                      // The runtime's own base archive is not the server's.
                      ArchiveStartCase{"BaseArchive", "\xa2\xab\x0b\xf0\x16\xe4"s, false},
                      // A write cut short: the header comes last.
                      ArchiveStartCase{"Zeros", std::string(4096, '\0'), false},
                      ArchiveStartCase{"ShorterThanTheMark", written.substr(0, 3), false},
                      ArchiveStartCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedClassArchive, OnlyAFileWithoutTheMarkIsRemoved) {
    TempFolder folder;
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
        return (folder.path() / name).string();
    };
    const auto good = write("good.jsa", written + std::string(100, 'x'));
    const auto truncated = write("truncated.jsa", written);
    const auto zeros = write("zeros.jsa", std::string(4096, '\0'));
    const auto empty = write("empty.jsa", "");
    for (const auto& archive : {good, truncated, zeros, empty}) {
        removeDamagedClassArchive(archive);
    }
    removeDamagedClassArchive((folder.path() / "missing.jsa").string());

    // The runtime itself rewrites an archive that starts right but does not fit.
    EXPECT_TRUE(std::filesystem::exists(good));
    EXPECT_TRUE(std::filesystem::exists(truncated));
    EXPECT_FALSE(std::filesystem::exists(zeros));
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing.jsa"));
}

struct OtherJarsCase {
    const char* name;
    // What lies beside the archive: nothing, the facts of the jars as they
    // are, or those of the jars before one of them changed.
    enum class Facts { none, same, before } facts;
    bool archive;
    bool kept;
};

void PrintTo(const OtherJarsCase& c, std::ostream* out) {
    *out << c.name;
}

class ClassArchiveOfOtherJarsTest : public ::testing::TestWithParam<OtherJarsCase> {};

TEST_P(ClassArchiveOfOtherJarsTest, KeepsOnlyTheArchiveOfTheseJars) {
    TempFolder folder;
    const auto server = (folder.path() / "server.jar").string();
    const auto driver = (folder.path() / "driver.jar").string();
    std::ofstream(server, std::ios::binary) << "old server";
    std::ofstream(driver, std::ios::binary) << "driver";
    const std::vector<std::string> jars{server, driver};
    const auto before = classPathFacts(jars);
    // An update of the same size, only newer.
    std::ofstream(server, std::ios::binary) << "new server";
    std::filesystem::last_write_time(server, std::filesystem::last_write_time(server) +
                                                 std::chrono::seconds(1));
    const auto facts = classPathFacts(jars);
    ASSERT_NE(facts, before);

    const auto archive = (folder.path() / "classes.jsa").string();
    if (GetParam().archive) {
        std::ofstream(archive, std::ios::binary) << written;
    }
    if (GetParam().facts != OtherJarsCase::Facts::none) {
        std::ofstream(archive + ".jars", std::ios::binary)
            << (GetParam().facts == OtherJarsCase::Facts::same ? facts : before);
        std::filesystem::permissions(archive + ".jars", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
    }
    removeClassArchiveOfOtherJars(archive, facts);

    EXPECT_EQ(std::filesystem::exists(archive), GetParam().kept);
    // Whatever the runtime writes next is the archive of these jars.
    EXPECT_EQ(readFile(archive + ".jars"), facts);
    EXPECT_EQ(std::filesystem::status(archive + ".jars").permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the facts are not private";
    EXPECT_FALSE(std::filesystem::exists(archive + ".jars.new"));
}

INSTANTIATE_TEST_SUITE_P(
    Jars, ClassArchiveOfOtherJarsTest,
    ::testing::Values(
        OtherJarsCase{"WrittenForTheseJars", OtherJarsCase::Facts::same, true, true},
        OtherJarsCase{"WrittenBeforeAJarChanged", OtherJarsCase::Facts::before, true, false},
        // Written by a launcher that kept no facts: for which jars is unknown.
        OtherJarsCase{"WithoutFacts", OtherJarsCase::Facts::none, true, false},
        OtherJarsCase{"NoneYet", OtherJarsCase::Facts::none, false, false},
        OtherJarsCase{"NoneSinceAJarChanged", OtherJarsCase::Facts::before, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassPathFacts, SayEachJarsSizeTimeAndPath) {
    TempFolder folder;
    const auto jar = folder.path() / "a.jar";
    std::ofstream(jar, std::ios::binary) << "12345";
    const auto missing = (folder.path() / "missing.jar").string();
    const auto facts = classPathFacts({jar.string(), missing});
    EXPECT_EQ(facts.rfind("5 ", 0), 0u) << facts;
    EXPECT_NE(facts.find(" " + jar.string() + "\n- " + missing + "\n"), std::string::npos) << facts;
    // A jar moved elsewhere is another class path.
    EXPECT_NE(classPathFacts({jar.string()}),
              classPathFacts({(folder.path() / "." / "a.jar").string()}));
}

// The runtime's option splits at ":", so a cache folder holding one gets no
// archive rather than one the runtime would look for elsewhere.
TEST(ClassArchivePlace, LiesInTheUsersCacheFolder) {
    EXPECT_EQ(classArchiveIn("/home/a/.cache/orvane"), "/home/a/.cache/orvane/classes.jsa");
    EXPECT_EQ(classArchiveIn("/home/a:b/.cache/orvane"), "");
    EXPECT_EQ(classArchiveIn(""), "");
}

} // namespace
} // namespace orvane::launcher
