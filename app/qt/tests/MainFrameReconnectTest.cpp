// The main frame whose data server is not there when it starts: the
// server's logs say why it does not serve, then the server comes up and
// announces itself. The frame connects without a restart and shows what is
// made active.

#include "ModalHelper.h"
#include "Screenshot.h"
#include "StandInFrame.h"
#include "orvane/app/qt/DMUI_CConnectDlg.h"
#include "orvane/app/qt/DMUI_CDocumentCombo.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/Message.h>
#include <string>
#include <vector>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using testing::makeNoun;
using vestrel::Ref;

TEST(MainFrameReconnectTest, AServerThatCameLateIsConnectedAndShowsTheActiveItem) {
    // The user's state folder, where the server's start left its reason.
    vestrel::testing::TempFolder home{"/tmp"};
    vestrel::testing::ScopedVariable stateVariable{"XDG_STATE_HOME",
                                                   (home.path() / "state").c_str()};
    const std::filesystem::path logs = home.path() / "state" / "orvane";
    std::filesystem::create_directories(logs);
    std::filesystem::permissions(home.path() / "state", std::filesystem::perms::owner_all);
    std::filesystem::permissions(logs, std::filesystem::perms::owner_all);
    const std::string reason = "java.net.BindException: Address already in use";

    testing::StandInFrame standIn{testing::StandInFrame::ServerLater{}};
    const std::filesystem::path programFolder = home.path() / "program";
    std::filesystem::create_directories(programFolder);
    ASSERT_EQ(standIn.start([&](testing::StandInFrame::FrameOptions& options) {
        options.pause = [](std::chrono::milliseconds) {};
        options.programFolder = programFolder;
        options.reconnectPause = std::chrono::milliseconds(20);
    }),
              "");
    DMUI_CMessageLegendFrame* frame = standIn.frame();
    ASSERT_TRUE(frame->hiddenUntilServerReady()) << "nothing serves at first";
    std::ofstream(logs / "standin.log") << "orvane-standin: cannot serve: " << reason << "\n";

    // The waiting dialog tells why; meanwhile the server comes up.
    QString told;
    std::string serverStarted = "the waiting dialog never opened";
    testing::whenModalOpens([&](QWidget* modal) {
        auto* dialog = dynamic_cast<DMUI_CConnectDlg*>(modal);
        if (dialog == nullptr) {
            serverStarted = "another dialog opened";
            return;
        }
        if (!QTest::qWaitFor([&] { return !dialog->problemText().isEmpty(); }, 30000)) {
            serverStarted = "the waiting dialog told no reason";
            return;
        }
        told = dialog->problemText();
        serverStarted = standIn.startServer();
    });
    // The announcement answered, the frame is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isVisible(); }, 180000)) << serverStarted;
    EXPECT_EQ(serverStarted, "");
    ASSERT_TRUE(frame->connection().proxy()) << "not connected";
    EXPECT_NE(told.indexOf(QString::fromStdString(reason)), -1) << told.toStdString();
    EXPECT_TRUE(frame->serverProblem().isEmpty()) << "the problem is past";
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});

    Ref<BaseNoun> active = makeNoun<FileInstance>("file:///home/ann/budget.xls", "budget.xls");
    Ref<BaseNoun> related = makeNoun<Message>("outlook:/inbox/1", "Budget review");
    ASSERT_TRUE(standIn.relate(active.get(), related.get()));
    ASSERT_TRUE(frame->activateNoun(active.get(), true));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return frame->singlePane(kMessageLegend)->pane().list()->itemCount() == 1 &&
                   frame->flow().progress() == 0 && !frame->progressBar()->isVisible();
        },
        30000));
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
    testing::saveScreenshot(*frame, QStringLiteral("orvane-connected-late"));
}

// The server ended, and its announcement came before the frame could reach
// the new one: the frame's connection fails and says so in a dialog, which
// the user leaves open a good while. The frame's tries go on meanwhile and
// after it, so once the server is back (it announces nothing) the frame is
// connected again, and nothing more was shown.
TEST(MainFrameReconnectTest, TheRetriesGoOnWhileTheFailureIsShownAndAfter) {
    testing::StandInFrame standIn;
    ASSERT_EQ(standIn.start([](testing::StandInFrame::FrameOptions& options) {
        options.pause = [](std::chrono::milliseconds) {};
        options.reconnectPause = std::chrono::milliseconds(100);
    }),
              "");
    DMUI_CMessageLegendFrame* frame = standIn.frame();
    ASSERT_TRUE(frame->connection().proxy());
    standIn.killServer();
    // The dialog staying open 8 s is the scenario itself.
    standIn.whileErrorShown([] {
        QEventLoop open;
        QTimer::singleShot(std::chrono::seconds(8), &open, &QEventLoop::quit);
        open.exec();
    });
    frame->connection().onServerUp(0x1234, 0x4321);
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{u"Error_32828"});
    ASSERT_FALSE(frame->connection().proxy());

    ASSERT_EQ(standIn.startServer(false), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(frame->connection().proxy()); }, 120000))
        << "the frame no longer tries";
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{u"Error_32828"});
}

// The server ends, and the user presses Enter on the name the box shows from
// its history before the server is back: the call finds nobody, which is not
// shown; once the frame is connected to the new server, the item is made
// active there.
TEST(MainFrameReconnectTest, AnItemChosenWhileTheServerIsAwayIsMadeActiveOnceItIsBack) {
    vestrel::testing::TempFolder store{"/tmp"};
    testing::StandInFrame standIn{
        [&](standin::StandInOptions& options) { options.dataFolder = store.path().string(); }};
    ASSERT_EQ(standIn.start([](testing::StandInFrame::FrameOptions& options) {
        options.pause = [](std::chrono::milliseconds) {};
        // Longer than the new server takes to come up on a busy machine.
        options.reconnectPause = std::chrono::minutes(5);
    }),
              "");
    DMUI_CMessageLegendFrame* frame = standIn.frame();
    DMUI_CSplashScreen::hideSplashScreen();
    Ref<BaseNoun> active = makeNoun<FileInstance>("file:///home/ann/budget.xls", "budget.xls");
    Ref<BaseNoun> related = makeNoun<Message>("outlook:/inbox/1", "Budget review");
    ASSERT_TRUE(standIn.relate(active.get(), related.get()));
    ASSERT_TRUE(frame->activateNoun(active.get(), true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->combo()->count() == 1; }, 30000))
        << "the item is not in the box's history";
    Ref<BaseNoun> other = makeNoun<FileInstance>("file:///home/ann/notes.txt", "notes.txt");
    ASSERT_TRUE(frame->activateNoun(other.get(), true));
    ASSERT_EQ(standIn.activeUrl(), u"file:///home/ann/notes.txt");

    standIn.killServer();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::mouseClick(frame->combo()->lineEdit(), Qt::LeftButton);
    frame->combo()->lineEdit()->setText("budget.xls");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});

    ASSERT_EQ(standIn.startServer(), "");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return standIn.activeUrl() == u"file:///home/ann/budget.xls"; }, 120000))
        << "the item was not made active on the new server";
    EXPECT_EQ(standIn.errors(), std::vector<std::u16string>{});
}

} // namespace
} // namespace orvane::app
