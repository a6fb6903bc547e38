#include "RegistryFixture.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/launcher/JavaRegistration.h>
#include <orvane/launcher/JavaRuntime.h>
#include <ostream>

namespace orvane::launcher {
namespace {

using platform::registry::HiveLocations;
using platform::registry::RegistryKey;
using platform::registry::RootKey;
using testing::RegistryFixture;
using vestrel::testing::TempFolder;

struct ReleaseCase {
    const char* name;
    std::string text;
    std::optional<std::u16string> version;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) {
    *out << c.name;
}

class ReleaseFileTest : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(ReleaseFileTest, GivesTheVersionWhenItCanNameAKey) {
    EXPECT_EQ(javaVersionFromRelease(GetParam().text), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReleaseFileTest,
    ::testing::Values(
        ReleaseCase{"Quoted",
                    "IMPLEMENTOR=\"Debian\"\nJAVA_VERSION=\"17.0.15\"\nJAVA_VERSION_DATE=\"x\"\n",
                    u"17.0.15"},
        ReleaseCase{"Unquoted", "JAVA_VERSION=21", u"21"},
        ReleaseCase{"WindowsLineEnds", "A=1\r\nJAVA_VERSION=\"11.0.2\"\r\n", u"11.0.2"},
        ReleaseCase{"OnlyTheDate", "JAVA_VERSION_DATE=\"2025-04-15\"\n", std::nullopt},
        ReleaseCase{"Missing", "IMPLEMENTOR=\"Debian\"\n", std::nullopt},
        ReleaseCase{"Empty", "JAVA_VERSION=\"\"\n", std::nullopt},
        // A backslash would name a deeper key than the version's own.
        ReleaseCase{"Backslash", "JAVA_VERSION=\"17\\..\\x\"\n", std::nullopt},
        ReleaseCase{"ControlCharacter", std::string("JAVA_VERSION=\"17\x01\"\n"), std::nullopt},
        ReleaseCase{"TooLong", "JAVA_VERSION=" + std::string(256, '9'), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

void makeRuntime(const std::filesystem::path& home, const std::string& release, bool withJava) {
    std::filesystem::create_directories(home / "bin");
    std::ofstream(home / "release") << release;
    if (withJava) {
        std::ofstream(home / "bin" / "java") << "#!/bin/sh\n";
        std::filesystem::permissions(home / "bin" / "java", std::filesystem::perms::owner_all);
    }
}

TEST(InstalledRuntimes, RegistersEachUsableRuntimeOnceForStartupToFind) {
    TempFolder folder;
    const auto root = std::filesystem::canonical(folder.path());
    makeRuntime(root / "jdk-17", "JAVA_VERSION=\"17.0.15\"\n", true);
    makeRuntime(root / "jdk-21", "JAVA_VERSION=\"21.0.2\"\n", true);
    makeRuntime(root / "a-copy-of-21", "JAVA_VERSION=\"21.0.2\"\n", true);
    makeRuntime(root / "no-java", "JAVA_VERSION=\"22\"\n", false);
    makeRuntime(root / "no-version", "IMPLEMENTOR=\"x\"\n", true);
    std::filesystem::create_directory_symlink(root / "jdk-17", root / "default-java");
    std::ofstream(root / "stray-file") << "JAVA_VERSION=23";

    const auto runtimes = findInstalledRuntimes(root);
    EXPECT_EQ(runtimes, (std::vector<InstalledRuntime>{
                            {u"17.0.15", (root / "jdk-17").string()},
                            {u"21.0.2", (root / "a-copy-of-21").string()},
                        }));

    RegistryFixture registry;
    HiveLocations::setDefault(registry.locations());
    ASSERT_EQ(registerRuntimes(RegistryKey::root(RootKey::currentUser), runtimes),
              platform::registry::kErrorSuccess);
    EXPECT_EQ(findJavaHome(), (root / "a-copy-of-21").u16string());
}

TEST(InstalledRuntimes, NoFolderGivesNone) {
    TempFolder folder;
    EXPECT_TRUE(findInstalledRuntimes(folder.path() / "missing").empty());
}

} // namespace
} // namespace orvane::launcher
