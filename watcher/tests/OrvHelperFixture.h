#pragma once

// orvhelper as a real process for tests: a folder with the program, a server
// home beside it, a private runtime folder, home and data folders; the
// fixture starts it against a private stand-in whose call log tells what it
// sent.

#include "StandInProxyFixture.h"
#include "XDisplay.h"
#include "orvane/watchrecords/CopyDataRecords.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/platform/process/Process.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <sstream>
#include <string>
#include <vector>
#include <vestrel/NounUrl.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::watcher {

namespace fs = std::filesystem;
namespace process = platform::process;
namespace winmsg = platform::winmsg;
using namespace std::chrono_literals;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

inline constexpr const char* kSetActive = "VovavAroziRPCInterface.setActiveNoun";
inline constexpr auto kDeadline = 60s;

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using vestrel::testing::eventually;

// A folder with orvhelper and a server home beside it, a private runtime
// folder, home and data folders.
class ProgramLayout {
public:
    ProgramLayout() {
        fs::copy_file(ORVHELPER_PROGRAM, program());
        fs::create_directories(bin());
        for (const auto* name : {"runtime", "home", "data", "config", "state", "cache"}) {
            fs::create_directory(folder_.path() / name);
        }
        fs::permissions(folder_.path() / "runtime", fs::perms::owner_all);
    }

    fs::path program() const { return folder_.path() / "orvhelper"; }
    fs::path bin() const { return folder_.path() / "server-home" / "bin"; }
    fs::path runtime() const { return folder_.path() / "runtime"; }
    fs::path home() const { return folder_.path() / "home"; }
    fs::path startupLog() const { return bin() / "startup.calls"; }

    // A startup that only writes down its arguments.
    void scriptedStartup() const {
        const auto startup = bin() / "startup";
        std::ofstream(startup) << "#!/bin/sh\necho \"$@\" >> \"" << startupLog().string() << "\"\n";
        fs::permissions(startup, fs::perms::owner_all);
    }

    std::vector<std::pair<std::string, std::string>> environment(int port) const {
        return {{"ORVANE_RUNTIME_DIR", runtime().string()},
                {"HOME", (folder_.path() / "home").string()},
                {"XDG_DATA_HOME", (folder_.path() / "data").string()},
                {"XDG_CONFIG_HOME", (folder_.path() / "config").string()},
                {"XDG_STATE_HOME", (folder_.path() / "state").string()},
                {"XDG_CACHE_HOME", (folder_.path() / "cache").string()},
                {"ORVANE_STANDIN_PORT", std::to_string(port)}};
    }

    const TempFolder& folder() const { return folder_; }

private:
    // Socket paths must stay short: right below /tmp.
    TempFolder folder_{"/tmp"};
};

// A private D-Bus session, as a person's desktop has one: the programs
// started while it runs are in it (DBUS_SESSION_BUS_ADDRESS names it); with
// activation, it starts the services a desktop's session starts on demand
// (the accessibility bus among them), and knows the desktop's display when
// given one, as a session started with the desktop does. Ended with the
// object.
class SessionBus {
public:
    ::testing::AssertionResult start(const fs::path& folder, bool activation,
                                     const std::string& display = "") {
        const auto config = folder / "session-bus.conf";
        const auto socket = folder / "bus";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path="
                              << socket.string() << "</listen>"
                              << (activation ? "<standard_session_servicedirs/>" : "")
                              << "<auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        daemon_ = platform::desktop::testing::Child(
            {"dbus-daemon", "--nofork", "--config-file=" + config.string()}, display, false);
        address_ = std::make_unique<ScopedVariable>("DBUS_SESSION_BUS_ADDRESS",
                                                    ("unix:path=" + socket.string()).c_str());
        if (!vestrel::testing::eventually([] {
                platform::desktop::testing::Child probe(
                    {"dbus-send", "--session", "--dest=org.freedesktop.DBus", "--print-reply",
                     "/org/freedesktop/DBus", "org.freedesktop.DBus.GetId"},
                    "", false);
                return probe.wait() == 0;
            })) {
            return ::testing::AssertionFailure() << "the session bus does not answer";
        }
        return ::testing::AssertionSuccess();
    }
    void stop() {
        address_.reset();
        daemon_.stop();
    }

private:
    platform::desktop::testing::Child daemon_;
    std::unique_ptr<ScopedVariable> address_;
};

inline process::Process startWatcher(const ProgramLayout& layout,
                                     std::vector<std::pair<std::string, std::string>> environment) {
    process::SpawnOptions options;
    options.environment = std::move(environment);
    options.readinessSignal = true;
    options.standardOutput = process::Stream::null;
    process::Process watcher;
    EXPECT_FALSE(process::Process::spawn(layout.program(), {}, options, watcher));
    EXPECT_EQ(watcher.waitUntilIdle(kDeadline), process::IdleResult::idle);
    return watcher;
}

