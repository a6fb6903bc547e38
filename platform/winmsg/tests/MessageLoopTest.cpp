// One process, several threads: the loop's queue, local delivery between
// threads, timers and the descriptor that other event loops watch.

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <poll.h>
#include <sys/epoll.h>
#include <thread>
#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

using namespace testing;

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = MessageLoop::create();
        ASSERT_TRUE(created) << created.error;
        loop = std::move(created.value);
        auto made = loop->createWindow("OrvaneTestWindow", recordInto(log, 42));
        ASSERT_TRUE(made) << made.error;
        window = std::move(made.value);
    }

    RuntimeScope runtime;
    std::unique_ptr<MessageLoop> loop;
    std::vector<Recorded> log;
    Window window;
};

TEST_F(MessageLoopTest, OneLoopPerThread) {
    EXPECT_EQ(MessageLoop::current(), loop.get());
    EXPECT_EQ(MessageLoop::create().error, EEXIST);
    std::thread other([] {
        auto second = MessageLoop::create();
        EXPECT_TRUE(second);
        EXPECT_EQ(MessageLoop::current(), second.value.get());
    });
    other.join();
}

TEST_F(MessageLoopTest, PostsFromOtherThreadsArriveInOrderAndWakeAnOuterEpoll) {
    constexpr int kPerThread = 200;
    auto poster = [&](Uint message) {
        for (int i = 0; i < kPerThread; ++i) {
            EXPECT_TRUE(postMessage(window.hwnd(), message, static_cast<WParam>(i), 0));
        }
    };
    std::thread a(poster, WM_USER + 1);
    std::thread b(poster, WM_USER + 2);
    // As in a program's own epoll loop: the loop's descriptor inside another set.
    const int outer = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event watch{};
    watch.events = EPOLLIN;
    ASSERT_EQ(::epoll_ctl(outer, EPOLL_CTL_ADD, loop->fd(), &watch), 0);
    epoll_event ready{};
    EXPECT_EQ(::epoll_wait(outer, &ready, 1, 20000), 1);
    ::close(outer);
    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 2 * kPerThread; }));
    a.join();
    b.join();
    WParam next[2] = {0, 0};
    for (const auto& r : log) {
        ASSERT_TRUE(r.message == WM_USER + 1 || r.message == WM_USER + 2);
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.wParam, next[r.message - WM_USER - 1]++);
    }
}

TEST_F(MessageLoopTest, ProcessPendingHandsBackAfterABatchAndStaysReadableWhileWorkIsLeft) {
    constexpr std::size_t kPosted = 2000;
    for (std::size_t i = 0; i < kPosted; ++i) {
        ASSERT_TRUE(postMessage(window.hwnd(), WM_USER + 1, i, 0));
    }
    EXPECT_TRUE(loop->processPending());
    EXPECT_GT(log.size(), 0u);
    EXPECT_LT(log.size(), kPosted) << "one call must not handle an unbounded flood";
    for (std::size_t calls = 1; log.size() < kPosted && calls < kPosted; ++calls) {
        pollfd p{loop->fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 0), 1) << "work is left, so the descriptor must say so";
        loop->processPending();
    }
    ASSERT_EQ(log.size(), kPosted);
    for (std::size_t i = 0; i < kPosted; ++i) {
        EXPECT_EQ(log[i].wParam, i);
    }
}

TEST_F(MessageLoopTest, SendFromAnotherThreadReturnsTheProcedureResult) {
    std::atomic<bool> done{false};
    Result<LResult> result;
    std::thread sender([&] {
        result = sendMessage(window.hwnd(), WM_USER + 3, 1, 2);
        done = true;
        // Wakes the loop, which cannot see `done` change.
        EXPECT_TRUE(postMessage(window.hwnd(), WM_USER + 50, 0, 0));
    });
    EXPECT_TRUE(pumpUntil(*loop, [&] { return done.load(); }));
    sender.join();
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.value, 42);
    ASSERT_GE(log.size(), 1u);
    EXPECT_TRUE(log[0].sent);
}

TEST_F(MessageLoopTest, SendOnTheOwningThreadCallsTheProcedureAtOnce) {
    const auto result = sendCopyData(window.hwnd(), 9, 0x20, bytesOf(u"C:\\a.doc"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.value, 42);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].message, WM_COPYDATA);
    EXPECT_EQ(log[0].kind, 0x20u);
    EXPECT_EQ(log[0].data, bytesOf(u"C:\\a.doc"));
}

TEST_F(MessageLoopTest, SendToALoopThatDoesNotPumpTimesOut) {
    Result<LResult> result;
    std::thread sender([&] { result = sendMessage(window.hwnd(), WM_USER + 4, 0, 0, 50); });
    sender.join();
    EXPECT_EQ(result.error, ETIMEDOUT);
    // The late message is still handled; nobody waits for its result.
    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 1; }));
}

