#include "FakeServer.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "orvane/wizard/qt/TWIZ_CPPageFolders.h"
#include "orvane/wizard/qt/TWIZ_CPPageTrollProgress.h"
#include "orvane/wizard/qt/TWIZ_CPropertySheet.h"
#include "vestrel/ReleasePool.h"
#include "vestrel/testing/Eventually.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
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
        QApplication::setActiveWindow(&sheet);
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
    // A key as the user types it: to whatever has the focus, else to the
    // active window.
    void type(int key) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr) {
            focused = QApplication::activeWindow();
        }
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, static_cast<Qt::Key>(key));
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // The wizard as the user sees it, named for the screen's pixel ratio.
    void shot(const QString& name) {
        const bool twice = sheet.devicePixelRatioF() > 1.5;
        app::testing::saveScreenshot(sheet, twice ? name + QStringLiteral("-2x") : name);
    }
    // Moves the tree's current item with the arrow keys until it shows text.
    void goToFolder(const QString& text) {
        QTreeWidget* tree = sheet.foldersPage()->tree();
        ASSERT_EQ(QApplication::focusWidget(), tree);
        type(Qt::Key_Home);
        for (int i = 0; i < 10 && tree->currentItem()->text(0) != text; ++i) {
            type(Qt::Key_Down);
        }
        ASSERT_EQ(tree->currentItem()->text(0), text);
    }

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
    // Nothing ticked: nothing to gather, and no way on.
    EXPECT_FALSE(nextEnabled());
    EXPECT_TRUE(backEnabled());

    tree->expandAll();
    goToFolder(QStringLiteral("Inbox"));
    type(Qt::Key_Space);
    EXPECT_EQ(mailbox->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(page.summary()->text(), QStringLiteral("One folder selected: Inbox [Mailbox]"));
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(page.names()->isHidden());
    // Without a ticked folder again, Next waits for one.
    type(Qt::Key_Space);
    EXPECT_FALSE(nextEnabled());

    click(page.selectAll());
    // The store's own line is no folder.
    EXPECT_EQ(page.summary()->text(), QStringLiteral("Total of 2 folders selected:\n"));
    EXPECT_EQ(page.names()->toPlainText(), QStringLiteral("Inbox [Mailbox], Sent [Mailbox]"));
    EXPECT_FALSE(page.names()->isHidden());

    click(page.clearAll());
    EXPECT_EQ(mailbox->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(nextEnabled());

    tree->setFocus();
    goToFolder(QStringLiteral("Sent"));
    type(Qt::Key_Space);
    click(sheet.button(QWizard::NextButton));
    EXPECT_EQ(decodeFolderRecords(server->mailText(u"TrollFolders")).at(0).name, u"Sent");
}

// Pixels of the image within the rectangle that differ from the colour.
int pixelsOtherThan(const QImage& image, const QRect& rect, QRgb colour) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += image.pixel(x, y) != colour ? 1 : 0;
        }
    }
    return count;
}

TEST_F(WizardPagesTest, FolderTreeHasFolderPicturesAndLines) {
    goTo(WizardPage::kFolders);
    QTreeWidget* tree = sheet.foldersPage()->tree();
    QTreeWidgetItem* mailbox = tree->topLevelItem(0);
    QTreeWidgetItem* inbox = mailbox->child(0);
    tree->expandItem(mailbox);
    // An open folder for an expanded item, a closed one otherwise.
    const QIcon icon = inbox->icon(0);
    ASSERT_FALSE(icon.isNull());
    const QImage closed = icon.pixmap(16, 14, QIcon::Normal, QIcon::Off).toImage();
    const QImage open = icon.pixmap(16, 14, QIcon::Normal, QIcon::On).toImage();
    EXPECT_NE(closed, open);

    // Lines join a child to its parent in the room left of the child.
    const QImage shown = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect row = tree->visualItemRect(inbox);
    const qreal ratio = shown.devicePixelRatio();
    const QRect left(0, int(row.top() * ratio),
                     int((row.left() - tree->iconSize().width()) * ratio),
                     int(row.height() * ratio));
    ASSERT_GT(left.width(), 0);
    const QRgb base = tree->palette().color(QPalette::Base).rgb();
    EXPECT_GT(pixelsOtherThan(shown, left, base), 0);
}

