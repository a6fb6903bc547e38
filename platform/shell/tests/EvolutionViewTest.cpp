// Which stored messages Evolution is asked to show, and how: the Evolution
// of PATH is a script here that tells what it was asked.

#include "orvane/platform/shell/EvolutionView.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::shell {
namespace {

namespace fs = std::filesystem;
using vestrel::testing::ScopedVariable;
using vestrel::testing::TempFolder;

std::string account(const std::string& backend, const std::string& path,
                    const std::string& enabled = "true") {
    return "[Data Source]\nDisplayName=Mail\nEnabled=" + enabled +
           "\nParent=\n\n[Mail Account]\nBackendName=" + backend +
           "\n\n[Maildir Backend]\nPath=" + path + "\n";
}

TEST(EvolutionViewTest, AccountSourcesNameOnlyEnabledMaildirsByAbsolutePaths) {
    const struct {
        std::string text;
        std::optional<fs::path> path;
    } cases[] = {
        {account("maildir", "/home/bob/Maildir"), fs::path("/home/bob/Maildir")},
        {account("maildir", "/home/bob/Maildir", "false"), std::nullopt},
        {account("mbox", "/home/bob/Maildir"), std::nullopt},
        {account("maildir", "Maildir"), std::nullopt},
        {account("maildir", ""), std::nullopt},
        {"[Mail Account\nBackendName=maildir", std::nullopt},
        {std::string("\0\xff", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maildirAccountPath(c.text), c.path) << c.text;
    }
}

TEST(EvolutionViewTest, MessageIdsAreOneEscapedArgumentOrNothing) {
    const struct {
        std::string id;
        std::optional<std::string> argument;
    } cases[] = {
        {"1700000001.M1P1@example.com", "mid:1700000001.M1P1@example.com"},
        {"a%b/c?d&e=f;$(rm)'x'", "mid:a%25b%2Fc%3Fd%26e%3Df%3B%24%28rm%29%27x%27"},
        {"100%", "mid:100%25"},
        {"caf\xc3\xa9@x", "mid:caf%C3%A9@x"},
        {"", std::nullopt},
        {"two words@x", std::nullopt},
        {"a\"b@x", std::nullopt},
        {"a\nb@x", std::nullopt},
        {"tab\t@x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(evolutionMessageArgument(c.id), c.argument) << c.id;
    }
}

// Evolution is asked for a message only when one of its accounts holds
// the file (in the store's own folder or a ".Name" folder of it); it is
// then started with the one argument, never through a shell.
TEST(EvolutionViewTest, EvolutionIsAskedOnlyForMessagesOfItsAccounts) {
    const TempFolder folder;
    const fs::path bin = folder.path() / "bin";
    const fs::path config = folder.path() / "config";
    const fs::path store = folder.path() / "Maildir";
    const fs::path other = folder.path() / "Other";
    const fs::path told = folder.path() / "asked";
    fs::create_directories(bin);
    std::ofstream(bin / "evolution")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << told.string() << "'\n";
    fs::permissions(bin / "evolution", fs::perms::owner_all);
    for (const fs::path& sub : {store / "cur", store / ".Work" / "new", store / "tmp",
                                other / "cur", config / "evolution" / "sources"}) {
        fs::create_directories(sub);
    }
    for (const fs::path& file : {store / "cur" / "1.M1:2,S", store / ".Work" / "new" / "2.M2",
                                 store / "tmp" / "3.M3", other / "cur" / "4.M4:2,"}) {
        std::ofstream(file) << "Subject: x\n\nx\n";
    }
    std::ofstream(config / "evolution" / "sources" / "gathered.source")
        << account("maildir", store.string());
    std::ofstream(config / "evolution" / "sources" / "gathered.source.bak")
        << account("maildir", other.string());
    const ScopedVariable path("PATH", bin.c_str());
    const ScopedVariable configHome("XDG_CONFIG_HOME", config.c_str());

    EXPECT_EQ(evolutionMaildirAccounts(), std::vector<fs::path>{store});
    const struct {
        fs::path message;
        std::string id;
        bool asked;
    } cases[] = {
        {store / "cur" / "1.M1:2,S", "1@x", true},
        {store / ".Work" / "new" / "2.M2", "2@x", true},
        {store / "tmp" / "3.M3", "3@x", false},
        {other / "cur" / "4.M4:2,", "4@x", false},
        {store / "cur" / "1.M1:2,S", "not one@x", false},
        {store / "cur" / "missing", "5@x", false},
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_EQ(showInEvolution(c.message, c.id), c.asked) << c.message;
        if (c.asked) {
            expected += "mid:" + c.id + "\n";
            // Each start is on its own; the next waits for it to have told.
            EXPECT_TRUE(vestrel::testing::eventually([&] {
                std::ifstream in(told);
                std::stringstream text;
                text << in.rdbuf();
                return text.str() == expected;
            })) << c.message;
        }
    }

    const ScopedVariable noEvolution("PATH", config.c_str());
    EXPECT_FALSE(showInEvolution(store / "cur" / "1.M1:2,S", "1@x"));
}

} // namespace
} // namespace orvane::platform::shell
