// The main frame against a data server that takes every connection but,
// after the attach, never answers: each call the window makes to it runs
// while the window's event loop goes on.

#include "CannedRpcServer.h"
#include "FrameFactory.h"
#include "RegistryScope.h"
#include "orvane/app/qt/DMUI_CMessageLegendFrame.h"

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <orvane/FileInstance.h>
#include <orvane/rpc/RpcTransport.h>
#include <set>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using orvane::testing::CannedRpcServer;
using namespace std::chrono_literals;

struct RecordingDisplay : ErrorDisplay {
    void showError(vestrel::BaseError* error) override { shown.push_back(error->getId()); }
    std::vector<std::u16string> shown;
};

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
TEST(MainFrameServerCallsTest, TheWindowsTimerTicksDuringEveryServerCall) {
    vestrel::testing::TempFolder runtime{"/tmp"};
    vestrel::testing::ScopedVariable runtimeVariable{"ORVANE_RUNTIME_DIR", runtime.path().c_str()};
    testing::RegistryScope registry;
    vestrel::ReleasePool pool;
    const QuickTimeouts timeouts;
    CannedRpcServer server({CannedRpcServer::success(CannedRpcServer::strct(
                                CannedRpcServer::member("CatcherId", "<i4>1</i4>"))),
                            CannedRpcServer::kNoAnswer});

    std::set<int> callsWithTicks;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (DMUI_CMessageLegendFrame::runningServerCalls() > 0) {
            callsWithTicks.insert(DMUI_CMessageLegendFrame::startedServerCalls());
        }
    });
    ticker.start();
    const int before = DMUI_CMessageLegendFrame::startedServerCalls();

    RecordingDisplay display;
    DMUI_CMessageLegendFrame* frame = nullptr;
    CActiveWindowApp::Options options;
    options.createFrame = testing::createFrameWith(
        [&] {
            DMUI_CMessageLegendFrame::Options frameOptions;
            frameOptions.serverUrl = server.url();
            frameOptions.helperHooks.helperWindowExists = [] { return true; };
            return frameOptions;
        },
        frame);
    options.errorDisplay = &display;
    options.lockFolder = runtime.path();
    CActiveWindowApp app(std::move(options));
    // Connecting: the attach is answered, the question for the e-mail
    // agents is not.
    ASSERT_TRUE(app.initInstance({}));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->connection().proxy().get(), nullptr) << "attached";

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
    for (int call = before + 2; call <= after; ++call) {
        EXPECT_EQ(callsWithTicks.count(call), 1u) << "the window stood still during call " << call;
    }
    app.exitInstance();
}

} // namespace
} // namespace orvane::app
