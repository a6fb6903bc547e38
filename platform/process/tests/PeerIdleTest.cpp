#include "orvane/platform/process/Process.h"
#include "vestrel/testing/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orvane::platform::process;
using namespace std::chrono_literals;

// The peer serves until its standard input ends; the test's own stdin (which
// the peer inherits) is replaced by a pipe that stays open until the end.
TEST(PeerIdle, WaitUntilIdleSucceedsAgainstTheMessageLayerPeer) {
    vestrel::testing::TempFolder runtime;
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    int savedStdin = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    ASSERT_EQ(::dup2(input[0], STDIN_FILENO), STDIN_FILENO);

    SpawnOptions options;
    options.environment = {{"ORVANE_RUNTIME_DIR", runtime.path().string()}};
    options.standardOutput = Stream::null;
    options.readinessSignal = true;
    Process peer;
    auto error = Process::spawn(WINMSG_PEER, {"serve", "--class", "OrvaneForeturn"}, options, peer);
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
    ASSERT_FALSE(error) << error.message();

    EXPECT_EQ(peer.waitUntilIdle(20s), IdleResult::idle);
    EXPECT_TRUE(peer.running()) << "idle, not gone";
    EXPECT_EQ(peer.terminate(5s), (ExitStatus{true, SIGTERM}));

    ::close(input[0]);
    ::close(input[1]);
}
