#include "orvane/platform/shell/TypeOpener.h"

#include "PrivateDesktop.h"
#include "vestrel/testing/ScopedVariable.h"
#include "vestrel/testing/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using orvane::platform::shell::TypeOpener;
using orvane::platform::shell::typeOpener;
using orvane::platform::shell::testing::PrivateDesktop;
using vestrel::testing::ScopedVariable;

// xdg-open is the opener only when the desktop has a program for the type;
// without xdg-open, or with xdg-mime saying none, the state says which is
// missing. A desktop without xdg-mime cannot be asked and is left to
// xdg-open.
TEST(TypeOpenerTest, TheDesktopHasAProgramForTheTypeOrSaysWhatIsMissing) {
    ASSERT_TRUE(fs::exists("/usr/bin/xdg-mime")) << "xdg-utils is not installed";
    struct Case {
        const char* what;
        const char* desktopTypes; // nullptr: no desktop file
        const char* path;         // "system": /usr/bin:/bin, else a private folder
        const char* type;
        TypeOpener::State state;
        const char* opener;
    };
    const std::vector<Case> cases = {
        {"a program for mail", "message/rfc822;text/vcard;", "system", "message/rfc822",
         TypeOpener::State::ready, "/usr/bin/xdg-open"},
        {"a program for cards", "message/rfc822;text/vcard;", "system", "text/vcard",
         TypeOpener::State::ready, "/usr/bin/xdg-open"},
        {"no program for mail", "text/plain;", "system", "message/rfc822",
         TypeOpener::State::noProgramForType, ""},
        {"no desktop file at all", nullptr, "system", "text/vcard",
         TypeOpener::State::noProgramForType, ""},
        {"no xdg-open", "message/rfc822;", "empty", "message/rfc822", TypeOpener::State::noOpener,
         ""},
        {"xdg-open without xdg-mime", nullptr, "bin", "message/rfc822", TypeOpener::State::ready,
         "bin/xdg-open"},
    };
    for (const Case& c : cases) {
        PrivateDesktop desktop;
        if (c.desktopTypes != nullptr) {
            desktop.addProgramFor(c.desktopTypes);
        }
        const std::string path =
            std::string(c.path) == "system" ? "/usr/bin:/bin" : desktop.path(c.path);
        const ScopedVariable searched("PATH", path.c_str());
        const TypeOpener found = typeOpener(c.type);
        EXPECT_EQ(found.state, c.state) << c.what;
        const std::string opener = c.opener;
        EXPECT_EQ(found.opener,
                  opener.rfind("bin/", 0) == 0 ? fs::path(desktop.path(opener)) : fs::path(opener))
            << c.what;
    }
}
