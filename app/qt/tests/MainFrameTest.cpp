// The main frame in the offscreen test screen (1024 x 768): where it
// starts, how large it may be, what it remembers, its views and commands.
// The data server is not running here, so the frame waits hidden for it.

#include "ClosedPort.h"
#include "FrameFactory.h"
#include "ModalHelper.h"
#include "RecordingDisplay.h"
#include "RegistryScope.h"
#include "Screenshot.h"
#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/NounText.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSignalBar.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"
#include "orvane/app/qt/DMUI_CStatusBar.h"
#include "orvane/app/qt/NounDropTarget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <orvane/app/DocumentTemplate.h>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/model/Message.h>
#include <orvane/rpc/ServerAddress.h>
#include <utility>
#include <vestrel/BaseError.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

// A document kind that notes what it was asked to open.
struct RecordingTemplate : DocumentTemplate {
    std::u16string extension() const override { return u"ovn"; }
    bool newDocument() override { return true; }
    bool openDocument(const std::u16string& path) override {
        opened.push_back(path);
        return true;
    }
    std::vector<std::u16string> opened;
};

class MainFrameTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (app) {
            app->exitInstance();
        }
    }

    void start() {
        CActiveWindowApp::Options options = testing::appOptionsWith(
            [this] {
                DMUI_CMessageLegendFrame::Options frameOptions;
                frameOptions.serverUrl = localServerUrl(testing::closedPort());
                frameOptions.helperHooks.helperWindowExists = [] { return true; };
                frameOptions.pause = [this](std::chrono::milliseconds d) {
                    pauses.push_back(d);
                    if (duringPause) {
                        std::exchange(duringPause, nullptr)();
                    }
                };
                frameOptions.saveProject = [this](const std::u16string& path) {
                    saved.push_back(path);
                    return true;
                };
                return frameOptions;
            },
            frame, display, runtime.path());
        options.addDocumentTemplates = [this](DMUI_CDocManager& manager) {
            manager.addTemplate(documents);
        };
        app = std::make_unique<CActiveWindowApp>(std::move(options));
        ASSERT_TRUE(app->initInstance({}));
        ASSERT_NE(frame, nullptr);
    }

    static void storeSetting(const char16_t* name, std::uint32_t value) {
        KVRX_CRegistry registry;
        ASSERT_TRUE(registry.open(u"Orvane\\Settings", u"Vestrel"));
        ASSERT_TRUE(registry.writeDword(name, value));
    }
    static void storeWindowState(std::span<const std::uint8_t> bytes) {
        KVRX_CRegistry registry;
        ASSERT_TRUE(registry.open(u"Orvane", u"Vestrel"));
        ASSERT_TRUE(registry.writeBinary(u"WindowState", bytes));
    }
    static std::optional<AppBarState> storedWindowState() {
        KVRX_CRegistry registry;
        EXPECT_TRUE(registry.open(u"Orvane", u"Vestrel"));
        const auto bytes = registry.readExactBytes(u"WindowState", 36);
        return bytes ? decodeAppBarState(*bytes) : std::nullopt;
    }
    QMargins margins() const { return frame->QWidget::windowHandle()->frameMargins(); }
    // The client rectangle of a window rectangle.
    QRect client(const QRect& window) const { return window.marginsRemoved(margins()); }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    vestrel::testing::ScopedVariable portVariable{"ORVANE_STANDIN_PORT", nullptr};
    testing::RegistryScope registry;
    testing::RecordingDisplay display;
    RecordingTemplate documents;
    std::unique_ptr<CActiveWindowApp> app;
    DMUI_CMessageLegendFrame* frame = nullptr;
    std::vector<std::chrono::milliseconds> pauses;
    // Runs once, within the frame's next pause.
    std::function<void()> duringPause;
    std::vector<std::u16string> saved;
};

TEST_F(MainFrameTest, FirstStartFloatsOnTheRightHalfAndWaitsHiddenForTheServer) {
    start();
    // The client rectangle from a quarter to three quarters of the height.
    EXPECT_EQ(frame->geometry(), QRect(512, 192, 512, 384));
    EXPECT_EQ(frame->barState().edge, kEdgeFloating) << "without auto-hide the bar floats";
    EXPECT_EQ(frame->barState().autoHide, 1);
    EXPECT_EQ(frame->barState().topmost, 1);
    EXPECT_EQ(frame->barState().pinned, 0);
    EXPECT_TRUE(frame->hiddenUntilServerReady());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->isFollowing());
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    EXPECT_TRUE(display.shown.empty()) << "the first failed connection is not reported";
    frame->showFrame();
    EXPECT_TRUE(frame->statusWindow()->isVisible())
        << "the status window goes with the floating frame";
    EXPECT_FALSE(frame->signalBar()->isVisible());
    EXPECT_FALSE(frame->statusWindow()->frameGeometry().intersects(frame->frameGeometry()))
        << "the frame covers the status window's buttons";
    testing::saveScreenshot(*frame, QStringLiteral("frame-first-start"));
}

