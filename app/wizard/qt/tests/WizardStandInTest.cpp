// The whole setup run against the stand-in data server: profile and folders
// from the mail agent, the gathering polled until the server's tasks end,
// and the setup result stored.

#include "WizardRun.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "orvane/wizard/qt/TWIZ_CPPageTrollProgress.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "vestrel/ReleasePool.h"

#include <QAbstractButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

TEST(WizardStandInTest, SetupRunGathersAndCompletes) {
    vestrel::ReleasePool pool;
    standin::StandInServer server;
    auto proxy = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    ASSERT_EQ(proxy->attachToInterface(server.url().c_str()), nullptr);

    TWIZ_CPropertySheet sheet(nullptr, proxy.get(), true, std::chrono::hours(1));
    // The stand-in's mail agent has a single profile.
    QTreeWidgetItem* mailbox = nullptr;
    ASSERT_NO_FATAL_FAILURE(showFoldersOfTheOneProfile(sheet, mailbox));
    ASSERT_EQ(mailbox->childCount(), 2);
    EXPECT_EQ(mailbox->child(0)->text(0), QStringLiteral("Inbox"));
    mailbox->child(0)->setCheckState(0, Qt::Checked);
    sheet.next();
    sheet.next();
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProgress));

    EmailAgent* agent = sheet.model().emailAgent();
    ASSERT_NE(agent, nullptr);
    std::vector<FolderRecord> stored;
    ASSERT_EQ(agent->getTrollFolders(stored), nullptr);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, u"Inbox");
    std::u16string profile;
    ASSERT_EQ(agent->getTrollProfile(profile), nullptr);
    EXPECT_EQ(profile, u"Orvane");

    // Each poll moves the stand-in's tasks on by one item.
    TWIZ_CPPageTrollProgress& progress = *sheet.progressPage();
    bool sawTasks = false;
    for (int i = 0; i < 100 && !sheet.model().progressPage().finished(); ++i) {
        progress.poll();
        sawTasks = sawTasks || !sheet.model().progressPage().tasks().empty();
    }
    ASSERT_TRUE(sheet.model().progressPage().finished());
    EXPECT_TRUE(sawTasks);
    EXPECT_EQ(sheet.model().progressPage().overallPercent(), 100);
    bool complete = false;
    ASSERT_EQ(agent->isTrollComplete(complete), nullptr);
    EXPECT_TRUE(complete);

    sheet.next();
    sheet.button(QWizard::FinishButton)->click();
    ASSERT_EQ(sheet.model().result(), WizardResult::kCompleted);
    sheet.model().storeSetupResult();
    vestrel::PropertyValue done;
    ASSERT_EQ(agent->getAgentProperty(u"SetupCompletedSuccessfully", done), nullptr);
    EXPECT_TRUE(done.getBool());
}

} // namespace
} // namespace orvane::wizard
