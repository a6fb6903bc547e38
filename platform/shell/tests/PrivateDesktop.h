#pragma once

#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace orvane::platform::shell::testing {

// The desktop's own xdg-open and xdg-mime (Debian's xdg-utils) over private
// settings folders: the only programs known are the ones a test gives a
// desktop file, and no desktop session picks another way of asking.
class PrivateDesktop {
public:
    PrivateDesktop() {
        for (const char* folder :
             {"data/applications", "config", "system", "bin", "empty", "fake"}) {
            std::filesystem::create_directories(root_.path() / folder);
        }
        const std::vector<std::pair<const char*, std::string>> variables = {
            {"XDG_DATA_HOME", (root_.path() / "data").string()},
            {"XDG_CONFIG_HOME", (root_.path() / "config").string()},
            {"XDG_DATA_DIRS", (root_.path() / "system").string()},
            {"XDG_CONFIG_DIRS", (root_.path() / "system").string()},
            {"XDG_CURRENT_DESKTOP", ""},
            {"DESKTOP_SESSION", ""},
            {"KDE_FULL_SESSION", ""},
            {"GNOME_DESKTOP_SESSION_ID", ""},
            {"MATE_DESKTOP_SESSION_ID", ""},
        };
        for (const auto& [name, value] : variables) {
            saved_.push_back(
                std::make_unique<vestrel::testing::ScopedVariable>(name, value.c_str()));
        }
        // xdg-open alone, without xdg-mime beside it.
        std::filesystem::create_symlink("/usr/bin/xdg-open", root_.path() / "bin" / "xdg-open");
    }

    // A program of the machine (Debian's mousepad) that says it opens these
    // types.
    void addProgramFor(const std::string& types) const {
        std::ofstream(root_.path() / "data/applications/mousepad-mail.desktop")
            << "[Desktop Entry]\nType=Application\nName=Mousepad\nExec=mousepad %F\nMimeType="
            << types << "\n";
    }

    // A desktop entry of this file name, which the settings make the default
    // for type.
    void setDefault(const std::string& type, const std::string& entry, const std::string& name,
                    const std::string& exec) const {
        std::ofstream(root_.path() / "data/applications" / entry)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << exec
            << "\nMimeType=" << type << ";\n";
        std::ofstream(root_.path() / "config/mimeapps.list", std::ios::app)
            << "[Default Applications]\n"
            << type << "=" << entry << "\n";
    }

    // A stand-in for a helper in the folder "fake": it writes its arguments,
    // one a line, to the file "arguments" there and exits with code.
    void fakeHelper(const std::string& name, int code) const {
        const std::filesystem::path script = root_.path() / "fake" / name;
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << path("fake/arguments")
                              << "'\nexit " << code << "\n";
        chmod(script.c_str(), 0755);
    }

    std::string path(const std::string& folder) const { return (root_.path() / folder).string(); }

private:
    vestrel::testing::TempFolder root_;
    std::vector<std::unique_ptr<vestrel::testing::ScopedVariable>> saved_;
};

} // namespace orvane::platform::shell::testing
