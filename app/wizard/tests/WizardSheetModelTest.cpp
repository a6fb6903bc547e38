#include "orvane/wizard/WizardSheetModel.h"

#include "FakeServer.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

using testing::FakeServer;
using testing::ScriptedHost;

class SheetTest : public ::testing::Test {
protected:
    vestrel::ReleasePool pool;
    vestrel::Ref<FakeServer> server = vestrel::Ref<FakeServer>::adopt(new FakeServer);
    ScriptedHost host;
};

TEST_F(SheetTest, ProfilePageOnlyWithSeveralProfiles) {
    using P = WizardPage;
    const struct {
        const char16_t* profiles;
        bool mailAgent;
        std::vector<P> pages;
        const char16_t* folderProfile;
    } cases[] = {
        {u"Work;Home",
         true,
         {P::kIntro, P::kProfile, P::kFolders, P::kStartTroll, P::kProgress, P::kDone},
         u""},
        {u"Work", true, {P::kIntro, P::kFolders, P::kStartTroll, P::kProgress, P::kDone}, u"Work"},
        {u"", true, {P::kIntro, P::kFolders, P::kStartTroll, P::kProgress, P::kDone}, u""},
        {u"Work;Home",
         false,
         {P::kIntro, P::kFolders, P::kStartTroll, P::kProgress, P::kDone},
         u""},
    };
    for (const auto& c : cases) {
        server->setMail(u"Profiles", c.profiles);
        server->hasMailAgent = c.mailAgent;
        WizardSheetModel sheet(host, server.get(), true);
        EXPECT_EQ(sheet.pages(), c.pages) << c.mailAgent;
        EXPECT_EQ(sheet.foldersPage().profileName(), c.folderProfile);
    }
    WizardSheetModel doneOnly(host, server.get(), false);
    EXPECT_EQ(doneOnly.pages(), std::vector<P>{P::kDone});
}

TEST_F(SheetTest, CancelAndCloseAskFirst) {
    WizardSheetModel sheet(host, server.get(), true);
    host.exitAnswer = false;
    EXPECT_FALSE(sheet.requestCancel());
    EXPECT_EQ(sheet.requestClose(), CloseAnswer::kStay);
    EXPECT_FALSE(sheet.cancelled());
    EXPECT_FALSE(sheet.ended());
    EXPECT_EQ(host.exitAsks, 2);

    // While gathering, close only beeps.
    server->script = {testing::statuses({{}})};
    sheet.progressPage().activate();
    sheet.progressPage().poll();
    EXPECT_EQ(sheet.requestClose(), CloseAnswer::kRefused);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.exitAsks, 2);

    WizardResult seen = WizardResult::kRunning;
    sheet.onEnd = [&](WizardResult r) { seen = r; };
    host.exitAnswer = true;
    EXPECT_TRUE(sheet.requestCancel());
    EXPECT_TRUE(sheet.cancelled());
    EXPECT_EQ(seen, WizardResult::kCancelled);
}

TEST_F(SheetTest, FinishCompletesWithoutCancelling) {
    WizardSheetModel sheet(host, server.get(), false);
    sheet.finish();
    EXPECT_EQ(sheet.result(), WizardResult::kCompleted);
    EXPECT_FALSE(sheet.cancelled());
}

TEST_F(SheetTest, FailedAgentListIsReportedAndLeavesNoAgent) {
    server->failing.insert(u"agents");
    WizardSheetModel sheet(host, server.get(), true);
    EXPECT_EQ(host.reports, std::vector<std::u16string>{u"Error_32849"});
    EXPECT_EQ(sheet.emailAgent(), nullptr);
    EXPECT_FALSE(sheet.hasPage(WizardPage::kProfile));
}

