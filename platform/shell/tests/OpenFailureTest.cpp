#include "orvane/platform/shell/OpenFailure.h"

#include "PrivateDesktop.h"
#include "orvane/platform/shell/TypeOpener.h"
#include "vestrel/BaseError.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/TextEncoding.h"
#include "vestrel/testing/ScopedVariable.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;
using Cause = OpenFailure::Cause;
using testing::PrivateDesktop;

// The verdict is what is tested: on a loaded machine Debian's shell-script
// helpers may take far longer than the patience a user's click gets.
constexpr std::chrono::minutes kUnhurried{10};
using vestrel::testing::ScopedVariable;

// The desktops a failure is explained against: the type's program is one
// that is not there, one that fails, or none is set.
enum class Setting { ghost, failing, none };

void configure(const PrivateDesktop& desktop, Setting setting, const std::string& type) {
    if (setting == Setting::ghost) {
        desktop.setDefault(type, "ghost-editor.desktop", "Ghost Editor",
                           "/usr/bin/ghost-editor %f");
    } else if (setting == Setting::failing) {
        desktop.setDefault(type, "failing-viewer.desktop", "Failing Viewer", "false %f");
    }
}

std::string messageOf(const OpenFailure& failure) {
    vestrel::BaseError* error = openFailureError(failure);
    if (error == nullptr) {
        return {};
    }
    std::u16string solution;
    return vestrel::toNarrow(error->getMessage(solution), vestrel::kEncodingUtf8);
}

// Every way xdg-open (a file) and xdg-email (an address) can fail is told
// with what failed and why: the file, the helper, or the program the
// type's desktop entry names, by its name.
TEST(OpenFailureTest, EachFailureOfTheHelpersSaysWhatFailedAndWhy) {
    ASSERT_TRUE(fs::exists("/usr/bin/xdg-mime")) << "xdg-utils is not installed";
    struct Case {
        const char* helper;
        int exitCode; // -1: the helper is not installed
        Setting setting;
        bool fileThere;
        Cause cause;
        std::vector<std::string> told; // what the message says, each part
    };
    const std::string opener = kDesktopOpener;
    const std::vector<Case> cases = {
        {kDesktopOpener, 0, Setting::ghost, true, Cause::none, {}},
        {kDesktopOpener,
         1,
         Setting::failing,
         true,
         Cause::helperFailed,
         {"xdg-open could not open it", "code 1"}},
        {kDesktopOpener,
         1,
         Setting::ghost,
         true,
         Cause::programMissing,
         {"Ghost Editor is not installed", "/usr/bin/ghost-editor", "ghost-editor.desktop"}},
        {kDesktopOpener, 2, Setting::ghost, true, Cause::fileMissing, {"notes.txt is not there"}},
        {kDesktopOpener,
         3,
         Setting::none,
         true,
         Cause::noProgramForType,
         {"No program is set", "files of type text/plain", "xdg-mime default"}},
        {kDesktopOpener,
         3,
         Setting::failing,
         true,
         Cause::helperFailed,
         {"found no program to open it with"}},
        {kDesktopOpener,
         4,
         Setting::ghost,
         true,
         Cause::programMissing,
         {"Ghost Editor is not installed", "files of type text/plain"}},
        {kDesktopOpener,
         4,
         Setting::failing,
         true,
         Cause::programFailed,
         {"Failing Viewer (false)", "failed", "code 4"}},
        {kDesktopOpener, 0, Setting::ghost, false, Cause::fileMissing, {"notes.txt is not there"}},
        {kDesktopOpener,
         -1,
         Setting::ghost,
         true,
         Cause::noHelper,
         {"xdg-open is not installed", "xdg-utils"}},
        {kDesktopMailer, 0, Setting::ghost, true, Cause::none, {}},
        {kDesktopMailer,
         1,
         Setting::failing,
         true,
         Cause::helperFailed,
         {"xdg-email could not open it", "code 1"}},
        {kDesktopMailer,
         2,
         Setting::ghost,
         true,
         Cause::programMissing,
         {"Ghost Editor is not installed", "writing mail (mailto)"}},
        {kDesktopMailer,
         3,
         Setting::none,
         true,
         Cause::noProgramForType,
         {"writing mail (mailto)", "x-scheme-handler/mailto"}},
        {kDesktopMailer,
         4,
         Setting::ghost,
         true,
         Cause::programMissing,
         {"Ghost Editor is not installed", "/usr/bin/ghost-editor"}},
        {kDesktopMailer,
         4,
         Setting::failing,
         true,
         Cause::programFailed,
         {"Failing Viewer (false)", "xdg-email ended with code 4"}},
        {kDesktopMailer, -1, Setting::ghost, true, Cause::noHelper, {"xdg-email is not installed"}},
    };
    vestrel::ReleasePool pool;
    for (const Case& c : cases) {
        const bool isFile = c.helper == opener;
        SCOPED_TRACE(std::string(c.helper) + " exit " + std::to_string(c.exitCode));
        PrivateDesktop desktop;
        const std::string file = desktop.path("notes.txt");
        if (c.fileThere) {
            std::ofstream(file) << "plain words\n";
        }
        const std::string target = isFile ? file : "ann@example.org";
        configure(desktop, c.setting, isFile ? "text/plain" : kMailtoType);
        if (c.exitCode >= 0) {
            desktop.fakeHelper(c.helper, c.exitCode);
        }
        const std::string path = desktop.path("fake") + ":/usr/bin:/bin";
        const ScopedVariable searched("PATH", c.exitCode >= 0 ? path.c_str() : "/nonexistent");
        const OpenFailure failure =
            handToDesktop(c.helper, target, isFile ? "" : kMailtoType, isFile, kUnhurried);
        EXPECT_EQ(failure.cause, c.cause);
        const std::string told = messageOf(failure);
        for (const std::string& part : c.told) {
            EXPECT_NE(told.find(part), std::string::npos) << told << "\nlacks: " << part;
        }
        std::ifstream recorded(desktop.path("fake/arguments"));
        const std::string arguments((std::istreambuf_iterator<char>(recorded)),
                                    std::istreambuf_iterator<char>());
        EXPECT_EQ(arguments, c.fileThere && c.exitCode >= 0 ? target + "\n" : "");
    }
}