TEST_F(WizardPagesTest, SelectionSummaryMovesNothing) {
    server->setMail(u"FoldersOf:" + encodeFolderRecord(folder(u"Mailbox", u"01")),
                    encodeFolderRecords({folder(u"Inbox", u"02"), folder(u"Sent", u"03"),
                                         folder(u"Projects of the year with a long name", u"04")}));
    goTo(WizardPage::kFolders);
    TWIZ_CPPageFolders& page = *sheet.foldersPage();
    auto where = [&] {
        return std::vector<QRect>{page.tree()->geometry(), page.selectAll()->geometry(),
                                  page.clearAll()->geometry(), page.names()->geometry(),
                                  sheet.geometry()};
    };
    auto settled = [&] {
        QApplication::processEvents();
        return where();
    };
    const std::vector<QRect> none = settled();
    page.tree()->expandAll();
    goToFolder(QStringLiteral("Projects of the year with a long name"));
    type(Qt::Key_Space);
    ASSERT_TRUE(page.names()->isHidden());
    EXPECT_EQ(settled(), none) << "one folder";
    click(page.selectAll());
    ASSERT_FALSE(page.names()->isHidden());
    EXPECT_EQ(settled(), none) << "several folders";
    shot(QStringLiteral("wizard-folders"));
}

// The two tasks of a first run as the data server lists them: the mail
// crawl with its estimate, and the files.
TaskStatusList mailAndFiles(std::int64_t mail, std::int64_t files) {
    return statuses({{.cur = mail,
                      .max = 200,
                      .remaining = 4000,
                      .name = u"Gathering email",
                      .label = u"Examining Folder: ",
                      .item = u"Inbox"},
                     {.url = testing::kFilesUrl,
                      .cur = files,
                      .max = 50,
                      .remaining = 65,
                      .name = u"Gathering files",
                      .item = u"report.odt"}});
}

TEST_F(WizardPagesTest, GatheringPageFollowsEachPoll) {
    server->setMail(u"TrollFolders", encodeFolderRecords({folder(u"Inbox", u"02")}));
    goTo(WizardPage::kProgress);
    TWIZ_CPPageTrollProgress& page = *sheet.progressPage();
    EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_FALSE(nextEnabled());

    // Until the server counts what it gathers the page asks ten times as
    // often, so that the first progress shows as soon as there is one.
    const auto interval = std::chrono::milliseconds(page.pollTimer()->interval());
    EXPECT_EQ(interval, std::chrono::milliseconds(std::chrono::hours(1)) / 10);
    server->script = {statuses({{.cur = 0, .max = 0, .name = u"Gathering email"}})};
    page.poll();
    EXPECT_EQ(std::chrono::milliseconds(page.pollTimer()->interval()), interval);

    server->script = {mailAndFiles(80, 10)};
    page.poll();
    EXPECT_EQ(std::chrono::milliseconds(page.pollTimer()->interval()), std::chrono::hours(1));
    QTreeWidget* list = page.list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Gathering email"));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("Examining Folder: Inbox"));
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Completed: 30%, estimated remaining time: 1 hour 6 min"));
    EXPECT_EQ(page.overall()->value(), 30);
    EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("1 min"));
    EXPECT_TRUE(page.stopButton()->isEnabled());
    const qint64 running = list->topLevelItem(0)->icon(0).cacheKey();
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    shot(QStringLiteral("wizard-gathering"));

    server->script = {statuses({{.cur = 160, .max = 200, .remaining = 50}})};
    page.poll();
    QTreeWidgetItem* files = list->topLevelItem(1);
    EXPECT_EQ(files->text(2), QStringLiteral("Completed"));
    EXPECT_FALSE(files->icon(0).isNull());
    EXPECT_NE(files->icon(0).cacheKey(), running);
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Completed: 90%, estimated remaining time: 50 sec"));
    // The list lays itself out again (here for a wider window); the
    // finished row stays without a bar, the running one keeps its bar.
    sheet.resize(sheet.width() + 40, sheet.height() + 40);
    list->scrollToBottom();
    QApplication::processEvents();
    QWidget* finishedBar = list->itemWidget(files, 1);
    EXPECT_TRUE(finishedBar == nullptr || !finishedBar->isVisible());
    QWidget* runningBar = list->itemWidget(list->topLevelItem(0), 1);
    ASSERT_NE(runningBar, nullptr);
    EXPECT_TRUE(runningBar->isVisible());

    // The user minimised the wizard meanwhile: it comes back with the
    // completion.
    sheet.showMinimized();
    ASSERT_TRUE(sheet.windowState() & Qt::WindowMinimized);
    server->script = {TaskStatusList{}};
    page.poll();
    EXPECT_FALSE(sheet.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(page.summary()->text(),
              QStringLiteral("Operation complete, click the next button below to proceed."));
    EXPECT_TRUE(nextEnabled());
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
    EXPECT_FALSE(page.stopButton()->isEnabled());
}

