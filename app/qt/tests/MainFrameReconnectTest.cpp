// The main frame whose data server is not there when it starts: the
// server's logs say why it does not serve, then the server comes up and
// announces itself. The frame connects without a restart and shows what is
// made active.

#include "ModalHelper.h"
#include "Screenshot.h"
#include "StandInFrame.h"
#include "orvane/app/qt/DMUI_CConnectDlg.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include <QProgressBar>
#include <QTest>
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

} // namespace
} // namespace orvane::app
