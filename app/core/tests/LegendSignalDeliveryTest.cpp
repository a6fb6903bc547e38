// The frame's catcher registered with the stand-in data server: a signal
// there reaches the frame's window as message 1026, through Flarepost in the
// server and the message layer.

#include "orvane/app/LegendSignalCatcher.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <orvane/XmlRpcValue.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/rpc/VovavAroziRPCProxy.h>
#include <orvane/standin/StandInServer.h>
#include <poll.h>
#include <vector>
#include <vestrel/Ref.h>
#include <vestrel/ReleasePool.h>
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

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (received.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{loop.value->fd(), POLLIN, 0};
        ::poll(&ready, 1, 100);
        loop.value->processPending();
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 1026u);
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[0].lParam, 0);
    EXPECT_EQ(received[1].wParam, 3u);

    EXPECT_EQ(proxy->detachFromInterface(), nullptr);
}

} // namespace
} // namespace orvane::app