TEST_F(WizardPagesTest, ConclusionOffersFinishOnly) {
    server->setMail(u"TrollFolders", encodeFolderRecords({folder(u"Inbox", u"02")}));
    goTo(WizardPage::kProgress);
    server->script = {TaskStatusList{}};
    sheet.progressPage()->poll();
    server->setFlag(testing::kMailUrl, u"TrollComplete", true);
    server->setFlag(testing::kFilesUrl, u"TrollComplete", true);
    sheet.progressPage()->poll();
    ASSERT_TRUE(nextEnabled());
    click(sheet.button(QWizard::NextButton));
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kDone));
    EXPECT_FALSE(sheet.button(QWizard::BackButton)->isVisible());
    EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isVisible());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isVisible());
    EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isEnabled());
    // What comes after Finish, for the floating window of a first run.
    const auto* next = sheet.findChild<QLabel*>(QStringLiteral("whatComesNext"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(next->text().contains(QStringLiteral("status window")))
        << next->text().toStdString();
    shot(QStringLiteral("wizard-done"));

    // Escape asks nothing and leaves the wizard where it is.
    int questions = 0;
    app::testing::whenModalOpens([&questions](QWidget* modal) {
        ++questions;
        modal->close();
    });
    type(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model().result(), WizardResult::kRunning);

    click(sheet.button(QWizard::FinishButton));
    EXPECT_EQ(sheet.model().result(), WizardResult::kCompleted);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The frame that runs the wizard may be hidden beyond the screen's edge: the
// wizard opens in the middle of the frame's screen, not over the frame.
TEST_F(WizardPagesTest, TheWizardOpensInTheMiddleOfTheFramesScreen) {
    sheet.hide();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget frame;
    frame.setGeometry(screen.right() + 1, screen.top() + 100, 400, 300);
    frame.show();
    QRect opened;
    app::testing::whenModalOpens([&opened](QWidget* modal) {
        opened = modal->frameGeometry();
        auto* wizard = qobject_cast<QWizard*>(modal);
        ASSERT_NE(wizard, nullptr);
        wizard->button(QWizard::FinishButton)->click();
    });
    EXPECT_EQ(runSetupWizard(&frame, server.get(), false), WizardResult::kCompleted);
    ASSERT_FALSE(opened.isEmpty()) << "the wizard did not open";
    EXPECT_LE((opened.center() - screen.center()).manhattanLength(), 2)
        << "opened at " << opened.x() << "," << opened.y() << " " << opened.width() << "x"
        << opened.height();
}

TEST_F(WizardPagesTest, WelcomeAndConclusionShowTheSidePictureAtFullHeight) {
    ASSERT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kIntro));
    QApplication::processEvents();
    const QImage shown = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = shown.devicePixelRatio();
    const QRect next = sheet.button(QWizard::NextButton)->geometry();
    // Low on the left, just above the row of buttons and its ruler.
    const QPoint low(int(8 * ratio), int((next.top() - 24) * ratio));
    const QColor colour = shown.pixelColor(low);
    EXPECT_LT(colour.lightness(), 200) << colour.name().toStdString();
    shot(QStringLiteral("wizard-welcome"));
}

TEST_F(WizardPagesTest, StopPausesASecondThenShowsTheFolders) {
    server->setMail(u"TrollFolders", encodeFolderRecords({folder(u"Inbox", u"02")}));
    goTo(WizardPage::kProgress);
    server->script = {statuses({{.cur = 40}})};
    TWIZ_CPPageTrollProgress& page = *sheet.progressPage();
    page.poll();
    click(page.stopButton());
    EXPECT_NE(
        std::find(server->taskCalls.begin(), server->taskCalls.end(), u"agent:outlook/troll=2"),
        server->taskCalls.end());
    EXPECT_EQ(page.list()->topLevelItem(0)->text(2), QStringLiteral("Aborted"));
    // The pause: still on the gathering page, under the wait cursor, with
    // Cancel still disabled.
    EXPECT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kProgress));
    EXPECT_TRUE(sheet.stopPause().isActive());
    EXPECT_EQ(sheet.stopPause().interval(), 1000);
    EXPECT_EQ(sheet.cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(sheet.button(QWizard::CancelButton)->isEnabled());

    // The second is over.
    sheet.stopPause().setInterval(0);
    ASSERT_TRUE(vestrel::testing::eventually([&] { return !sheet.stopPause().isActive(); },
                                             std::chrono::seconds(60), [] { QTest::qWait(10); }))
        << "the pause never ended";
    EXPECT_EQ(sheet.currentId(), static_cast<int>(WizardPage::kFolders));
    EXPECT_NE(sheet.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(sheet.button(QWizard::CancelButton)->isEnabled());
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
