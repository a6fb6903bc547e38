#include "orvane/wizard/qt/WizardPages.h"

#include "FakeServer.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "vestrel/ReleasePool.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace orvane::wizard {
namespace {

using testing::FakeServer;
using testing::folder;
using testing::statuses;

// One profile (no profile page), a mailbox with Inbox and Sent.
class WizardPagesTest : public ::testing::Test {
protected:
    WizardPagesTest() {
        server->setMail(u"Profiles", u"Work");
        server->setFlag(testing::kMailUrl, u"EmailClientRunning", true);
        const FolderRecord mailbox = folder(u"Mailbox", u"01");
        server->setMail(u"FoldersOf:", encodeFolderRecords({mailbox}));
        server->setMail(u"FoldersOf:" + encodeFolderRecord(mailbox),
                        encodeFolderRecords({folder(u"Inbox", u"02"), folder(u"Sent", u"03")}));
        sheet.resize(640, 420);
        sheet.show();
    }
    // Next until the page of that kind is current.
    void goTo(WizardPage page) {
        while (sheet.currentId() != static_cast<int>(page)) {
            const int before = sheet.currentId();
            sheet.next();
            ASSERT_NE(sheet.currentId(), before);
            if (sheet.currentId() == static_cast<int>(WizardPage::kFolders)) {
                sheet.foldersPage()->loadFolders();
            }
        }
    }
    bool nextEnabled() { return sheet.button(QWizard::NextButton)->isEnabled(); }
    bool backEnabled() { return sheet.button(QWizard::BackButton)->isEnabled(); }

    vestrel::ReleasePool pool;
    vestrel::Ref<FakeServer> server = vestrel::Ref<FakeServer>::adopt(new FakeServer);
    // The poll timer never fires by itself: the tests poll.
    TWIZ_CPropertySheet sheet{nullptr, server.get(), true, std::chrono::hours(1)};
};

TEST_F(WizardPagesTest, TickingUpdatesSummaryAndButtons) {
    goTo(WizardPage::kFolders);
    TWIZ_CPPageFolders& page = *sheet.foldersPage();
    QTreeWidget* tree = page.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* mailbox = tree->topLevelItem(0);
    ASSERT_EQ(mailbox->childCount(), 2);
    EXPECT_EQ(page.summary()->text(), QStringLiteral("No folders selected."));
    EXPECT_FALSE(nextEnabled());
    EXPECT_TRUE(backEnabled());

    mailbox->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(page.summary()->text(), QStringLiteral("One folder selected: Inbox [Mailbox]"));
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(page.names()->isHidden());

    page.selectAll()->click();
    EXPECT_EQ(page.summary()->text(), QStringLiteral("Total of 3 folders selected:\n"));
    EXPECT_EQ(page.names()->toPlainText(),
              QStringLiteral("Mailbox, Inbox [Mailbox], Sent [Mailbox]"));
    EXPECT_FALSE(page.names()->isHidden());
    app::testing::saveScreenshot(sheet, QStringLiteral("wizard-folders"));

    page.clearAll()->click();
    EXPECT_EQ(mailbox->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(nextEnabled());

    mailbox->child(1)->setCheckState(0, Qt::Checked);
    sheet.next();
    EXPECT_EQ(decodeFolderRecords(server->mailText(u"TrollFolders")).at(0).name, u"Sent");
}

TEST_F(WizardPagesTest, GatheringPageFollowsEachPoll) {
    server->setMail(u"TrollFolders", encodeFolderRecords({folder(u"Inbox", u"02")}));
    goTo(WizardPage::kProgress);
    TWIZ_CPPageTrollProgress& page = *sheet.progressPage();
    EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_FALSE(nextEnabled());

    server->script = {
        statuses({{.cur = 40, .max = 100, .remaining = 4000},
                  {.url = testing::kFilesUrl, .cur = 10, .max = 50, .remaining = 65}})};
    page.poll();
    ASSERT_EQ(page.list()->topLevelItemCount(), 2);
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Completed: 30%, estimated remaining time: 1 hour 6 min"));
    EXPECT_EQ(page.overall()->value(), 30);
    EXPECT_EQ(page.list()->topLevelItem(1)->text(2), QStringLiteral("1 min"));
    EXPECT_TRUE(page.stopButton()->isEnabled());
    app::testing::saveScreenshot(sheet, QStringLiteral("wizard-gathering"));

    server->script = {statuses({{.cur = 80, .max = 100, .remaining = 50}})};
    page.poll();
    EXPECT_EQ(page.list()->topLevelItem(1)->text(2), QStringLiteral("Completed"));
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Completed: 90%, estimated remaining time: 50 sec"));

    server->script = {TaskStatusList{}};
    page.poll();
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Operation complete, click the next button below to proceed."));
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_FALSE(page.stopButton()->isEnabled());

    sheet.next();
    EXPECT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kDone));
    app::testing::saveScreenshot(sheet, QStringLiteral("wizard-done"));
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet.model().result(), WizardResult::kCompleted);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(WizardPagesTest, StopGoesBackToTheFolders) {
    server->setMail(u"TrollFolders", encodeFolderRecords({folder(u"Inbox", u"02")}));
    goTo(WizardPage::kProgress);
    server->script = {statuses({{.cur = 40}})};
    sheet.progressPage()->poll();
    sheet.progressPage()->stopButton()->click();
    EXPECT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
    EXPECT_NE(
        std::find(server->taskCalls.begin(), server->taskCalls.end(), u"agent:outlook/troll=2"),
        server->taskCalls.end());
}

TEST_F(WizardPagesTest, CancelAnsweredNoStays) {
    goTo(WizardPage::kFolders);
    app::testing::whenModalOpens([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    sheet.button(QWizard::CancelButton)->click();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.model().cancelled());

    app::testing::whenModalOpens([](QWidget* modal) {
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click();
    });
    sheet.button(QWizard::CancelButton)->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.model().result(), WizardResult::kCancelled);
}

} // namespace
} // namespace orvane::wizard
