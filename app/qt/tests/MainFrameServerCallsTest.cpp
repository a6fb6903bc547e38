// The main frame against a data server that takes every connection but,
// after the attach, never answers: each call the window makes to it runs
// while the window's event loop goes on.

#include "CannedRpcServer.h"
#include "FrameFactory.h"
#include "LegendTestSupport.h"
#include "RecordingDisplay.h"
#include "RegistryScope.h"
#include "orvane/app/DMUI_CMessageData.h"
#include "orvane/app/LegendChildWndModel.h"
#include "orvane/app/LegendListCtrlModel.h"
#include "orvane/app/qt/DMUI_CLegendChildWnd.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"
#include "orvane/app/qt/DMUI_CSplashScreen.h"

#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/app/ErrorDisplay.h>
#include <orvane/model/FileInstance.h>
#include <orvane/rpc/RpcTransport.h>
#include <set>
#include <vector>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using orvane::testing::CannedRpcServer;
using namespace std::chrono_literals;

// The transport gives up on a silent server after a short wait here, so the
// test ends; every call still lasts that long.
class QuickTimeouts {
public:
    QuickTimeouts() : saved_(transportTimeouts()) {
        platform::http::Timeouts quick = saved_;
        quick.header = 2000ms;
        quick.body = 2000ms;
        quick.total = 10000ms;
        setTransportTimeouts(quick);
    }
    ~QuickTimeouts() { setTransportTimeouts(saved_); }

private:
    platform::http::Timeouts saved_;
};

// A 50 ms timer notes which of the window's server calls were under way when
// it ticked: a call that blocked the window's thread sees no tick at all,
// however slow or loaded the machine. The count of ticks is never compared
// with the time that passed.
class MainFrameServerCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            if (DMUI_CMessageLegendFrame::runningServerCalls() > 0) {
                callsWithTicks.insert(DMUI_CMessageLegendFrame::startedServerCalls());
            }
        });
        ticker.setInterval(50);
        ticker.start();
        before = DMUI_CMessageLegendFrame::startedServerCalls();
        app = std::make_unique<CActiveWindowApp>(testing::appOptionsWith(
            [this] {
                DMUI_CMessageLegendFrame::Options frameOptions;
                frameOptions.serverUrl = server.url();
                frameOptions.helperHooks.helperWindowExists = [] { return true; };
                return frameOptions;
            },
            frame, display, runtime.path()));
        // Connecting: the attach is answered, the question for the e-mail
        // agents is not.
        ASSERT_TRUE(app->initInstance({}));
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->connection().proxy().get(), nullptr) << "attached";
    }
    void TearDown() override {
        if (app) {
            app->exitInstance();
        }
    }

    // The calls from number `from` on that saw no tick.
    std::vector<int> stillDuring(int from, int to) const {
        std::vector<int> still;
        for (int call = from; call <= to; ++call) {
            if (callsWithTicks.count(call) == 0) {
                still.push_back(call);
            }
        }
        return still;
    }

    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    testing::RegistryScope registry;
    vestrel::ReleasePool pool;
    const QuickTimeouts timeouts;
    CannedRpcServer server{{CannedRpcServer::success(CannedRpcServer::strct(
                                CannedRpcServer::member("CatcherId", "<i4>1</i4>"))),
                            CannedRpcServer::kNoAnswer}};
    std::set<int> callsWithTicks;
    QTimer ticker;
    int before = 0;
    testing::RecordingDisplay display;
    DMUI_CMessageLegendFrame* frame = nullptr;
    std::unique_ptr<CActiveWindowApp> app;
};

TEST_F(MainFrameServerCallsTest, TheWindowsTimerTicksDuringEveryServerCall) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new FileInstance());
    noun->setURL(u"file:///home/ann/budget.xls");
    noun->setName(u"budget.xls");
    frame->activateNoun(noun.get(), true);
    frame->onTrollOutlook();
    // The server's announcement: the old connection is dropped (its catcher
    // unregistered), a new attach is tried.
    frame->connection().onServerUp(0x1234, 0x4321);
    const int after = DMUI_CMessageLegendFrame::startedServerCalls();

    ASSERT_EQ(after - before, 6) << "the attach, e-mail agents, active noun, crawl, detach, attach";
    // The first attach is answered at once; every later call waits for a
    // server that never answers.
    EXPECT_EQ(stillDuring(before + 2, after), std::vector<int>{});
}

// The message pane's own calls: the full text fetched by a click on a long
// message's indicator, and the message opened by a double-click on its row.
TEST_F(MainFrameServerCallsTest, TheMessagePanesFetchAndOpenLetTheWindowGoOn) {
    // The user's first click would only dismiss the splash.
    DMUI_CSplashScreen::hideSplashScreen();
    frame->resize(640, 420);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->showLegend(kMessageLegend);
    DMUI_CLegendChildWnd* pane = frame->singlePane(kMessageLegend);
    LegendListCtrlModel& list = *pane->pane().list();
    vestrel::Ref<BaseNoun> message =
        testing::makeMessage(u"Plans", u"ann", {2026, 12, 1, 9, 0, 0}, u"The digest.", 600);
    list.addNoun(message.get());
    list.refill(false);
    QWidget* rows = pane->listWidget()->viewport();
    rows->repaint();
    ASSERT_TRUE(static_cast<DMUI_CMessageData*>(list.itemAt(0))->truncated)
        << "drawn with its more-text indicator";
    const Rect row = list.rowRect(0);
    const int first = DMUI_CMessageLegendFrame::startedServerCalls();

    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(row.left + 30 + 5, row.top + 5 + 14 + 5));
    ASSERT_EQ(DMUI_CMessageLegendFrame::startedServerCalls(), first + 1) << "the full text";
    EXPECT_FALSE(list.itemAt(0)->expanded) << "the fetch failed";
    // Selected and drawn, the row knows how wide its subject is.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(30, row.top + 9));
    rows->repaint();
    QTest::mouseDClick(rows, Qt::LeftButton, {}, QPoint(30, row.top + 9));
    ASSERT_EQ(DMUI_CMessageLegendFrame::startedServerCalls(), first + 2) << "the opening";

    EXPECT_EQ(stillDuring(first + 1, first + 2), std::vector<int>{});
}

} // namespace
} // namespace orvane::app
