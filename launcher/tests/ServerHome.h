#pragma once

#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvane::launcher::testing {

// A server home in a temporary folder: bin/startup (a copy of the built
// program, since startup finds its home from its own file), lib/ and,
// unless told otherwise, logs/. The home folder is called name.
class ServerHome {
public:
    explicit ServerHome(bool withLogs = true, const std::string& name = "server");

    // Canonical paths, as startup sees them.
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path lib() const { return home_ / "lib"; }
    std::filesystem::path program() const { return home_ / "bin" / "startup"; }
    std::filesystem::path log() const { return home_ / "logs" / "startup.log"; }

    // Copies a file into lib/.
    void addToLib(const std::filesystem::path& file) const;
    void addEmptyJar(const std::string& name) const;

    // Runs startup with the arguments and the variables added to this
    // process's environment; fails the test unless it exits with 0 in time.
    void runStartup(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment) const;

private:
    vestrel::testing::TempFolder folder_;
    std::filesystem::path home_;
};

// The startup program that the build made.
std::filesystem::path builtStartup();

std::string readFile(const std::filesystem::path& file);

} // namespace orvane::launcher::testing