// What a new user sees: the frame and its status window side by side, at
// the screen's scale (the suite runs this once more at 2x).
TEST_F(MainFrameTest, FirstStartShowsTheFrameAndTheStatusWindowApart) {
    start();
    frame->showFrame();
    DMUI_CStatusBar* status = frame->statusWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(status));
    EXPECT_FALSE(status->frameGeometry().intersects(frame->frameGeometry()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(status->frameGeometry())) << "the status window is on screen";
    EXPECT_FALSE(
        testing::saveScreenScreenshot({frame, status}, QStringLiteral("frame-with-status-window"))
            .isEmpty());
}

TEST_F(MainFrameTest, FirstStartWithAutoHideDocksAtTheRightEdge) {
    storeSetting(u"AdvancedUI", 1);
    start();
    const AppBarState& state = frame->barState();
    EXPECT_EQ(state.edge, kEdgeRight);
    EXPECT_EQ(state.autoHide, 1);
    EXPECT_EQ(state.topmost, 1);
    EXPECT_EQ(state.pinned, 0);
    EXPECT_EQ(client(QRect(state.floatingRect.left, state.floatingRect.top,
                           state.floatingRect.width(), state.floatingRect.height())),
              QRect(512, 192, 512, 384));
    frame->showFrame();
    EXPECT_TRUE(frame->signalBar()->isVisible())
        << "the signal bar goes with the auto-hiding frame";
    EXPECT_FALSE(frame->statusWindow()->isVisible());
    frame->hide();
    EXPECT_FALSE(frame->signalBar()->isVisible());
}

TEST_F(MainFrameTest, SizeIsLimitedAndMaximisingTakesTheRightTwoThirds) {
    start();
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->minimumSize(), QSize(360, 220));
    frame->resize(100, 100);
    EXPECT_EQ(frame->size(), QSize(360, 220));
    frame->showMaximized();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->frameGeometry() == QRect(341, 0, 682, 768); }, 5000))
        << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " "
        << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
}

TEST_F(MainFrameTest, AStoredStateIsRestoredAndADamagedOneIgnored) {
    AppBarState stored;
    stored.edge = kEdgeFloating;
    stored.topmost = 0;
    stored.floatingRect = Rect{100, 80, 600, 480};
    const auto record = encodeAppBarState(stored);
    storeWindowState(record);
    start();
    EXPECT_EQ(frame->barState(), stored);
    EXPECT_EQ(frame->geometry(), client(QRect(100, 80, 500, 400)));
    app->exitInstance();
    app.reset();

    for (const std::size_t size : {35u, 37u}) {
        std::vector<std::uint8_t> damaged(record.begin(), record.end());
        damaged.resize(size, 0);
        storeWindowState(damaged);
        frame = nullptr;
        start();
        EXPECT_EQ(frame->geometry(), QRect(512, 192, 512, 384)) << size << " bytes";
        app->exitInstance();
        app.reset();
    }
}

TEST_F(MainFrameTest, ClosingStoresTheStateAndTheHistory) {
    vestrel::ReleasePool pool;
    auto noun = vestrel::Ref<BaseNoun>::adopt(new Message());
    noun->setName(u"Budget");
    std::string text;
    std::size_t length = 0;
    ASSERT_EQ(writeNounText(*noun, text, length), nullptr);
    const std::vector<std::uint8_t> bytes(text.begin(), text.begin() + length);
    {
        KVRX_CRegistry history;
        ASSERT_TRUE(history.open(u"Orvane\\Backtrail", u"Vestrel"));
        ASSERT_TRUE(history.writeStringBytes(u"Document1", bytes));
        ASSERT_TRUE(history.writeStringBytes(u"Document5", bytes));
    }
    start();
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->move(200, 150);
    ASSERT_EQ(frame->combo()->count(), 1) << "the copy is not listed twice";
    frame->showNounInCombo(noun.get(), true);
    EXPECT_EQ(frame->combo()->currentIndex(), 0);
    frame->close();
    EXPECT_TRUE(frame->isClosing());
    const auto state = storedWindowState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->size, 36);
    EXPECT_EQ(state->edge, kEdgeFloating);
    EXPECT_EQ(state->floatingRect.left, frame->frameGeometry().left());
    EXPECT_EQ(state->floatingRect.width(), frame->frameGeometry().width());
    KVRX_CRegistry history;
    ASSERT_TRUE(history.open(u"Orvane\\Backtrail", u"Vestrel"));
    EXPECT_EQ(history.readBytes(u"Document1"), bytes);
    EXPECT_FALSE(history.readBytes(u"Document5")) << "no stale copy is left";
}

