// Several processes: the test and winmsg_peer children talk through the
// runtime folder the way the system's programs do.

#include "RuntimeLayout.h"
#include "TestSupport.h"
#include "vestrel/HexDigits.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

using namespace testing;

// As the peer prints a block: in full up to 64 bytes, else cut.
std::string hexOf(const std::vector<std::byte>& bytes) {
    constexpr std::size_t kShown = 64;
    std::string text;
    vestrel::appendHex(text, std::span(bytes).first(std::min(bytes.size(), kShown)));
    if (bytes.size() > kShown) {
        text += "...(" + std::to_string(bytes.size()) + ")";
    }
    return text.empty() ? "-" : text;
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = MessageLoop::create();
        ASSERT_TRUE(created);
        loop = std::move(created.value);
    }

    Hwnd openWindow(const char* className) {
        auto made = loop->createWindow(className, recordInto(log, 5));
        EXPECT_TRUE(made) << made.error;
        windows.push_back(std::move(made.value));
        return windows.back().hwnd();
    }

    // A peer serving a window of `className`, already READY.
    std::unique_ptr<PeerProcess> servePeer(const std::string& className,
                                           std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"serve", "--class", className};
        args.insert(args.end(), extra.begin(), extra.end());
        auto peer = PeerProcess::start(args);
        EXPECT_TRUE(peer);
        if (peer && peer->waitReady() == 0) {
            ADD_FAILURE() << "peer did not get ready";
        }
        return peer;
    }

    // A window whose process died without cleaning up.
    Hwnd staleWindow(const std::string& className) {
        auto peer = servePeer(className);
        const Hwnd hwnd = findWindow(className);
        peer->kill();
        return hwnd;
    }

    // Stops the peer's window procedure inside a message.
    static bool makeHang(PeerProcess& peer, Hwnd hwnd) {
        return postMessage(hwnd, 0x405, 0, 0) && peer.readLineStartingWith("HANGING");
    }

    std::string windowPath(Hwnd hwnd) const {
        return RuntimeLayout(runtime.folder()).windowPath(hwnd);
    }

    RuntimeScope runtime;
    std::unique_ptr<MessageLoop> loop;
    std::vector<Recorded> log;
    std::vector<Window> windows;
};

// A program that ends the process behind a window must find the right one.
TEST_F(ProcessTest, AWindowNamesTheProcessThatMadeIt) {
    auto peer = servePeer("OrvaneOSWatcher");
    const Hwnd theirs = findWindow("OrvaneOSWatcher");
    const Hwnd ours = openWindow("OrvaneOneAndOnly");
    EXPECT_EQ(windowProcessId(theirs), static_cast<std::uint32_t>(peer->pid()));
    EXPECT_EQ(windowProcessId(ours), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(windowProcessId(0), 0u);
}

TEST_F(ProcessTest, ThousandPostsArriveInOrder) {
    const Hwnd hwnd = openWindow("OrvaneOSWatcher");
    auto sender = PeerProcess::start(
        {"post", "--to", std::to_string(hwnd), "0x401", "0", "0", "--count", "1000"});
    ASSERT_TRUE(sender);
    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 1000; }));
    EXPECT_EQ(sender->readLine(), "OK");
    ASSERT_EQ(log.size(), 1000u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        ASSERT_EQ(log[i].message, WM_USER + 1);
        ASSERT_EQ(log[i].wParam, i);
    }
}

TEST_F(ProcessTest, TwoSendersOneReceiver) {
    openWindow("OrvaneOSWatcher");
    auto first = PeerProcess::start(
        {"post", "--class", "OrvaneOSWatcher", "1025", "0", "1", "--count", "300"});
    auto second = PeerProcess::start(
        {"post", "--class", "OrvaneOSWatcher", "1032", "0", "2", "--count", "300"});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 600; }));
    EXPECT_EQ(first->readLine(), "OK");
    EXPECT_EQ(second->readLine(), "OK");
    WParam next1025 = 0;
    WParam next1032 = 0;
    for (const auto& r : log) {
        ASSERT_TRUE(r.message == 1025 || r.message == 1032) << r.message;
        WParam& next = r.message == 1025 ? next1025 : next1032;
        EXPECT_EQ(r.wParam, next++);
        EXPECT_EQ(r.lParam, r.message == 1025 ? 1 : 2);
    }
    EXPECT_EQ(next1025, 300u);
    EXPECT_EQ(next1032, 300u);

    // Sends from two processes, each waiting for its own result.
    auto sendA = PeerProcess::start({"send", "--class", "OrvaneOSWatcher", "1027", "1", "2"});
    auto sendB = PeerProcess::start({"send", "--class", "OrvaneOSWatcher", "1028", "3", "4"});
    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 602; }));
    EXPECT_EQ(sendA->readLine(), "RESULT 5");
    EXPECT_EQ(sendB->readLine(), "RESULT 5");
}

