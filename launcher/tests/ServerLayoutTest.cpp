#include "vestrel/testing/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/launcher/ServerLayout.h>
#include <ostream>

namespace orvane::launcher {
namespace {

using vestrel::testing::TempFolder;

struct LayoutCase {
    const char* programFolder;
    const char* home;
    const char* lib;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.programFolder;
}

class ServerLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ServerLayoutTest, FindsHomeAndLibFromTheProgramFolder) {
    const auto layout = ServerLayout::getServerHome(GetParam().programFolder);
    EXPECT_EQ(layout.home, GetParam().home);
    EXPECT_EQ(layout.lib, GetParam().lib);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServerLayoutTest,
    ::testing::Values(LayoutCase{"/srv/server/bin", "/srv/server", "/srv/server/lib"},
                      LayoutCase{"/a b/c:d/bin", "/a b/c:d", "/a b/c:d/lib"},
                      LayoutCase{"/bin", "", "/lib"}, LayoutCase{"", "", "/lib"}));

void touch(const std::filesystem::path& file) {
    std::ofstream(file) << "x";
}

TEST(JarFiles, ListsOnlyJarFilesOfTheLibFolder) {
    TempFolder lib;
    for (const char* name : {"server.jar", "UPPER.JAR", "notes.txt", "jar", "x.jar.bak",
                             "bad:name.jar", "libGlintcall.so"}) {
        touch(lib.path() / name);
    }
    std::filesystem::create_directory(lib.path() / "classes.jar");
    std::filesystem::create_symlink(lib.path() / "server.jar", lib.path() / "linked.jar");
    std::filesystem::create_symlink(lib.path() / "missing", lib.path() / "dangling.jar");

    auto names = listJarFiles(lib.path().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"UPPER.JAR", "linked.jar", "server.jar"}));
}

TEST(JarFiles, NoFolderOrNoJarsGiveNone) {
    TempFolder lib;
    EXPECT_TRUE(listJarFiles(lib.path().string()).empty());
    EXPECT_TRUE(listJarFiles((lib.path() / "missing").string()).empty());
}

TEST(ClassPath, JoinsEntriesWithoutTrailingSeparator) {
    EXPECT_EQ(buildClassPath("/s/lib", {}), "");
    EXPECT_EQ(buildClassPath("/s/lib", {"a.jar"}), "/s/lib/a.jar");
    EXPECT_EQ(buildClassPath("/s/lib", {"a.jar", "b.jar"}), "/s/lib/a.jar:/s/lib/b.jar");
}

} // namespace
} // namespace orvane::launcher