// Debian's own xdg-open and xdg-email on a desktop whose program for the
// type is not installed: both fail, and the program is named.
TEST(OpenFailureTest, DebiansHelpersNameTheMissingProgram) {
    ASSERT_TRUE(fs::exists("/usr/bin/xdg-email")) << "xdg-utils is not installed";
    vestrel::ReleasePool pool;
    // A display to open on (xdg-open asks the desktop's settings only then);
    // no session bus or browser to fall back to.
    const ScopedVariable display("DISPLAY", ":77");
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    const ScopedVariable browser("BROWSER", "");
    const ScopedVariable path("PATH", "/usr/bin:/bin");
    for (const char* helper : {kDesktopOpener, kDesktopMailer}) {
        SCOPED_TRACE(helper);
        const bool isFile = std::string(helper) == kDesktopOpener;
        PrivateDesktop desktop;
        const std::string file = desktop.path("notes.txt");
        std::ofstream(file) << "plain words\n";
        configure(desktop, Setting::ghost, isFile ? "text/plain" : kMailtoType);
        const OpenFailure failure = handToDesktop(helper, isFile ? file : "ann@example.org",
                                                  isFile ? "" : kMailtoType, isFile, kUnhurried);
        ASSERT_TRUE(failure.status.has_value());
        EXPECT_EQ(failure.status->code, 4);
        EXPECT_EQ(failure.cause, Cause::programMissing);
        EXPECT_EQ(failure.program.name, "Ghost Editor");
        EXPECT_EQ(failure.program.program, "/usr/bin/ghost-editor");
        EXPECT_NE(messageOf(failure).find("Ghost Editor is not installed"), std::string::npos);
    }
}

} // namespace
} // namespace orvane::platform::shell