TEST_F(ProcessTest, CopyDataOfEveryKindReachesThePeerAndItsReplyComesBack) {
    auto peer = servePeer("OrvaneOSWatcher");
    const Hwnd hwnd = findWindow("OrvaneOSWatcher");
    ASSERT_NE(hwnd, 0u);
    struct Case {
        std::uint32_t kind;
        std::vector<std::byte> bytes;
    };
    std::vector<std::byte> itemRecord{std::byte{2},  std::byte{0}, std::byte{0}, std::byte{0},
                                      std::byte{43}, std::byte{0}, std::byte{0}, std::byte{0},
                                      std::byte{0},  std::byte{0}};
    const Case cases[] = {
        {5, bytesOf(std::u16string(u"first.doc\0", 10))},
        {4, bytesOf(std::u16string(u"second.doc\0", 11))},
        {6, {}},
        {8, itemRecord},
        {0x10, bytesOf(std::u16string(u"Jane Doe\0", 9))},
        {0x20, bytesOf(std::u16string(u"/home/u/a.txt\0", 14))},
        {0x40, bytesOf(std::u16string(u"Report\0", 7))},
        {0x80, std::vector<std::byte>(34, std::byte{1})},
        {0x80, std::vector<std::byte>(kMaxDatagramSize - 56, std::byte{7})},
    };
    for (const auto& c : cases) {
        const auto result = sendCopyData(hwnd, 0x2a, c.kind, c.bytes);
        ASSERT_TRUE(result) << "kind " << c.kind << ": " << result.error;
        EXPECT_EQ(result.value, static_cast<LResult>(c.bytes.size())) << "kind " << c.kind;
        EXPECT_EQ(peer->readLine(), "COPYDATA " + std::to_string(hwnd) + " " +
                                        std::to_string(c.kind) + " 42 " + hexOf(c.bytes));
    }
    EXPECT_EQ(sendCopyData(hwnd, 0, 0x20, std::vector<std::byte>(kMaxDatagramSize)).error,
              EMSGSIZE);
}

TEST_F(ProcessTest, SecondInstanceHandsItsDocumentPathOverAsAThreadMessage) {
    auto first = servePeer("OrvaneOneAndOnly");
    const Hwnd hwnd = findWindow("OrvaneOneAndOnly");
    ASSERT_NE(hwnd, 0u);
    const auto path = bytesOf(std::u16string(u"/home/u/Plan.ovn\0", 17));
    ASSERT_TRUE(postThreadMessage(hwnd, 1029, 0, static_cast<LParam>(path.size()), path));
    EXPECT_EQ(first->readLine(), "THREAD 1029 0 34 " + hexOf(path));
}

TEST_F(ProcessTest, MainWindowMessagesAndTheReadyBroadcastReachThePeer) {
    auto peer = servePeer("DMUI_CMessageLegendFrame", {"--register", "orvane"});
    const Hwnd hwnd = findWindow("DMUI_CMessageLegendFrame");
    for (Uint message = 1025; message <= 1032; ++message) {
        ASSERT_TRUE(postMessage(hwnd, message, 1, 0));
        EXPECT_EQ(peer->readLine(),
                  "POST " + std::to_string(hwnd) + " " + std::to_string(message) + " 1 0");
    }
    const Uint orvane = registerWindowMessage("orvane");
    const auto reached = broadcastPost(orvane, 0x1234, 0x4321);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached.value, 1);
    EXPECT_EQ(peer->readLine(),
              "POST " + std::to_string(hwnd) + " " + std::to_string(orvane) + " 4660 17185");
    // A message this process never registered cannot be sent by number.
    EXPECT_EQ(postMessage(hwnd, 0xc001, 0, 0).error, EINVAL);
    // Nor can messages that another process would drop.
    EXPECT_EQ(postMessage(hwnd, 0x0010, 0, 0).error, EINVAL);
}

TEST_F(ProcessTest, ABusyReceiverNeverHangsItsSenders) {
    auto peer = servePeer("OrvaneOSWatcher", {"--hang-on", "0x405"});
    const Hwnd hwnd = findWindow("OrvaneOSWatcher");
    ASSERT_TRUE(makeHang(*peer, hwnd));
    EXPECT_EQ(sendMessage(hwnd, WM_USER + 1, 0, 0, 100).error, ETIMEDOUT);
    EXPECT_EQ(sendCopyData(hwnd, 0, 0x20, bytesOf(u"x"), 100).error, ETIMEDOUT);

    // Its queue fills up; a post then gives up after the default timeout,
    // and a broadcast passes it by without waiting.
    Status status;
    for (int posted = 0; status && posted < 100000; ++posted) {
        status = postMessage(hwnd, WM_USER + 1, 0, 0);
    }
    EXPECT_EQ(status.error, ETIMEDOUT);
    auto other = servePeer("OrvaneOther", {"--register", "orvane"});
    const auto reached = broadcastPost(registerWindowMessage("orvane"), 0x1234, 0x4321);
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached.value, 1);
    EXPECT_TRUE(other->readLineStartingWith("POST "));
    peer->closeStdin();
    EXPECT_EQ(peer->wait(), 0);
}

