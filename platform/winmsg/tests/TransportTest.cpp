// Delivery to endpoints that go away or are made anew under the same name.

#include "Transport.h"

#include "TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace orvane::platform::winmsg {
namespace {

using namespace testing;

std::vector<std::byte> datagram(char tag) {
    return std::vector<std::byte>(8, std::byte(tag));
}

// The first byte of the next datagram on `fd`, or 0 when none comes.
char nextTag(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) {
        return 0;
    }
    Transport::Received received;
    if (!Transport::receive(fd, received) || received.size == 0) {
        return 0;
    }
    return static_cast<char>(received.bytes()[0]);
}

TEST(Transport, PostsFollowAnEndpointMadeAnewUnderTheSameName) {
    TempFolder temp;
    const std::string path = temp.path().string() + "/w1";
    auto first = Transport::bind(path);
    ASSERT_TRUE(first);
    ASSERT_TRUE(Transport::post(path, datagram('a'), Clock::now() + kDeadline));
    EXPECT_EQ(nextTag(first.value.get()), 'a');

    first.value.reset();
    ::unlink(path.c_str());
    auto second = Transport::bind(path);
    ASSERT_TRUE(second);
    ASSERT_TRUE(Transport::post(path, datagram('b'), Clock::now() + kDeadline));
    EXPECT_EQ(nextTag(second.value.get()), 'b');
}

TEST(Transport, APostToAnEndpointThatDiedFails) {
    TempFolder temp;
    const std::string path = temp.path().string() + "/w1";
    auto endpoint = Transport::bind(path);
    ASSERT_TRUE(endpoint);
    ASSERT_TRUE(Transport::post(path, datagram('a'), Clock::now() + kDeadline));
    endpoint.value.reset(); // the file stays, as after a crash
    EXPECT_EQ(Transport::post(path, datagram('b'), Clock::now() + kDeadline).error, ECONNREFUSED);
    EXPECT_EQ(Transport::probe(path), ECONNREFUSED);
    ::unlink(path.c_str());
    EXPECT_EQ(Transport::post(path, datagram('c'), Clock::now() + kDeadline).error, ENOENT);
    EXPECT_EQ(Transport::probe(path), ENOENT);
}

} // namespace
} // namespace orvane::platform::winmsg
