#include "RegistryFixture.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <orvane/launcher/JavaRuntime.h>
#include <ostream>

namespace orvane::launcher {
namespace {

using platform::registry::HiveLocations;
using platform::registry::RootKey;
using platform::registry::ValueType;
using testing::RegistryFixture;
using testing::Runtimes;
using vestrel::testing::TempFolder;

struct RuntimeCase {
    const char* name;
    Runtimes machine;
    Runtimes user;
    std::u16string expected;
};

void PrintTo(const RuntimeCase& c, std::ostream* out) {
    *out << c.name;
}

class JavaHomeSearchTest : public ::testing::TestWithParam<RuntimeCase> {
protected:
    void SetUp() override { HiveLocations::setDefault(registry_.locations()); }

    RegistryFixture registry_;
};

TEST_P(JavaHomeSearchTest, SearchesTheMachineThenTheUser) {
    registry_.install(RootKey::localMachine, GetParam().machine);
    registry_.install(RootKey::currentUser, GetParam().user);
    EXPECT_EQ(findJavaHome(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Hives, JavaHomeSearchTest,
    ::testing::Values(
        RuntimeCase{"NoRuntimes", {}, {}, u""},
        RuntimeCase{"OnlyUserRuntimes", {}, {{u"1.4.0", u"/u140"}, {u"17", u"/u17"}}, u"/u17"},
        RuntimeCase{"MachineFirst", {{u"1.4.0", u"/m140"}}, {{u"17", u"/u17"}}, u"/m140"},
        RuntimeCase{
            "MachineBelowMinimum", {{u"1.3.0", u"/m130"}}, {{u"1.4.0", u"/u140"}}, u"/u140"},
        RuntimeCase{"PreferredAmongOthers",
                    {{u"1.3.0", u"/m130"}, {u"1.4.0", u"/m140"}, {u"1.3.1", u"/m131"}},
                    {},
                    u"/m131"},
        RuntimeCase{"BelowMinimumEverywhere", {{u"1.3.0", u"/m130"}}, {{u"1.2", u"/u12"}}, u""},
        RuntimeCase{"NonAsciiHome", {}, {{u"21", u"/opt/J\u00e4va 21"}}, u"/opt/J\u00e4va 21"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JavaHomeSearchTest, SkipsVersionsWithoutAReadableJavaHome) {
    // A home above the value limit is skipped rather than cut short.
    registry_.install(RootKey::localMachine, {{u"22", std::u16string(1100, u'x')}});
    registry_.install(RootKey::localMachine, {{u"11", u"/m11"}});
    registry_.installWithoutHome(RootKey::localMachine, u"19");
    EXPECT_EQ(findJavaHome(), u"/m11");
}

TEST_F(JavaHomeSearchTest, ReadsABinaryJavaHomeAsText) {
    const std::u16string home = u"/m17";
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : home) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    registry_.installRaw(RootKey::localMachine, u"17", ValueType::binary, bytes);
    EXPECT_EQ(findJavaHome(), u"/m17");
}

void writeProgram(const std::filesystem::path& file, std::filesystem::perms perms) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n";
    std::filesystem::permissions(file, perms);
}

TEST(JavaProgram, TakesTheHomesJavaOnlyWhenItCanRun) {
    using std::filesystem::perms;
    TempFolder folder;
    const auto runnable = folder.path() / "runnable";
    writeProgram(runnable / "bin" / "java", perms::owner_all);
    const auto notRunnable = folder.path() / "plain";
    writeProgram(notRunnable / "bin" / "java", perms::owner_read | perms::owner_write);
    const auto folderNamedJava = folder.path() / "odd";
    std::filesystem::create_directories(folderNamedJava / "bin" / "java");

    EXPECT_EQ(chooseJavaProgram(runnable.string()), (runnable / "bin" / "java").string());
    EXPECT_EQ(chooseJavaProgram(notRunnable.string()), "java");
    EXPECT_EQ(chooseJavaProgram(folderNamedJava.string()), "java");
    EXPECT_EQ(chooseJavaProgram((folder.path() / "missing").string()), "java");
    EXPECT_EQ(chooseJavaProgram(""), "java");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(chooseJavaProgram("runnable"), "java");
    std::filesystem::current_path(cwd);
}

struct FeatureReleaseCase {
    const char* name;
    std::u16string version;
    std::optional<int> expected;
};

void PrintTo(const FeatureReleaseCase& c, std::ostream* out) {
    *out << c.name;
}

class FeatureReleaseTest : public ::testing::TestWithParam<FeatureReleaseCase> {};

TEST_P(FeatureReleaseTest, ReadsTheFeatureReleaseOfAVersion) {
    EXPECT_EQ(javaFeatureRelease(GetParam().version), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FeatureReleaseTest,
    ::testing::Values(FeatureReleaseCase{"Current", u"25.0.3", 25},
                      FeatureReleaseCase{"FeatureOnly", u"19", 19},
                      FeatureReleaseCase{"EarlyAccess", u"21-ea", 21},
                      FeatureReleaseCase{"OldScheme", u"1.8.0_402", 8},
                      FeatureReleaseCase{"OneAlone", u"1", 1},
                      FeatureReleaseCase{"OneDotNothing", u"1.x", std::nullopt},
                      FeatureReleaseCase{"NoNumber", u"openjdk", std::nullopt},
                      FeatureReleaseCase{"Empty", u"", std::nullopt},
                      FeatureReleaseCase{"TooManyDigits", u"12345678901234567890", std::nullopt},
                      FeatureReleaseCase{"OldSchemeTooManyDigits", u"1.12345678901", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeFeatureRelease, ReadsTheReleaseFileOfTheHomeBehindTheProgramsLinks) {
    using std::filesystem::perms;
    TempFolder folder;
    const auto home = folder.path() / "jdk-25";
    writeProgram(home / "bin" / "java", perms::owner_all);
    std::ofstream(home / "release") << "IMPLEMENTOR=\"Someone\"\nJAVA_VERSION=\"25.0.3\"\n";
    const auto old = folder.path() / "jdk-8";
    writeProgram(old / "jre" / "bin" / "java", perms::owner_all);
    std::ofstream(old / "jre" / "release") << "JAVA_VERSION=\"1.8.0_402\"\n";
    const auto bare = folder.path() / "bare";
    writeProgram(bare / "bin" / "java", perms::owner_all);
    // As /usr/bin/java leads through the alternatives to a runtime.
    std::filesystem::create_directory(folder.path() / "alternatives");
    std::filesystem::create_symlink(home / "bin" / "java", folder.path() / "alternatives" / "java");
    std::filesystem::create_symlink(folder.path() / "alternatives" / "java",
                                    folder.path() / "java");

    EXPECT_EQ(runtimeFeatureRelease((home / "bin" / "java").string()), 25);
    EXPECT_EQ(runtimeFeatureRelease((folder.path() / "java").string()), 25);
    EXPECT_EQ(runtimeFeatureRelease((old / "jre" / "bin" / "java").string()), 8);
    EXPECT_EQ(runtimeFeatureRelease((bare / "bin" / "java").string()), std::nullopt);
    EXPECT_EQ(runtimeFeatureRelease((folder.path() / "missing" / "java").string()), std::nullopt);
}

} // namespace
} // namespace orvane::launcher
