// A loop's intake from other processes: bounded in bytes as well as in
// messages, with what is left waiting in the socket and its senders refused
// once their wait runs out.

#include "MessageIntake.h"

#include "Datagram.h"
#include "TestSupport.h"
#include "Transport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

namespace orvane::platform::winmsg {
namespace {

using namespace std::chrono_literals;

TEST(MessageIntake, LargePostsStopBeingTakenOnceTheQueuedBytesReachTheLimit) {
    testing::TempFolder temp;
    const std::string path = temp.path().string() + "/endpoint";
    auto bound = Transport::bind(path);
    ASSERT_TRUE(bound) << bound.error;
    const auto socket = std::make_shared<UniqueFd>(std::move(bound.value));

    constexpr Hwnd kTarget = 0x100101;
    constexpr std::size_t kPayload = 60 * 1024;
    const IntakeLimits limits{10000, 4 * kPayload};
    MessageIntake intake(limits);
    DatagramHeader header;
    header.type = DatagramType::thread;
    header.target = kTarget;
    header.message = WM_USER + 1;
    const auto datagram = Datagram::encode(header, std::vector<std::byte>(kPayload));
    ASSERT_TRUE(datagram);

    constexpr int kPosts = 12;
    std::atomic<int> refused{0};
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < kPosts; ++i) {
            if (!Transport::post(path, *datagram, Clock::now() + 300ms)) {
                ++refused;
            }
        }
        done = true;
    });
    while (!done) {
        pollfd p{socket->get(), POLLIN, 0};
        ::poll(&p, 1, 10);
        intake.drainWindow(kTarget, socket);
    }
    sender.join();

    EXPECT_TRUE(intake.full());
    EXPECT_LE(intake.queuedBytes(), limits.bytes + kPayload);
    EXPECT_GT(refused.load(), 0) << "senders wait for room, then fail";

    // Handling the queued messages makes room for what waited in the socket.
    int handled = 0;
    while (auto m = intake.takePosted()) {
        EXPECT_EQ(m->message.data.size(), kPayload);
        ++handled;
    }
    EXPECT_EQ(intake.queuedBytes(), 0u);
    intake.drainWindow(kTarget, socket);
    EXPECT_GT(intake.queuedBytes(), 0u);
    EXPECT_LT(handled, kPosts);
}

} // namespace
} // namespace orvane::platform::winmsg