TEST_F(MessageLoopTest, ThreadMessageCarriesItsPayload) {
    std::vector<Recorded> threadLog;
    loop->setThreadMessageHandler(recordInto(threadLog));
    const auto path = bytesOf(u"/home/u/Project.ovn");
    std::thread other([&] {
        EXPECT_TRUE(
            postThreadMessage(window.hwnd(), 1029, 0, static_cast<LParam>(path.size()), path));
    });
    other.join();
    EXPECT_TRUE(pumpUntil(*loop, [&] { return !threadLog.empty(); }));
    ASSERT_EQ(threadLog.size(), 1u);
    EXPECT_EQ(threadLog[0].hwnd, 0u);
    EXPECT_EQ(threadLog[0].message, 1029u);
    EXPECT_EQ(threadLog[0].data, path);
    EXPECT_TRUE(log.empty());
}

TEST_F(MessageLoopTest, AHandlerKeepsItsBytesAcrossANestedLoop) {
    const auto outer = bytesOf(u"/home/u/first-document.ovn");
    const auto inner = bytesOf(u"/x");
    std::vector<std::byte> seenAfterNestedLoop;
    std::vector<Recorded> innerLog;
    loop->setThreadMessageHandler([&](const Message& m) {
        if (m.wParam == 2) {
            innerLog.push_back({});
            return;
        }
        // A modal dialog would run a loop like this one inside the handler.
        EXPECT_TRUE(postThreadMessage(window.hwnd(), 1029, 2, 0, inner));
        EXPECT_TRUE(pumpUntil(*loop, [&] { return !innerLog.empty(); }));
        seenAfterNestedLoop.assign(m.data.begin(), m.data.end());
    });
    ASSERT_TRUE(postThreadMessage(window.hwnd(), 1029, 1, 0, outer));
    EXPECT_TRUE(pumpUntil(*loop, [&] { return !seenAfterNestedLoop.empty(); }));
    EXPECT_EQ(seenAfterNestedLoop, outer);
}

TEST_F(MessageLoopTest, TimersPostWmTimerWithTheirIdUntilKilled) {
    ASSERT_TRUE(loop->setTimer(window.hwnd(), 12, 5));
    ASSERT_TRUE(loop->setTimer(window.hwnd(), 13, 5));
    auto ticks = [&](WParam id) {
        return std::count_if(log.begin(), log.end(), [&](const Recorded& r) {
            return r.message == WM_TIMER && r.wParam == id;
        });
    };
    EXPECT_TRUE(pumpUntil(*loop, [&] { return ticks(12) >= 2 && ticks(13) >= 1; }));
    loop->killTimer(window.hwnd(), 12);
    const auto before = ticks(12);
    // Timer 13 ticking on shows time passing; 12 stays quiet.
    const auto goal = ticks(13) + 3;
    EXPECT_TRUE(pumpUntil(*loop, [&] { return ticks(13) >= goal; }));
    EXPECT_EQ(ticks(12), before);
    EXPECT_EQ(loop->setTimer(0x12345, 1, 5).error, EINVAL);
    EXPECT_EQ(loop->setTimer(window.hwnd(), 1, 0).error, EINVAL);
}

TEST_F(MessageLoopTest, QuitEndsTheLoopAfterQueuedPosts) {
    ASSERT_TRUE(postMessage(window.hwnd(), WM_USER + 5, 0, 0));
    loop->postQuitMessage(3);
    EXPECT_EQ(loop->run(), 3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(loop->processPending());
}

TEST_F(MessageLoopTest, ADestroyedWindowIsGone) {
    const Hwnd hwnd = window.hwnd();
    EXPECT_EQ(findWindow("orvanetestwindow"), hwnd);
    EXPECT_TRUE(isWindow(hwnd));
    window.reset();
    EXPECT_FALSE(isWindow(hwnd));
    EXPECT_EQ(findWindow("OrvaneTestWindow"), 0u);
    EXPECT_FALSE(postMessage(hwnd, WM_USER + 1, 0, 0));
    EXPECT_FALSE(sendMessage(hwnd, WM_USER + 1, 0, 0));
}

TEST_F(MessageLoopTest, AProcedureMayDestroyItsOwnWindow) {
    Window second;
    auto made = loop->createWindow("OrvaneSelfDestroying", [&](const Message&) {
        second.reset();
        return LResult{1};
    });
    ASSERT_TRUE(made);
    second = std::move(made.value);
    const Hwnd hwnd = second.hwnd();
    ASSERT_TRUE(postMessage(hwnd, WM_USER + 1, 0, 0));
    ASSERT_TRUE(postMessage(hwnd, WM_USER + 2, 0, 0));
    EXPECT_TRUE(pumpUntil(*loop, [&] { return !isWindow(hwnd); }));
    loop->postQuitMessage(0);
    EXPECT_EQ(loop->run(), 0);
}

TEST_F(MessageLoopTest, HandlesAreThisProcessesPidAndASmallIndex) {
    EXPECT_EQ(window.hwnd() >> 8, static_cast<Hwnd>(::getpid()));
    EXPECT_NE(window.hwnd() & 0xff, 0u);
    EXPECT_LT(window.hwnd(), Hwnd{1} << 31);
}

TEST_F(MessageLoopTest, BadClassNamesAreRefused) {
    EXPECT_EQ(loop->createWindow("", {}).error, EINVAL);
    EXPECT_EQ(loop->createWindow(std::string(101, 'x'), {}).error, EINVAL);
}

} // namespace
} // namespace orvane::platform::winmsg
