#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/launcher/ClassArchive.h>
#include <ostream>
#include <string>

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

// The runtime's option splits at ":", so a cache folder holding one gets no
// archive rather than one the runtime would look for elsewhere.
TEST(ClassArchivePlace, LiesInTheUsersCacheFolder) {
    EXPECT_EQ(classArchiveIn("/home/a/.cache/orvane"), "/home/a/.cache/orvane/classes.jsa");
    EXPECT_EQ(classArchiveIn("/home/a:b/.cache/orvane"), "");
    EXPECT_EQ(classArchiveIn(""), "");
}

} // namespace
} // namespace orvane::launcher