// The old server goes away while the wizard runs; nothing may still point
// at it (run under ASan to see a stale pointer).
TEST_F(SheetTest, ReconnectDropsEverythingOfTheOldServer) {
    auto* first = new FakeServer;
    WizardSheetModel sheet(host, first, true);
    first->dropReference();
    server->script = {testing::statuses({{}})};
    sheet.progressPage().activate();

    auto* second = new FakeServer;
    sheet.setProxy(second);
    second->dropReference();
    ASSERT_NE(sheet.emailAgent(), nullptr);
    EXPECT_EQ(sheet.emailAgent()->getProxy(), second);
    sheet.progressPage().activate();
    EXPECT_EQ(second->taskCalls,
              (std::vector<std::u16string>{u"agent:files/troll=1", u"agent:outlook/troll=1"}));

    // A failed reconnect: no server, no agent, and the pages do nothing.
    sheet.setProxy(nullptr);
    EXPECT_EQ(sheet.proxy(), nullptr);
    EXPECT_EQ(sheet.emailAgent(), nullptr);
    sheet.progressPage().poll();
    sheet.progressPage().stop();
    EXPECT_TRUE(sheet.foldersPage().activate());
    EXPECT_TRUE(sheet.foldersPage().load());
}

TEST_F(SheetTest, ProfileLoadPreselectsTheExactNameFirst) {
    const struct {
        const char16_t* profiles;
        const char16_t* preferred;
        std::vector<std::u16string> entries;
        int preselected;
    } cases[] = {
        {u"Work Archive;work", u"Work", {u"work", u"Work Archive"}, 0},
        {u"Work Archive;Home", u"Work", {u"Home", u"Work Archive"}, 1},
        // No exact name: the search starts after the first entry and wraps.
        {u"Abc;Abcd", u"abc", {u"Abc", u"Abcd"}, 0},
        {u"Abcx;Abcd", u"abc", {u"Abcd", u"Abcx"}, 1},
        {u"Home;Office", u"Work", {u"Home", u"Office"}, -1},
        {u"Home;Office", u"", {u"Home", u"Office"}, -1},
    };
    for (const auto& c : cases) {
        server->setMail(u"Profiles", c.profiles);
        server->setMail(u"DefaultProfile", c.preferred);
        WizardSheetModel sheet(host, server.get(), true);
        EXPECT_EQ(sheet.profilePage().entries(), c.entries);
        EXPECT_EQ(sheet.profilePage().preselected(), c.preselected);
    }
    EXPECT_EQ(ProfilePageModel::buttons(-1), kBackButton);
    EXPECT_EQ(ProfilePageModel::buttons(0), kBackButton | kNextButton);
}

TEST_F(SheetTest, ProfileFailuresAreReported) {
    server->setMail(u"Profiles", u"A;B");
    server->failing.insert(u"DefaultProfile");
    WizardSheetModel sheet(host, server.get(), true);
    EXPECT_EQ(host.reports, std::vector<std::u16string>{u"Error_32853"});
    EXPECT_TRUE(sheet.hasPage(WizardPage::kProfile));
    server->failing = {u"Profiles"};
    host.reports.clear();
    WizardSheetModel second(host, server.get(), true);
    EXPECT_EQ(host.reports, std::vector<std::u16string>{u"Error_32854"});
    EXPECT_FALSE(second.hasPage(WizardPage::kProfile));
}

TEST_F(SheetTest, ProfileNextHandsTheEntryToTheFolders) {
    server->setMail(u"Profiles", u"Work;Home");
    WizardSheetModel sheet(host, server.get(), true);
    sheet.profilePage().next(1);
    EXPECT_EQ(sheet.foldersPage().profileName(), u"Work");
}

} // namespace
} // namespace orvane::wizard

namespace orvane::wizard {
namespace {

TEST(SetupResult, OnlyACompletedWizardCountsAsSetUp) {
    vestrel::ReleasePool pool;
    auto server = vestrel::Ref<testing::FakeServer>::adopt(new testing::FakeServer);
    testing::ScriptedHost host;
    for (WizardResult result :
         {WizardResult::kCompleted, WizardResult::kCancelled, WizardResult::kFailed}) {
        server->setFlag(testing::kMailUrl, u"SetupCompletedSuccessfully",
                        result != WizardResult::kCompleted);
        WizardSheetModel sheet(host, server.get(), true);
        sheet.end(result);
        sheet.storeSetupResult();
        EXPECT_EQ(
            server->properties[std::u16string(testing::kMailUrl) + u"|SetupCompletedSuccessfully"]
                .getBool(),
            result == WizardResult::kCompleted);
    }
}

} // namespace
} // namespace orvane::wizard
