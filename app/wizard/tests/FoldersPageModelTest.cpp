#include "FakeServer.h"
#include "orvane/wizard/WizardSheetModel.h"
#include "vestrel/ReleasePool.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

using testing::FakeServer;
using testing::folder;
using testing::ScriptedHost;

// Two mailboxes: Mailbox (Inbox (Work), Sent) and Archive (Old).
class FoldersTest : public ::testing::Test {
protected:
    FoldersTest() {
        server->setMail(u"Profiles", u"Work");
        server->setFlag(testing::kMailUrl, u"EmailClientRunning", true);
        children(nullptr, {mailbox, archive});
        children(&mailbox, {inbox, sent});
        children(&archive, {old});
        children(&inbox, {work});
    }
    void children(const FolderRecord* parent, const std::vector<FolderRecord>& list) {
        std::u16string key = u"FoldersOf:";
        if (parent != nullptr) {
            key += encodeFolderRecord(*parent);
        }
        server->setMail(key, encodeFolderRecords(list));
    }
    std::vector<std::u16string> names(const FoldersPageModel& page) {
        std::vector<std::u16string> result;
        for (const EmailFolder& f : page.folders()) {
            result.push_back(f.record.name);
        }
        return result;
    }
    std::vector<std::u16string> folderReads() {
        std::vector<std::u16string> result;
        for (const auto& key : server->reads) {
            if (key.starts_with(u"FoldersOf:")) {
                result.push_back(key == u"FoldersOf:" ? u"top"
                                                      : decodeFolderRecord(key.substr(10)).name);
            }
        }
        return result;
    }

    vestrel::ReleasePool pool;
    vestrel::Ref<FakeServer> server = vestrel::Ref<FakeServer>::adopt(new FakeServer);
    ScriptedHost host;
    FolderRecord mailbox = folder(u"Mailbox", u"01");
    FolderRecord archive = folder(u"Archive", u"02");
    FolderRecord inbox = folder(u"Inbox", u"03");
    FolderRecord sent = folder(u"Sent", u"04");
    FolderRecord old = folder(u"Old", u"05");
    FolderRecord work = folder(u"Work", u"06");
};

TEST_F(FoldersTest, LoadsTheTreeLevelByLevelAndPreselects) {
    server->setMail(u"TrollFolders", encodeFolderRecords({work, folder(u"Gone", u"99")}));
    WizardSheetModel sheet(host, server.get(), true);
    FoldersPageModel& page = sheet.foldersPage();
    ASSERT_TRUE(page.activate());
    EXPECT_EQ(page.buttons(), kNoButtons);
    ASSERT_TRUE(page.load());
    EXPECT_EQ(server->mailText(u"TrollProfile"), u"Work");
    EXPECT_EQ(folderReads(), (std::vector<std::u16string>{u"top", u"Mailbox", u"Archive", u"Inbox",
                                                          u"Sent", u"Old", u"Work"}));
    EXPECT_EQ(names(page), (std::vector<std::u16string>{u"Mailbox", u"Archive", u"Inbox", u"Sent",
                                                        u"Old", u"Work"}));
    EXPECT_EQ(page.folders()[5].parent, 2);
    EXPECT_EQ(page.folders()[5].topLevel, 0);
    EXPECT_TRUE(page.folders()[5].selected);
    EXPECT_EQ(page.expandedTopLevel(), std::vector<int>{0});
    const FolderSummary one = page.summary();
    EXPECT_EQ(one.text, u"One folder selected: Work [Mailbox]");
    EXPECT_EQ(one.names, u"");
    EXPECT_EQ(page.buttons(), kBackButton | kNextButton);
}

// Back and Next load the tree anew; the folders the user opened stay
// open, those closed stay closed, also a top-level folder opened by
// default for its tick.
TEST_F(FoldersTest, OpenFoldersStayOpenAcrossVisits) {
    server->setMail(u"TrollFolders", encodeFolderRecords({work}));
    WizardSheetModel sheet(host, server.get(), true);
    FoldersPageModel& page = sheet.foldersPage();
    const auto visit = [&page] {
        ASSERT_TRUE(page.activate());
        ASSERT_TRUE(page.load());
    };
    visit();
    EXPECT_EQ(page.expandedFolders(), std::vector<int>{0}) << "opened for its tick";
    page.setExpanded(2, true); // Inbox, below Mailbox
    page.setExpanded(1, true); // Archive
    visit();
    EXPECT_EQ(page.expandedFolders(), (std::vector<int>{0, 1, 2}));
    page.setExpanded(0, false);
    page.setExpanded(1, false);
    visit();
    EXPECT_EQ(page.expandedFolders(), std::vector<int>{2}) << "Inbox keeps its state within";
}

