#include "orvane/platform/process/ProgramLocation.h"

#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orvane::platform::process;

TEST(ProgramLocation, OwnProgramIsThisTestExecutable) {
    auto path = ownProgramPath();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    EXPECT_EQ(path->filename(), "process_tests");
    EXPECT_EQ(ownProgramFolder(), path->parent_path());
}

TEST(ProgramLocation, FindProgramSearchesOnlyAbsolutePathEntries) {
    vestrel::testing::TempFolder folder;
    const fs::path& temp = folder.path();
    fs::create_directories(temp / "bin");
    fs::create_directories(temp / "plain");
    std::ofstream(temp / "bin" / "tool") << "#!/bin/true\n";
    ::chmod((temp / "bin" / "tool").c_str(), 0755);
    std::ofstream(temp / "plain" / "tool") << "data\n";
    fs::path oldFolder = fs::current_path();
    fs::current_path(temp);

    struct Case {
        std::string path;
        std::string name;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {(temp / "plain").string() + ":" + (temp / "bin").string(), "tool", temp / "bin" / "tool"},
        {"bin", "tool", std::nullopt},                           // relative entry: never searched
        {":" + (temp / "plain").string(), "tool", std::nullopt}, // empty entry: not the cwd
        {(temp / "bin").string(), "bin/tool", std::nullopt},     // names with a slash
        {(temp / "bin").string(), "", std::nullopt},
        {(temp / "bin").string(), "missing", std::nullopt},
    };
    for (const auto& c : cases) {
        vestrel::testing::ScopedVariable path("PATH", c.path.c_str());
        EXPECT_EQ(findProgram(c.name), c.expected) << c.path << " " << c.name;
    }
    fs::current_path(oldFolder);
}