TEST_F(ProcessTest, ALateReplyIsNotTakenForTheAnswerToTheNextSend) {
    auto peer = servePeer("OrvaneOSWatcher", {"--hang-on", "0x405"});
    const Hwnd hwnd = findWindow("OrvaneOSWatcher");
    ASSERT_TRUE(makeHang(*peer, hwnd));
    EXPECT_EQ(sendMessage(hwnd, WM_USER + 1, 1, 1, 100).error, ETIMEDOUT);
    peer->writeLine("go");
    // The peer now answers the first send (2) too late, then this one (20).
    const auto result = sendMessage(hwnd, WM_USER + 2, 10, 10);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.value, 20);
}

TEST_F(ProcessTest, BroadcastReachesTwoReceiversAndSkipsAStaleEndpoint) {
    auto a = servePeer("OrvaneOSWatcher", {"--register", "orvane"});
    auto b = servePeer("DMUI_CMessageLegendFrame", {"--register", "orvane"});
    const Hwnd stale = staleWindow("OrvaneStale");
    ASSERT_NE(stale, 0u);
    ASSERT_TRUE(exists(windowPath(stale)));
    const auto reached = broadcastPost(registerWindowMessage("orvane"), 0x1234, 0x4321);
    ASSERT_TRUE(reached) << reached.error;
    EXPECT_EQ(reached.value, 2);
    EXPECT_TRUE(a->readLineStartingWith("POST "));
    EXPECT_TRUE(b->readLineStartingWith("POST "));
    EXPECT_FALSE(exists(windowPath(stale)));

    // The same from another process, as the data server's notifier does it.
    EXPECT_EQ(runPeer({"broadcast", "reg:orvane", "0x1234", "0x4321"}), "REACHED 2");
}

TEST_F(ProcessTest, FindWindowSkipsAndRemovesAStaleEntry) {
    const Hwnd stale = staleWindow("OrvaneOSWatcher");
    ASSERT_NE(stale, 0u);
    const auto layout = RuntimeLayout(runtime.folder());
    const std::string entry = layout.classEntry(*layout.classFolder("OrvaneOSWatcher"), stale);
    ASSERT_TRUE(exists(entry));
    EXPECT_EQ(findWindow("OrvaneOSWatcher"), 0u);
    EXPECT_FALSE(exists(entry));
    EXPECT_FALSE(exists(windowPath(stale)));
    EXPECT_EQ(postMessage(stale, WM_USER + 1, 0, 0).error, ENOENT);

    const Hwnd staleAgain = staleWindow("OrvaneOSWatcher");
    auto live = servePeer("OrvaneOSWatcher");
    const Hwnd found = findWindow("OrvaneOSWatcher");
    EXPECT_NE(found, 0u);
    EXPECT_NE(found, staleAgain);
    EXPECT_TRUE(isWindow(found));
    EXPECT_FALSE(isWindow(staleAgain));
}

TEST_F(ProcessTest, ThePeerSignalsIdleOnceThroughTheInheritedPipe) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    auto peer = PeerProcess::start({"serve", "--class", "OrvaneOSWatcher"}, pipe[1],
                                   {{"ORVANE_IDLE_FD", std::to_string(pipe[1])}});
    ::close(pipe[1]);
    ASSERT_TRUE(peer);
    pollfd p{pipe[0], POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    char buffer[4];
    EXPECT_EQ(::read(pipe[0], buffer, sizeof(buffer)), 1);
    // The child closed its end after the byte: end of file, not a second byte.
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    EXPECT_EQ(::read(pipe[0], buffer, sizeof(buffer)), 0);
    ::close(pipe[0]);
}

TEST_F(ProcessTest, AnIdleVariableThatNamesNoPipeOrAStandardStreamIsLeftAlone) {
    TempFolder temp;
    const std::string file = temp.path().string() + "/data";
    const int fd = ::open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // "1" is the peer's standard output, a pipe to this test: the byte must
    // not land there, nor may the stream be closed.
    for (const std::string& value :
         {std::to_string(fd), std::string("250"), std::string("x7"), std::string("1")}) {
        SCOPED_TRACE(value);
        auto peer = PeerProcess::start({"serve", "--class", "OrvaneOSWatcher"}, fd,
                                       {{"ORVANE_IDLE_FD", value}});
        ASSERT_TRUE(peer);
        const Hwnd hwnd = peer->waitReady();
        // A round trip shows the peer's loop has been idle and is still well.
        const auto result = sendMessage(hwnd, WM_USER + 1, 2, 3);
        ASSERT_TRUE(result);
        EXPECT_EQ(result.value, 5);
        const auto line = peer->readLineStartingWith("SEND");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->find('\x01'), std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(file), 0u);
    }
    ::close(fd);
}

} // namespace
} // namespace orvane::platform::winmsg