TEST_F(MainFrameTest, ADisplayChangeBringsTheStatusWindowBackOnScreen) {
    start();
    DMUI_CStatusBar* status = frame->statusWindow();
    status->show();
    status->move(300, 300);
    frame->onDisplayChange();
    EXPECT_EQ(status->pos(), QPoint(300, 300)) << "inside the screen less its margins";
    const QPoint framePlace = frame->pos();
    status->move(5, 5);
    frame->onDisplayChange();
    EXPECT_EQ(status->frameGeometry().topLeft(), QPoint(1024 - 60, 768 / 8));
    EXPECT_EQ(frame->pos(), framePlace) << "the frame itself stays";

    // The screen's own signal of a change does the same.
    status->move(5, 5);
    QScreen* screen = QGuiApplication::primaryScreen();
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(status->frameGeometry().topLeft(), QPoint(1024 - 60, 768 / 8));
}

TEST_F(MainFrameTest, NewSystemColoursPutTheSignalBarBackInItsPlace) {
    start();
    frame->showFrame();
    frame->signalBar()->refresh();
    const QPoint place = frame->signalBar()->pos();
    frame->signalBar()->move(place + QPoint(40, 40));
    QEvent colours(QEvent::PaletteChange);
    QApplication::sendEvent(frame, &colours);
    EXPECT_EQ(frame->signalBar()->pos(), place);
}

TEST_F(MainFrameTest, ViewsAndTheirCommands) {
    start();
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->currentPaneWidget(), frame->singlePane(kMessageLegend));
    EXPECT_EQ(frame->statusText(), u"  0 messages displayed");

    frame->onCommand(kCmdShowFiles);
    EXPECT_TRUE(frame->singlePane(kFileLegend)->isVisible());
    EXPECT_FALSE(frame->singlePane(kMessageLegend)->isVisible());
    EXPECT_EQ(frame->statusText(), u"  0 files displayed");
    EXPECT_EQ(frame->commandState(kCmdShowFiles), (CommandState{true, true}));
    EXPECT_EQ(frame->commandState(kCmdShowMessages), (CommandState{true, false}));

    frame->onCommand(kCmdViewAll);
    EXPECT_TRUE(frame->viewAll());
    EXPECT_EQ(frame->statusText(), u"  0 messages, 0 files, 0 people displayed");
    for (const int legend : {kMessageLegend, kFileLegend, kPeopleLegend}) {
        EXPECT_TRUE(frame->splitPane(legend)->isVisible());
        EXPECT_FALSE(frame->singlePane(legend)->isVisible());
        EXPECT_EQ(frame->paneOf(legend), frame->splitPane(legend));
    }
    for (const int command : {kCmdShowMessages, kCmdShowFiles, kCmdShowPeople}) {
        EXPECT_FALSE(frame->commandState(command).enabled) << command;
    }
    EXPECT_TRUE(frame->commandState(kCmdViewAll).checked);
    testing::saveScreenshot(*frame, QStringLiteral("frame-view-all"));
    frame->onCommand(kCmdShowPeople);
    EXPECT_TRUE(frame->viewAll()) << "disabled while all are shown";

    frame->onCommand(kCmdViewAll);
    EXPECT_FALSE(frame->viewAll());
    EXPECT_EQ(frame->currentPaneWidget(), frame->singlePane(kMessageLegend))
        << "leaving view all shows the messages";
    EXPECT_FALSE(frame->findChild<QSplitter*>()->isVisible());

    frame->onCommand(kCmdWatchApplications);
    EXPECT_FALSE(frame->isFollowing());
    EXPECT_TRUE(frame->commandState(kCmdWatchApplications).checked);
    frame->onCommand(kCmdStatusWindow);
    EXPECT_EQ(frame->statusWindow()->isVisible(), frame->commandState(kCmdStatusWindow).checked);
    EXPECT_FALSE(frame->commandState(kCmdSaveProject).enabled) << "no noun in the combo";
    EXPECT_FALSE(frame->commandState(kCmdLockWindow).enabled) << "floating";
}

