#include "ServerHome.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <orvane/platform/process/Process.h>
#include <stdexcept>

namespace orvane::launcher::testing {

namespace process = platform::process;

std::filesystem::path builtStartup() {
    const char* path = std::getenv("ORVANE_STARTUP_PROGRAM");
    if (path == nullptr || *path == '\0') {
        throw std::runtime_error("ORVANE_STARTUP_PROGRAM names no program");
    }
    return path;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ServerHome::ServerHome(const std::string& name) {
    home_ = std::filesystem::canonical(folder_.path()) / name;
    user_ = std::filesystem::canonical(folder_.path()) / "user";
    std::filesystem::create_directories(home_ / "bin");
    std::filesystem::create_directories(home_ / "lib");
    std::filesystem::create_directories(user_ / "home");
    std::filesystem::copy_file(builtStartup(), program());
}

std::vector<std::pair<std::string, std::string>> ServerHome::userEnvironment() const {
    return {{"HOME", (user_ / "home").string()},
            {"XDG_DATA_HOME", (user_ / "data").string()},
            {"XDG_STATE_HOME", (user_ / "state").string()},
            {"XDG_CACHE_HOME", (user_ / "cache").string()}};
}

void ServerHome::addToLib(const std::filesystem::path& file) const {
    std::filesystem::copy_file(file, lib() / file.filename());
}

void ServerHome::addEmptyJar(const std::string& name) const {
    std::ofstream(lib() / name);
}

process::Process ServerHome::spawnStartup(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) const {
    process::SpawnOptions options;
    options.environment = environment;
    for (auto& variable : userEnvironment()) {
        const bool given =
            std::any_of(environment.begin(), environment.end(),
                        [&](const auto& set) { return set.first == variable.first; });
        if (!given) {
            options.environment.push_back(std::move(variable));
        }
    }
    options.standardInput = process::Stream::null;
    process::Process startup;
    EXPECT_FALSE(process::Process::spawn(program(), arguments, options, startup));
    return startup;
}

void ServerHome::runStartup(
    const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) const {
    process::Process startup = spawnStartup(arguments, environment);
    ASSERT_TRUE(startup.running());
    const auto status = startup.waitFor(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value()) << "startup did not end";
    EXPECT_EQ(*status, (process::ExitStatus{false, 0}));
}

} // namespace orvane::launcher::testing
