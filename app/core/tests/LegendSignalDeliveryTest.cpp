// The frame's catcher registered with the stand-in data server: a signal
// there reaches the frame's window as message 1026, through Flarepost in the
// server and the message layer, and a signal of kind 1 brings the legend of
// the server's active noun into the window.

#include "LegendWindowRig.h"
#include "orvane/app/LegendSignalCatcher.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/model/XmlRpcValue.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/standin/StandInServer.h>
#include <poll.h>
#include <vector>
#include <vestrel/Ref.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/testing/Eventually.h>
#include <vestrel/testing/ScopedVariable.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

namespace winmsg = platform::winmsg;
using namespace std::chrono_literals;

TEST(LegendSignalDeliveryTest, ServerSignalsArriveAsMessage1026WithTheirKind) {
    vestrel::testing::TempFolder runtime("/tmp");
    vestrel::testing::ScopedVariable runtimeVariable("ORVANE_RUNTIME_DIR", runtime.path().c_str());
    standin::StandInOptions options;
    options.delivery = "jni";
    options.javaLibraryPath = ORVANE_FLAREPOST_FOLDER;
    standin::StandInServer server(options);
    vestrel::ReleasePool pool;

    auto loop = winmsg::MessageLoop::create();
    ASSERT_TRUE(loop) << loop.error;
    std::vector<winmsg::Message> received;
    auto window = loop.value->createWindow("OrvaneOneAndOnly", [&](const winmsg::Message& m) {
        received.push_back(m);
        return 0;
    });
    ASSERT_TRUE(window) << window.error;

    auto proxy = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    auto catcher = std::make_unique<LegendSignalCatcher>();
    ASSERT_EQ(catcher->aimAt(window.value.hwnd()), nullptr);
    proxy->setSignalCatcher(catcher.release());
    ASSERT_EQ(proxy->attachToInterface(server.url().c_str()), nullptr);

    auto control = vestrel::Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    ASSERT_EQ(control->attachToInterface(server.url().c_str()), nullptr);
    for (const int kind : {1, 3}) {
        XmlRpcEnv env;
        XmlRpcValue params = XmlRpcValue::adopt(xmlrpc_build_value(env.get(), "(i)", kind));
        XmlRpcValue answer;
        ASSERT_EQ(control->callMethodArray("StandIn.emitSignal", params.get(), answer), nullptr);
    }

    vestrel::testing::eventually([&] { return received.size() >= 2; }, 60s,
                                 [&] {
                                     pollfd ready{loop.value->fd(), POLLIN, 0};
                                     ::poll(&ready, 1, 100);
                                     loop.value->processPending();
                                 });
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 1026u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[0].lParam, 0);
    EXPECT_EQ(received[1].wParam, 3u);

    EXPECT_EQ(proxy->detachFromInterface(), nullptr);
}

TEST(LegendSignalDeliveryTest, AKindOneSignalBringsTheLegendIntoTheWindow) {
    testing::LegendWindowRig rig(ORVANE_FLAREPOST_FOLDER, 2);
    ASSERT_EQ(rig.failure(), "");
    ASSERT_TRUE(rig.activate(u"file:///signalled", u"signalled", 5, 1, 2));
    for (const int kind : {2, 3, 4}) {
        ASSERT_TRUE(rig.emitSignal(kind));
    }
    ASSERT_TRUE(rig.emitSignal(1));
    ASSERT_TRUE(
        rig.runUntil([&] { return !rig.view.events.empty() && rig.view.events.back() == "hide"; }));

    EXPECT_EQ(rig.view.shown(), (std::vector<std::string>{
                                    "first file:///signalled m=2:message0 f=1:file0 p=2:person0",
                                    "more file:///signalled m=2:message2 f=0 p=0",
                                    "more file:///signalled m=1:message4 f=0 p=0"}));
    EXPECT_EQ(rig.view.positions,
              (std::vector<int>{0, 10, 20, 30, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_FALSE(rig.flow().busy());
    EXPECT_EQ(rig.view.reported.size(), 0u);
}

} // namespace
} // namespace orvane::app