// Paste into the combo's field follows the clipboard as it changes, without
// the frame asking the clipboard for every command's state.
TEST_F(MainFrameTest, PasteFollowsTheClipboardAsItChanges) {
    start();
    frame->showFrame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::mouseClick(frame->combo()->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(frame->combo()->comboHasFocus());
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const bool withText : {true, false, true}) {
        if (withText) {
            clipboard->setText(QStringLiteral("Zed Person"));
        } else {
            clipboard->clear();
        }
        EXPECT_EQ(frame->commandState(kCmdPaste).enabled, withText) << withText;
    }
    clipboard->clear();
}

// A legend chosen in the status window: the toolbar's legend buttons are
// drawn again at once, with the files button pressed.
TEST_F(MainFrameTest, TheToolbarFollowsALegendChosenInTheStatusWindow) {
    start();
    frame->showFrame();
    DMUI_CStatusBar* status = frame->statusWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(status));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    struct PaintWatch : QObject {
        DMUI_CMessageLegendFrame* frame = nullptr;
        std::optional<bool> filesPressed;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                filesPressed = frame->commandState(kCmdShowFiles).checked;
            }
            return false;
        }
    } watch;
    watch.frame = frame;
    QApplication::processEvents();
    frame->toolbar()->installEventFilter(&watch);
    watch.filesPressed.reset();
    // The files button of the status window.
    QTest::mouseClick(status, Qt::LeftButton, {}, QPoint(30, 55));
    EXPECT_EQ(frame->currentPaneWidget(), frame->singlePane(kFileLegend));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.filesPressed == true; }))
        << "the toolbar was not drawn again";
    frame->toolbar()->removeEventFilter(&watch);
}

TEST_F(MainFrameTest, StatusTextCountsTheShownLegend) {
    start();
    vestrel::ReleasePool pool;
    LegendListCtrlModel* list = frame->singlePane(kMessageLegend)->pane().list();
    auto noun = vestrel::Ref<BaseNoun>::adopt(new Message());
    noun->setName(u"one");
    list->appendItem(list->addNoun(noun.get()));
    frame->updateStatusText();
    EXPECT_EQ(frame->statusText(), u"  1 message displayed");
}

TEST_F(MainFrameTest, ColumnChangesReachTheTwinPane) {
    start();
    LegendChildWndModel& single = frame->singlePane(kFileLegend)->pane();
    LegendChildWndModel& split = frame->splitPane(kFileLegend)->pane();
    std::vector<int> widths = single.header()->widths();
    ASSERT_GE(widths.size(), 3u);
    widths[1] = 40;
    widths[2] = 20;
    frame->forwardHeaderChange(&single, widths);
    EXPECT_EQ(split.header()->widths(), widths);
    EXPECT_EQ(frame->getTwinPane(frame->singlePane(kFileLegend)), frame->splitPane(kFileLegend));
    EXPECT_EQ(frame->getTwinPane(frame->splitPane(kFileLegend)), nullptr)
        << "while one legend is shown only the single panes have twins";
}

TEST_F(MainFrameTest, SavingAProjectAppendsTheExtensionUnlessPresent) {
    start();
    frame->saveProjectAs(u"/tmp/plans/budget.txt");
    frame->saveProjectAs(u"/tmp/plans/budget.OVN");
    EXPECT_EQ(saved, (std::vector<std::u16string>{u"/tmp/plans/budget.txt.ovn",
                                                  u"/tmp/plans/budget.OVN"}));
    KVRX_CRegistry registry;
    ASSERT_TRUE(registry.open(u"Orvane", u"Vestrel"));
    EXPECT_EQ(registry.readString(u"DefaultPath", u""), u"/tmp/plans/");
}

// A new user has saved nothing yet: the dialog starts in their Documents
// folder, not in the folder the program was started from.
TEST_F(MainFrameTest, SaveProjectStartsInTheDocumentsFolder) {
    vestrel::testing::TempFolder home;
    const vestrel::testing::ScopedVariable homeVariable("HOME", home.path().c_str());
    std::filesystem::create_directory(home.path() / "Documents");
    start();
    QString folder;
    testing::whenModalOpens([&](QWidget* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            folder = files->directory().absolutePath();
        }
        dialog->close();
    });
    frame->onSaveProject();
    EXPECT_EQ(folder.toStdString(), (home.path() / "Documents").string());
}

