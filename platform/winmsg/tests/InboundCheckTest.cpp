// What a window accepts from another process. Datagrams are written by hand
// and sent through the window's real endpoint; a valid marker sent after each
// one proves the loop has seen it.

#include "Datagram.h"
#include "RegisteredNames.h"
#include "RuntimeLayout.h"
#include "TestSupport.h"
#include "Transport.h"

#include <cerrno>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <orvane/platform/winmsg/MessageLoop.h>
#include <orvane/platform/winmsg/Messaging.h>
#include <orvane/platform/winmsg/RegisteredMessages.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

using namespace testing;

constexpr Uint kMarker = WM_USER + 99;

class InboundCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto created = MessageLoop::create();
        ASSERT_TRUE(created);
        loop = std::move(created.value);
        auto made = loop->createWindow("OrvaneOSWatcher", recordInto(log, 1));
        ASSERT_TRUE(made) << made.error;
        window = std::move(made.value);
        path = RuntimeLayout(runtime.folder()).windowPath(window.hwnd());
    }

    DatagramHeader validPost() const {
        DatagramHeader header;
        header.type = DatagramType::post;
        header.target = window.hwnd();
        header.message = WM_USER + 1;
        header.wParam = 7;
        return header;
    }

    Status deliver(const std::vector<std::byte>& bytes) {
        return Transport::post(path, bytes, Clock::now() + kDeadline);
    }

    Status deliver(const DatagramHeader& header, std::size_t payload = 0) {
        return deliver(*Datagram::encode(header, std::vector<std::byte>(payload)));
    }

    // Sends the marker and returns everything that arrived up to it.
    std::vector<Recorded> receivedBeforeMarker() {
        DatagramHeader marker = validPost();
        marker.message = kMarker;
        EXPECT_TRUE(deliver(marker));
        EXPECT_TRUE(
            pumpUntil(*loop, [&] { return !log.empty() && log.back().message == kMarker; }));
        std::vector<Recorded> before(log.begin(), log.end() - (log.empty() ? 0 : 1));
        log.clear();
        return before;
    }

    RuntimeScope runtime;
    std::unique_ptr<MessageLoop> loop;
    std::vector<Recorded> log;
    Window window;
    std::string path;
};

TEST_F(InboundCheckTest, OnlyWellFormedWelcomeDatagramsAreDelivered) {
    const Uint orvane = registerWindowMessage("orvane");
    ASSERT_NE(orvane, 0u);
    struct Case {
        const char* name;
        std::function<std::vector<std::byte>(DatagramHeader)> make;
        bool delivered;
    };
    auto encode = [](const DatagramHeader& h, std::size_t payload = 0) {
        return *Datagram::encode(h, std::vector<std::byte>(payload, std::byte{'x'}));
    };
    auto with = [&](const std::function<void(DatagramHeader&)>& change, std::size_t payload = 0) {
        return [change, payload, encode](DatagramHeader h) {
            change(h);
            return encode(h, payload);
        };
    };
    auto damaged = [encode](const std::function<void(std::vector<std::byte>&)>& damage) {
        return [damage, encode](DatagramHeader h) {
            auto bytes = encode(h);
            damage(bytes);
            return bytes;
        };
    };
    const Case cases[] = {
        {"a plain hook message", with([](auto&) {}), true},
        {"the ready broadcast", with([&](auto& h) {
             h.message = orvane;
             h.nameHash = RegisteredNames::hash("orvane");
         }),
         true},
        {"a registered number under another name", with([&](auto& h) {
             h.message = orvane;
             h.nameHash = RegisteredNames::hash("not-orvane");
         }),
         false},
        {"a registered number nobody here registered", with([](auto& h) { h.message = 0xc001; }),
         false},
        {"WM_CLOSE", with([](auto& h) { h.message = 0x0010; }), false},
        {"WM_TIMER", with([](auto& h) { h.message = WM_TIMER; }), false},
        {"above the message range", with([](auto& h) { h.message = 0x10000; }), false},
        {"copy-data posted instead of sent", with([](auto& h) { h.message = WM_COPYDATA; }, 8),
         false},
        {"bytes on a plain post", with([](auto&) {}, 8), false},
        {"a reply nobody asked for", with([](auto& h) { h.type = DatagramType::reply; }), false},
        {"addressed to another window", with([](auto& h) { h.target += 1; }), false},
        {"header cut short", damaged([](auto& b) { b.resize(Datagram::kHeaderSize - 8); }), false},
        {"payload length lies", damaged([](auto& b) { b[48] = std::byte{64}; }), false},
        {"bad magic", damaged([](auto& b) { b[1] = std::byte{0}; }), false},
        {"over 64 KiB",
         [&](DatagramHeader h) {
             h.message = WM_COPYDATA;
             h.type = DatagramType::send;
             auto b = encode(h);
             b.resize(kMaxDatagramSize + 16);
             return b;
         },
         false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(deliver(c.make(validPost()))) << c.name;
        const auto before = receivedBeforeMarker();
        EXPECT_EQ(before.size(), c.delivered ? 1u : 0u) << c.name;
    }
}

TEST_F(InboundCheckTest, SentMessagesAreHandledBeforePostedOnes) {
    ASSERT_TRUE(deliver(validPost()));
    // A sender of our own, so the send can be queued before the loop runs.
    UniqueFd sender(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    int on = 1;
    ::setsockopt(sender.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on));
    sockaddr_un self{};
    self.sun_family = AF_UNIX;
    ASSERT_EQ(::bind(sender.get(), reinterpret_cast<sockaddr*>(&self), sizeof(sa_family_t)), 0);
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    path.copy(target.sun_path, sizeof(target.sun_path) - 1);
    ASSERT_EQ(::connect(sender.get(), reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0);
    DatagramHeader send = validPost();
    send.type = DatagramType::send;
    send.message = WM_USER + 2;
    send.sequence = 77;
    const auto bytes = *Datagram::encode(send, {});
    ASSERT_EQ(::send(sender.get(), bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));

    EXPECT_TRUE(pumpUntil(*loop, [&] { return log.size() == 2; }));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_USER + 2u);
    EXPECT_TRUE(log[0].sent);
    EXPECT_EQ(log[1].message, WM_USER + 1u);

    Transport::Received reply;
    pollfd p{sender.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1);
    ASSERT_TRUE(Transport::receive(sender.get(), reply));
    const auto header = Datagram::decode(reply.bytes());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, DatagramType::reply);
    EXPECT_EQ(header->sequence, 77u);
    EXPECT_EQ(header->lParam, 1);
}

TEST_F(InboundCheckTest, ADatagramFromAnotherUserIsDropped) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to send as another user";
    }
    // Let the other user reach the endpoint; the window is already up, so
    // the folder check has been passed.
    const std::string temp = runtime.folder().substr(0, runtime.folder().rfind('/'));
    ASSERT_EQ(::chmod(temp.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(runtime.folder().c_str(), 0711), 0);
    ASSERT_EQ(::chmod((runtime.folder() + "/w").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    const auto bytes = *Datagram::encode(validPost(), {});
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 &&
                             ::setresgid(65534, 65534, 65534) == 0 &&
                             ::setresuid(65534, 65534, 65534) == 0;
        if (!dropped) {
            ::_exit(100);
        }
        ::_exit(Transport::post(path, bytes, Clock::now() + kDeadline).error);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not send at all";
    EXPECT_TRUE(receivedBeforeMarker().empty());
}

} // namespace
} // namespace orvane::platform::winmsg