TEST_F(FoldersTest, TicksDriveTheSummaryButtonsAndStoredFolders) {
    WizardSheetModel sheet(host, server.get(), true);
    FoldersPageModel& page = sheet.foldersPage();
    ASSERT_TRUE(page.activate());
    ASSERT_TRUE(page.load());
    // Nothing to gather: no way on until a folder is ticked.
    EXPECT_EQ(page.summary().text, u"No folders selected.");
    EXPECT_TRUE(page.expandedTopLevel().empty());
    EXPECT_EQ(page.buttons(), kBackButton);

    page.setTicked(4, true);
    EXPECT_EQ(page.summary().text, u"One folder selected: Old [Archive]");
    // A store's own line is no folder of its own.
    page.setTicked(1, true);
    EXPECT_EQ(page.summary().text, u"One folder selected: Old [Archive]");
    page.setTicked(5, true);
    const FolderSummary several = page.summary();
    EXPECT_EQ(several.text, u"Total of 2 folders selected:\n");
    // Depth first in tree order.
    EXPECT_EQ(several.names, u"Work [Mailbox], Old [Archive]");
    page.next();
    const auto stored = decodeFolderRecords(server->mailText(u"TrollFolders"));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].entryIdHex, u"02");
    EXPECT_EQ(stored[1].entryIdHex, u"05");
    EXPECT_EQ(stored[2].entryIdHex, u"06");

    page.tickAll(false);
    EXPECT_EQ(page.buttons(), kBackButton);
    page.tickAll(true);
    EXPECT_EQ(page.summary().kind, FolderSummary::Kind::kSeveral);
    EXPECT_EQ(page.summary().text, u"Total of 4 folders selected:\n")
        << "Inbox, Sent, Old and Work; the stores' lines are none";
    page.tickAll(false);
    page.tickByUser(1, true);
    EXPECT_EQ(page.summary().text, u"One folder selected: Old [Archive]")
        << "a store's tick stands for its folders";
    EXPECT_EQ(host.beeps, 0);
}