TEST_F(MainFrameTest, TheWaitingDialogCancelledEndsTheWait) {
    start();
    testing::whenModalOpens([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(frame->waitForServer());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->connectDialog(), nullptr);
}

TEST_F(MainFrameTest, TheServersAnnouncementEndsTheWaitingDialogWithOk) {
    start();
    testing::whenModalOpens([this](QWidget*) { frame->serverReady(); });
    EXPECT_TRUE(frame->waitForServer());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->hiddenUntilServerReady());
}

// The splash's time runs out while the server's announcement is being
// answered (the connection pauses, attaches, may run the setup wizard): the
// announcement is what the waiting dialog would wait for, and a dialog opened
// within the answer would keep it from ending.
TEST_F(MainFrameTest, NoWaitingDialogOpensWhileTheServersAnnouncementIsAnswered) {
    start();
    ASSERT_TRUE(frame->hiddenUntilServerReady());
    std::vector<std::string> opened;
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened.emplace_back(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start();
    // As the splash's last tick does.
    duringPause = [this] { frame->waitForServerOrClose(); };
    frame->connection().onServerUp(0x1234, 0x4321);
    ASSERT_EQ(duringPause, nullptr) << "the answer paused";
    EXPECT_EQ(opened, std::vector<std::string>{});
    // The server's port is closed here: the failure is reported over the
    // shown frame.
    EXPECT_FALSE(frame->hiddenUntilServerReady());
    EXPECT_TRUE(frame->isVisible());
}

// Files dropped on the main window open as documents; the program's own
// nouns dragged out of a list and dropped there are not files to open.
TEST_F(MainFrameTest, FilesDroppedOnTheWindowAreOpened) {
    start();
    frame->showFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    const auto drop = [&](QMimeData& data) {
        const QPoint at(20, frame->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(frame, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(frame, &dropped);
        return dropped.isAccepted();
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/ann/plans.ovn")),
                   QUrl(QStringLiteral("https://example.org/x.ovn")),
                   QUrl::fromLocalFile(QStringLiteral("/home/ann/team.psn"))});
    documents.opened.clear();
    EXPECT_TRUE(drop(files));
    // Opened once the drop is answered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !documents.opened.empty(); }));
    EXPECT_EQ(documents.opened,
              (std::vector<std::u16string>{u"/home/ann/plans.ovn", u"/home/ann/team.psn"}));

    QMimeData nouns;
    nouns.setData(QString::fromLatin1(kNounMimeType), "<noun-vector/>");
    nouns.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/drag/Ann.psn"))});
    documents.opened.clear();
    EXPECT_FALSE(drop(nouns));
    QApplication::processEvents();
    EXPECT_TRUE(documents.opened.empty());
}

// The help pages the program ships tell what every command of its menus
// does: each command's name appears in them.
TEST_F(MainFrameTest, TheHelpPagesNameEveryMenuCommand) {
    start();
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::filesystem::path(source) / "app/program/help/index.html");
    const std::string pages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(pages.empty());
    ASSERT_FALSE(frame->menuBar()->actions().isEmpty());
    for (const QAction* menu : frame->menuBar()->actions()) {
        for (const QAction* item : menu->menu()->actions()) {
            if (item->isSeparator()) {
                continue;
            }
            const QString name = item->text()
                                     .remove(QLatin1Char('&'))
                                     .section(QLatin1Char('\t'), 0, 0)
                                     .remove(QStringLiteral("..."));
            EXPECT_NE(pages.find(name.toStdString()), std::string::npos) << name.toStdString();
        }
    }
    for (const char* part : {"Messages", "Files", "People", "toolbar", "status window",
                             "signal bar", "recent-item box"}) {
        EXPECT_NE(pages.find(part), std::string::npos) << part;
    }
}

TEST_F(MainFrameTest, TheComboTakesDroppedNouns) {
    start();
    EXPECT_NE(frame->combo()->findChild<NounDropTarget*>(), nullptr);
}

TEST_F(MainFrameTest, TheOptionsCommandRunsTheOptionsDialog) {
    start();
    QString opened;
    testing::whenModalOpens([&](QWidget* dialog) {
        opened = QString::fromLatin1(dialog->metaObject()->className());
        dialog->close();
    });
    frame->onCommand(kCmdOptions);
    EXPECT_EQ(opened, QStringLiteral("orvane::app::DMUI_COptionsDlg"));
}

} // namespace
} // namespace orvane::app
