#pragma once

#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <orvane/platform/process/Process.h>
#include <string>
#include <utility>
#include <vector>

namespace orvane::launcher::testing {

// A server home in a temporary folder: bin/startup (a copy of the built
// program, since startup finds its home from its own file) and lib/; the
// home folder is called name. Beside it, the user's own folders (home, data,
// state, cache) that every run of startup is given, so that no test touches
// the real user's and no two tests share a store.
class ServerHome {
public:
    explicit ServerHome(const std::string& name = "server");

    // Canonical paths, as startup sees them.
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path lib() const { return home_ / "lib"; }
    std::filesystem::path program() const { return home_ / "bin" / "startup"; }
    // The user's folders of the system: the store, the logs, the class archive.
    std::filesystem::path userData() const { return user_ / "data" / "orvane"; }
    std::filesystem::path userState() const { return user_ / "state" / "orvane"; }
    std::filesystem::path userCache() const { return user_ / "cache" / "orvane"; }
    std::filesystem::path log() const { return userState() / "startup.log"; }
    std::filesystem::path serverLog() const { return userState() / "standin.log"; }
    // HOME and the XDG base folders for those folders.
    std::vector<std::pair<std::string, std::string>> userEnvironment() const;

    // Copies a file into lib/.
    void addToLib(const std::filesystem::path& file) const;
    void addEmptyJar(const std::string& name) const;

    // Runs startup with the arguments and the variables added to this
    // process's environment; fails the test unless it exits with 0 in time.
    void runStartup(const std::vector<std::string>& arguments,
                    const std::vector<std::pair<std::string, std::string>>& environment) const;

    // Starts startup as runStartup does, without waiting for it.
    platform::process::Process
    spawnStartup(const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment) const;

private:
    vestrel::testing::TempFolder folder_;
    std::filesystem::path home_;
    std::filesystem::path user_;
};

// The startup program that the build made.
std::filesystem::path builtStartup();

std::string readFile(const std::filesystem::path& file);

} // namespace orvane::launcher::testing
