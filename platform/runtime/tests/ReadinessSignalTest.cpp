#include "orvane/platform/runtime/ReadinessSignal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace orvane::platform {
namespace {

struct Pipe {
    Pipe() {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe(ends), 0);
        read.reset(ends[0]);
        write.reset(ends[1]);
    }
    UniqueFd read;
    UniqueFd write;
};

TEST(ReadinessSignal, TakesOnlyAnOpenPipeAboveTheStandardStreams) {
    Pipe pipe;
    UniqueFd file(::open("/dev/null", O_RDONLY));
    struct Case {
        std::string value;
        bool pending;
    };
    const Case cases[] = {
        {"", false},
        {"abc", false},
        {"5x", false},
        {"-1", false},
        {"0", false}, // a standard stream is never the pipe, whatever it is
        {"1", false},
        {"2", false},
        {"99999", false},
        {std::to_string(file.get()), false}, // open, but not a pipe
        {std::to_string(pipe.write.get()), true},
    };
    for (const auto& c : cases) {
        ReadinessSignal signal(c.value.c_str());
        EXPECT_EQ(signal.pending(), c.pending) << "'" << c.value << "'";
        if (signal.pending()) {
            pipe.write.release(); // the signal owns it now
            EXPECT_EQ(::fcntl(std::stoi(c.value), F_GETFD), FD_CLOEXEC);
        }
    }
    EXPECT_FALSE(ReadinessSignal(nullptr).pending());
}

TEST(ReadinessSignal, WritesOneByteOnceThenThePipeEnds) {
    Pipe pipe;
    ReadinessSignal signal(std::to_string(pipe.write.release()).c_str());
    ASSERT_TRUE(signal.pending());

    signal.signal();
    signal.signal();
    EXPECT_FALSE(signal.pending());
    char buffer[4];
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), 1);
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), 0) << "write end closed";
}

// The byte waits for the last release: a starter that reads it finds the
// held work done.
TEST(ReadinessSignal, AHeldSignalIsSentByTheLastRelease) {
    Pipe pipe;
    ReadinessSignal signal(std::to_string(pipe.write.release()).c_str());
    ASSERT_EQ(::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK), 0);
    char buffer[4];
    signal.hold();
    signal.hold();
    signal.signal();
    signal.release();
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), -1) << "sent while still held";
    EXPECT_TRUE(signal.pending());
    signal.release();
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), 1);
    EXPECT_FALSE(signal.pending());
    signal.release(); // one more release sends nothing and breaks nothing
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), 0) << "write end closed";
}

TEST(ReadinessSignal, AWithdrawnSignalEndsThePipeWithoutTheByte) {
    Pipe pipe;
    ReadinessSignal signal(std::to_string(pipe.write.release()).c_str());
    signal.withdraw();
    signal.signal();
    char buffer[4];
    EXPECT_EQ(::read(pipe.read.get(), buffer, sizeof buffer), 0);
}

} // namespace
} // namespace orvane::platform
