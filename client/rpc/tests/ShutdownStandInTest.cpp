// Shutting the server down ends it; this test runs its own stand-in, since
// the call takes the server away.

#include "CountingCatcher.h"
#include "orvane/rpc/VovavAroziRPCProxy.h"
#include "orvane/standin/StandInServer.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvane {
namespace {

using vestrel::Ref;

// Waits, up to the deadline, for the process to end.
bool endsWithin(pid_t pid, int milliseconds) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return false;
    }
    pollfd entry{fd, POLLIN, 0};
    const bool ended = ::poll(&entry, 1, milliseconds) == 1;
    ::close(fd);
    return ended;
}

TEST(ShutdownStandInTest, AShutdownEndsTheServerAndDetachesTheProxy) {
    vestrel::ReleasePool pool;
    standin::StandInServer server;
    int released = 0;
    bool destroyed = false;
    Ref<VovavAroziRPCProxy> proxy = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    proxy->setSignalCatcher(
        std::make_unique<testing::CountingCatcher>(released, destroyed).release());
    ASSERT_EQ(proxy->attachToInterface(server.url().c_str()), nullptr);

    ASSERT_EQ(proxy->shutdownVovavArozi(0), nullptr);
    EXPECT_FALSE(proxy->isAttached());
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(endsWithin(server.pid(), 30000));

    // Nothing is left to ask: the proxy reports the server dead.
    Ref<VovavAroziRPCProxy> fresh = Ref<VovavAroziRPCProxy>::adopt(new VovavAroziRPCProxy);
    EXPECT_NE(fresh->attachToInterface(server.url().c_str()), nullptr);
}

} // namespace
} // namespace orvane