// A wizard that does not complete puts back what the folders page changed,
// the profile before the folders; one that completes keeps the choice.
TEST_F(FoldersTest, AWizardEndedShortOfFinishPutsBackTheProfileAndFolders) {
    struct Case {
        const char* what;
        bool leaveByNext; // the folders page's Next stored the ticked folders
        WizardResult end;
        std::vector<std::u16string> writes;
        std::u16string profile;
        std::u16string folders;
    };
    const Case cases[] = {
        {"cancelled on the folders page",
         false,
         WizardResult::kCancelled,
         {u"TrollProfile", u"TrollProfile"},
         u"Home",
         u"05"},
        {"cancelled later",
         true,
         WizardResult::kCancelled,
         {u"TrollProfile", u"TrollFolders", u"TrollProfile", u"TrollFolders"},
         u"Home",
         u"05"},
        {"failed later",
         true,
         WizardResult::kFailed,
         {u"TrollProfile", u"TrollFolders", u"TrollProfile", u"TrollFolders"},
         u"Home",
         u"05"},
        {"completed",
         true,
         WizardResult::kCompleted,
         {u"TrollProfile", u"TrollFolders"},
         u"Work",
         u"02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server->writes.clear();
        server->setMail(u"TrollProfile", u"Home");
        server->setMail(u"TrollFolders", encodeFolderRecords({old}));
        WizardSheetModel sheet(host, server.get(), true);
        FoldersPageModel& page = sheet.foldersPage();
        ASSERT_TRUE(page.activate());
        ASSERT_TRUE(page.load());
        EXPECT_EQ(server->mailText(u"TrollProfile"), u"Work");
        if (c.leaveByNext) {
            page.tickAll(false);
            page.setTicked(1, true);
            page.next();
        }
        sheet.end(c.end);
        EXPECT_EQ(server->writes, c.writes);
        EXPECT_EQ(server->mailText(u"TrollProfile"), c.profile);
        const auto folders = decodeFolderRecords(server->mailText(u"TrollFolders"));
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(folders[0].entryIdHex, c.folders);
    }
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(FoldersTest, EmptyTreeBeepsAndStoresNothing) {
    children(nullptr, {});
    WizardSheetModel sheet(host, server.get(), true);
    FoldersPageModel& page = sheet.foldersPage();
    ASSERT_TRUE(page.activate());
    ASSERT_TRUE(page.load());
    page.tickAll(true);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(page.summary().kind, FolderSummary::Kind::kEmpty);
    page.next();
    EXPECT_EQ(std::count(server->writes.begin(), server->writes.end(), u"TrollFolders"), 0);
}

TEST_F(FoldersTest, FailedLoadEndsTheWizardAsFailed) {
    const struct {
        const char16_t* failingKey;
        const char16_t* report;
    } cases[] = {
        {u"FoldersOf:", u"Error_32851"},
        {u"TrollFolders", u"Error_32850"},
    };
    for (const auto& c : cases) {
        server->failing = {c.failingKey};
        host.reports.clear();
        WizardSheetModel sheet(host, server.get(), true);
        ASSERT_TRUE(sheet.foldersPage().activate());
        EXPECT_FALSE(sheet.foldersPage().load());
        EXPECT_EQ(host.reports, std::vector<std::u16string>{c.report});
        EXPECT_EQ(sheet.result(), WizardResult::kFailed);
        EXPECT_TRUE(sheet.cancelled());
    }
}

TEST_F(FoldersTest, MailClientCheck) {
    const struct {
        bool oldSystem;
        std::deque<bool> answers;
        int runsAfterAsks; // the client starts at this ask (0: never by itself)
        bool goesOn;
        int asks;
    } cases[] = {
        // Launch asked for, and counted as running at once.
        {false, {true}, 0, true, 1},
        // The old system: the box comes back until the client runs.
        {true, {true, true, true}, 3, true, 3},
        // The client never starts; the user gives up.
        {true, {true, true, false}, 0, false, 3},
        {false, {false}, 0, false, 1},
    };
    for (const auto& c : cases) {
        server->setFlag(testing::kMailUrl, u"EmailClientRunning", false);
        host.clientAnswers = c.answers;
        host.mailClientAsks = 0;
        host.onAsk = [&] {
            if (host.mailClientAsks == c.runsAfterAsks) {
                server->setFlag(testing::kMailUrl, u"EmailClientRunning", true);
            }
        };
        WizardSheetModel sheet(host, server.get(), true, c.oldSystem);
        EXPECT_EQ(sheet.foldersPage().activate(), c.goesOn);
        EXPECT_EQ(host.mailClientAsks, c.asks);
        EXPECT_EQ(sheet.ended(), !c.goesOn);
        if (!c.goesOn) {
            EXPECT_EQ(sheet.result(), WizardResult::kCancelled);
        }
    }
}

// A desktop mail client that is installed is asked about and started in
// the user's processes, whatever the agent says; one that is not leaves
// the question to the agent.
TEST_F(FoldersTest, AnInstalledMailClientIsTheOneAskedAboutAndStarted) {
    struct FakeClient : MailClientProgram {
        std::optional<std::filesystem::path> program;
        bool runs = false;
        std::vector<std::filesystem::path> started;
        std::optional<std::filesystem::path> installed() override { return program; }
        bool running(const std::filesystem::path& which) override {
            return which == program && runs;
        }
        std::error_code start(const std::filesystem::path& which) override {
            started.push_back(which);
            return {};
        }
    };
    const std::filesystem::path evolution = "/usr/bin/evolution";
    const struct {
        bool installed;
        bool runs;
        bool agentSaysRunning;
        int asks;
        std::size_t starts;
        bool agentAsked; // the agent's flag read or written
    } cases[] = {
        {true, false, true, 1, 1, false},
        {true, true, false, 0, 0, false},
        {false, false, false, 1, 0, true},
        {false, false, true, 0, 0, true},
    };
    for (const auto& c : cases) {
        auto client = std::make_shared<FakeClient>();
        if (c.installed) {
            client->program = evolution;
        }
        client->runs = c.runs;
        server->setFlag(testing::kMailUrl, u"EmailClientRunning", c.agentSaysRunning);
        host.clientAnswers = {true};
        host.mailClientAsks = 0;
        WizardSheetModel sheet(host, server.get(), true);
        sheet.setMailClientProgram(client);
        server->reads.clear();
        server->writes.clear();
        EXPECT_TRUE(sheet.foldersPage().activate());
        EXPECT_EQ(host.mailClientAsks, c.asks);
        EXPECT_EQ(client->started.size(), c.starts);
        if (!client->started.empty()) {
            EXPECT_EQ(client->started.front(), evolution);
        }
        const auto touched = [&](const std::vector<std::u16string>& keys) {
            return std::count(keys.begin(), keys.end(), u"EmailClientRunning") > 0;
        };
        EXPECT_EQ(touched(server->reads) || touched(server->writes), c.agentAsked);
    }
}

TEST_F(FoldersTest, ProfileRefusedForALaunchFailureAsksAgain) {
    int refusals = 1;
    server->setFailureKey = u"TrollProfile";
    server->setFailure = [&]() -> vestrel::BaseError* {
        if (refusals-- <= 0) {
            return nullptr;
        }
        auto* inner =
            new vestrel::LocalizedError(u"com.vestrel.outlook", u"failureLaunchingOutlook");
        auto* outer = new vestrel::LocalizedError(u"test", u"wrapped");
        outer->setPreviousError(inner);
        return outer;
    };
    WizardSheetModel sheet(host, server.get(), true);
    server->reads.clear();
    EXPECT_TRUE(sheet.foldersPage().activate());
    EXPECT_EQ(host.reports, std::vector<std::u16string>{u"failureLaunchingOutlook"});
    // The client is checked again instead of the profile error.
    EXPECT_EQ(std::count(server->reads.begin(), server->reads.end(), u"EmailClientRunning"), 2);

    // Any other refusal is reported and the page goes on.
    refusals = 1;
    server->setFailure = [&]() -> vestrel::BaseError* {
        return refusals-- > 0 ? new vestrel::LocalizedError(u"test", u"no") : nullptr;
    };
    host.reports.clear();
    EXPECT_TRUE(sheet.foldersPage().activate());
    EXPECT_EQ(host.reports, std::vector<std::u16string>{u"Error_32855"});
}

} // namespace
} // namespace orvane::wizard
