// The Qt programs (the main window, the focus switcher) never run the message
// loop themselves: a QSocketNotifier watches its descriptor and calls
// processPending() from Qt's own loop. These tests drive the loop that way,
// under both event dispatchers Qt may pick on Linux. This is the one test
// below app/ that links Qt; the layer itself knows nothing of it.

#include "TestSupport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <thread>

namespace orvane::platform::winmsg {
namespace {

using namespace testing;

struct Dispatcher {
    const char* className;
    bool withoutGlib;
};

void PrintTo(const Dispatcher& dispatcher, std::ostream* out) {
    *out << dispatcher.className;
}

std::string dispatcherName(const ::testing::TestParamInfo<Dispatcher>& info) {
    return info.param.withoutGlib ? "Unix" : "Glib";
}

class QtNotifierTest : public ::testing::TestWithParam<Dispatcher> {
protected:
    void SetUp() override {
        // Qt reads the choice of dispatcher when the application is made.
        if (GetParam().withoutGlib) {
            ::setenv("QT_NO_GLIB", "1", 1);
        }
        app = std::make_unique<QCoreApplication>(argc, argv);
        ::unsetenv("QT_NO_GLIB");
        ASSERT_STREQ(QAbstractEventDispatcher::instance()->metaObject()->className(),
                     GetParam().className);

        auto created = MessageLoop::create();
        ASSERT_TRUE(created) << created.error;
        loop = std::move(created.value);
        auto made = loop->createWindow("OrvaneQtWindow", [this](const Message& m) {
            const LResult result = record(m);
            if (onMessage) {
                onMessage(m);
            }
            return result;
        });
        ASSERT_TRUE(made) << made.error;
        window = std::move(made.value);
        loop->setThreadMessageHandler([this](const Message& m) { record(m); });

        notifier = std::make_unique<QSocketNotifier>(loop->fd(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            loop->processPending();
            if (done && done()) {
                QCoreApplication::exit(0);
            }
        });
    }

    void TearDown() override {
        notifier.reset();
        window.reset();
        loop.reset();
        app.reset();
    }

    // Runs Qt's loop until `until` holds after a round of messages; false
    // when the deadline ended it first.
    bool runQtUntil(std::function<bool()> until) {
        done = std::move(until);
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        // exit() also ends any nested loop still running.
        QObject::connect(&deadline, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        deadline.start(kDeadline);
        QCoreApplication::exec();
        return !timedOut;
    }

    bool seen(Uint message) const {
        return std::any_of(log.begin(), log.end(),
                           [message](const Recorded& r) { return r.message == message; });
    }

    // The descriptor reads as ready only while there is work; otherwise the
    // notifier would fire again and again and Qt's loop would spin.
    bool descriptorQuiet() const {
        pollfd p{loop->fd(), POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }

    static constexpr LResult kResult = 42;
    static inline int argc = 1;
    static inline char name[] = "winmsg_qt_test";
    static inline char* argv[] = {name, nullptr};

    RuntimeScope runtime;
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<MessageLoop> loop;
    std::vector<Recorded> log;
    std::function<void(const Message&)> onMessage;
    std::function<bool()> done;
    Window window;
    std::unique_ptr<QSocketNotifier> notifier;

private:
    LResult record(const Message& m) { return recordInto(log, kResult)(m); }
};

TEST_P(QtNotifierTest, PostsSendsThreadMessagesAndTimersArriveThroughQtsLoop) {
    const std::string to = std::to_string(window.hwnd());
    auto peerPost = PeerProcess::start({"post", "--to", to, "0x401", "5", "6"});
    auto peerSend = PeerProcess::start({"send", "--to", to, "0x402", "1", "2"});
    auto peerThread = PeerProcess::start({"thread", "--to", to, "1029", "0", "0", "61006200"});
    ASSERT_TRUE(loop->setTimer(window.hwnd(), 7, 10));
    onMessage = [&](const Message& m) {
        if (m.message == WM_TIMER) {
            loop->killTimer(window.hwnd(), m.wParam);
        }
    };
    Status threadPost;
    Result<LResult> threadSend;
    std::thread local([&] {
        threadPost = postMessage(window.hwnd(), WM_USER + 3, 0, 0);
        threadSend = sendMessage(window.hwnd(), WM_USER + 4, 0, 0);
    });

    const bool handled = runQtUntil([&] {
        return seen(0x401) && seen(0x402) && seen(1029) && seen(WM_USER + 3) && seen(WM_USER + 4) &&
               seen(WM_TIMER);
    });
    local.join();
    ASSERT_TRUE(handled);

    EXPECT_EQ(peerPost->readLine(), "OK");
    EXPECT_EQ(peerSend->readLine(), "RESULT 42");
    EXPECT_EQ(peerThread->readLine(), "OK");
    EXPECT_TRUE(threadPost);
    ASSERT_TRUE(threadSend) << threadSend.error;
    EXPECT_EQ(threadSend.value, kResult);
    for (const auto& r : log) {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(r.sent, r.message == 0x402 || r.message == WM_USER + 4);
        if (r.message == 0x401) {
            EXPECT_EQ(r.wParam, 5u);
            EXPECT_EQ(r.lParam, 6);
        }
        if (r.message == 1029) {
            EXPECT_EQ(r.hwnd, 0u);
            EXPECT_EQ(r.data, bytesOf(u"ab"));
        }
        if (r.message == WM_TIMER) {
            EXPECT_EQ(r.wParam, 7u);
        }
    }
    loop->processPending();
    EXPECT_TRUE(descriptorQuiet());
}

// A handler that opens a modal dialog runs a nested Qt loop; messages for the
// thread's windows must still be handled meanwhile, or a sender in another
// process waits in vain until the dialog closes.
TEST_P(QtNotifierTest, MessagesAreHandledInsideANestedQtLoop) {
    const std::string to = std::to_string(window.hwnd());
    std::vector<std::string> order;
    std::unique_ptr<PeerProcess> sender;
    onMessage = [&](const Message& m) {
        order.push_back(std::to_string(m.message));
        if (m.message != 0x401) {
            return;
        }
        QEventLoop modal;
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &modal, [&] {
            if (seen(0x402)) {
                modal.exit(0);
            }
        });
        sender = PeerProcess::start({"send", "--to", to, "0x402", "1", "2"});
        modal.exec();
        order.push_back("closed");
    };
    auto poster = PeerProcess::start({"post", "--to", to, "0x401", "0", "0"});

    ASSERT_TRUE(runQtUntil([&] { return !order.empty() && order.back() == "closed"; }));
    EXPECT_EQ(order,
              (std::vector<std::string>{std::to_string(0x401), std::to_string(0x402), "closed"}));
    ASSERT_TRUE(sender);
    EXPECT_EQ(sender->readLine(), "RESULT 42");
    EXPECT_EQ(poster->readLine(), "OK");
}

INSTANTIATE_TEST_SUITE_P(Dispatchers, QtNotifierTest,
                         ::testing::Values(Dispatcher{"QEventDispatcherGlib", false},
                                           Dispatcher{"QEventDispatcherUNIX", true}),
                         dispatcherName);

} // namespace
} // namespace orvane::platform::winmsg
