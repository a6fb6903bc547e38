// Evolution as the set-up finds, looks for and starts it: the program named
// evolution in PATH, stood in for here by programs of that name.

#include "orvane/wizard/EvolutionMailClient.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/platform/process/Process.h>
#include <sstream>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::wizard {
namespace {

namespace fs = std::filesystem;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Started on its own with no arguments, it is not waited for; without it
// in PATH nothing is installed.
TEST(EvolutionMailClientTest, TheEvolutionOfPathIsStartedWithoutArguments) {
    const TempFolder folder;
    const fs::path bin = folder.path() / "bin";
    const fs::path told = folder.path() / "ran";
    fs::create_directories(bin);
    std::ofstream(bin / "evolution")
        << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << told.string() << ".part' && /bin/mv '"
        << told.string() << ".part' '" << told.string() << "'\n";
    fs::permissions(bin / "evolution", fs::perms::owner_all);
    EvolutionMailClient client;
    {
        const ScopedVariable path("PATH", folder.path().c_str());
        EXPECT_EQ(client.installed(), std::nullopt);
    }
    const ScopedVariable path("PATH", bin.c_str());
    const auto program = client.installed();
    ASSERT_EQ(program, bin / "evolution");
    EXPECT_FALSE(client.running(*program));
    EXPECT_FALSE(client.start(*program));
    ASSERT_TRUE(vestrel::testing::eventually([&] { return fs::exists(told); }));
    EXPECT_EQ(contents(told), (bin / "evolution").string() + "\n");
}

// A process of this user running the program is Evolution running; once
// it ended, none is.
TEST(EvolutionMailClientTest, AProcessOfTheProgramIsEvolutionRunning) {
    const TempFolder folder;
    fs::copy_file("/bin/sleep", folder.path() / "evolution");
    const ScopedVariable path("PATH", folder.path().c_str());
    EvolutionMailClient client;
    const auto program = client.installed();
    ASSERT_TRUE(program);
    EXPECT_FALSE(client.running(*program));
    platform::process::Process running;
    ASSERT_FALSE(platform::process::Process::spawn(*program, {"1000"}, {}, running));
    EXPECT_TRUE(vestrel::testing::eventually([&] { return client.running(*program); }));
    running.terminate();
    EXPECT_FALSE(client.running(*program));
}

} // namespace
} // namespace orvane::wizard
