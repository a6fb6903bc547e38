#include "orvane/platform/process/ReadinessSignal.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace orvane::platform::process;

namespace {

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    }
    int ends[2] = {-1, -1};
};

} // namespace

TEST(ReadinessSignal, TakesOnlyAValidInheritedPipeAndClearsTheVariable) {
    Pipe pipe;
    int file = ::open("/dev/null", O_RDONLY);
    struct Case {
        std::string value;
        bool pending;
    };
    const Case cases[] = {
        {"", false},
        {"abc", false},
        {"5x", false},
        {"-1", false},
        {"2", false}, // a standard stream is never the pipe
        {"99999", false},
        {std::to_string(file), false}, // open, but not a pipe
        {std::to_string(pipe.ends[1]), true},
    };
    for (const auto& c : cases) {
        ::setenv(readinessVariable, c.value.c_str(), 1);
        ReadinessSignal signal = ReadinessSignal::fromEnvironment();
        EXPECT_EQ(signal.pending(), c.pending) << "'" << c.value << "'";
        EXPECT_EQ(std::getenv(readinessVariable), nullptr);
        if (signal.pending())
            pipe.ends[1] = -1; // the signal owns it now
    }
    ::close(file);
}

TEST(ReadinessSignal, WritesOneByteOnceThenTheParentSeesTheEnd) {
    Pipe pipe;
    ::setenv(readinessVariable, std::to_string(pipe.ends[1]).c_str(), 1);
    ReadinessSignal signal = ReadinessSignal::fromEnvironment();
    pipe.ends[1] = -1;
    ASSERT_TRUE(signal.pending());

    signal.signal();
    signal.signal();
    EXPECT_FALSE(signal.pending());
    char buffer[4];
    EXPECT_EQ(::read(pipe.ends[0], buffer, sizeof buffer), 1);
    EXPECT_EQ(::read(pipe.ends[0], buffer, sizeof buffer), 0) << "write end closed";
}