class OrvHelperProgramTest : public orvane::testing::StandInProxyFixture {
protected:
    OrvHelperProgramTest() : runtime_("ORVANE_RUNTIME_DIR", layout_.runtime().c_str()) {
        EXPECT_TRUE(shareServerWith(layout_.runtime()));
    }

    int port() const {
        const std::string url = serverUrl();
        const auto colon = url.rfind(':');
        return std::stoi(url.substr(colon + 1, url.find('/', colon) - colon - 1));
    }

    winmsg::Result<winmsg::LResult> sendName(winmsg::Hwnd hwnd, std::u16string_view name) {
        const auto block = encodeTextBlock(name);
        return winmsg::sendCopyData(hwnd, 0, 0x10, block);
    }

    int calls(const char* method) { return static_cast<int>(loggedParams(method).size()); }

    // The names the server was asked to make active, in order.
    std::vector<std::string> activeNames() {
        std::vector<std::string> names;
        for (const auto& params : loggedParams(kSetActive)) {
            XmlRpcEnv env;
            xmlrpc_value* noun = nullptr;
            xmlrpc_array_read_item(env.get(), params.get(), 0, &noun);
            const char* name = nullptr;
            xmlrpc_decompose_value(env.get(), noun, "{s:s,*}", "Name", &name);
            names.emplace_back(name != nullptr ? name : "?");
            std::free(const_cast<char*>(name));
            xmlrpc_DECREF(noun);
        }
        return names;
    }

    // The text under key of each noun the server was asked to make active.
    std::vector<std::string> activeFields(const char* key) {
        std::vector<std::string> values;
        for (const auto& params : loggedParams(kSetActive)) {
            XmlRpcEnv env;
            xmlrpc_value* noun = nullptr;
            xmlrpc_array_read_item(env.get(), params.get(), 0, &noun);
            xmlrpc_value* field = nullptr;
            xmlrpc_struct_find_value(env.get(), noun, key, &field);
            const char* text = nullptr;
            if (field != nullptr && xmlrpc_value_type(field) == XMLRPC_TYPE_STRING) {
                xmlrpc_read_string(env.get(), field, &text);
            }
            values.emplace_back(text != nullptr ? text : "-");
            std::free(const_cast<char*>(text));
            if (field != nullptr) {
                xmlrpc_DECREF(field);
            }
            xmlrpc_DECREF(noun);
        }
        return values;
    }

    // orvhelper on the display, its window library beside it.
    process::Process startOnDisplay(const platform::desktop::testing::XDisplay& display) {
        layout_.scriptedStartup();
        fs::copy_file(ORV_WINDOWS_LIBRARY, layout_.program().parent_path() / "libOrvWindows.so",
                      fs::copy_options::overwrite_existing);
        auto environment = layout_.environment(port());
        environment.emplace_back("DISPLAY", display.name());
        return startWatcher(layout_, environment);
    }

    // The relations the server was asked to establish, in order: "TYPE FROM TO" (URLs).
    std::vector<std::string> relations() {
        std::vector<std::string> lines;
        for (const auto& params : loggedParams("VovavAroziRPCInterface.establishRelation")) {
            XmlRpcEnv env;
            xmlrpc_value *source = nullptr, *destination = nullptr;
            const char *from = nullptr, *to = nullptr, *type = nullptr;
            xmlrpc_decompose_value(env.get(), params.get(), "(SSs*)", &source, &destination, &type);
            xmlrpc_decompose_value(env.get(), source, "{s:s,*}", "URL", &from);
            xmlrpc_decompose_value(env.get(), destination, "{s:s,*}", "URL", &to);
            lines.push_back(std::string(type != nullptr ? type : "?") + " " +
                            (from != nullptr ? from : "?") + " " + (to != nullptr ? to : "?"));
            for (const char* text : {from, to, type}) {
                std::free(const_cast<char*>(text));
            }
            if (source != nullptr) {
                xmlrpc_DECREF(source);
            }
            if (destination != nullptr) {
                xmlrpc_DECREF(destination);
            }
        }
        return lines;
    }

    ProgramLayout layout_;
    ScopedVariable runtime_;
};

inline std::string fileUrl(const fs::path& path) {
    return vestrel::toNarrow(vestrel::makeFileUrl(vestrel::pathText(path.string())),
                             vestrel::kEncodingUtf8);
}

} // namespace orvane::watcher
