#include <gtest/gtest.h>
#include <orvane/launcher/LaunchOptions.h>
#include <ostream>

namespace orvane::launcher {
namespace {

struct CommandLineCase {
    const char* line;
    LaunchOptions expected;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << "\"" << c.line << "\"";
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, GivesTheOptions) {
    EXPECT_EQ(parseCommandLine(GetParam().line), GetParam().expected) << GetParam().line;
}

constexpr LaunchOptions none{};
constexpr LaunchOptions start{.start = true};
constexpr LaunchOptions stop{.stop = true};
constexpr LaunchOptions echoOnly{.echo = true};
constexpr LaunchOptions startEcho{.start = true, .echo = true};
constexpr LaunchOptions stopEcho{.stop = true, .echo = true};

INSTANTIATE_TEST_SUITE_P(
    Tokens, CommandLineTest,
    ::testing::Values(CommandLineCase{"", none}, CommandLineCase{"-start", start},
                      CommandLineCase{"-START", start}, CommandLineCase{"-StOp", stop},
                      CommandLineCase{"-stop -start", start}, CommandLineCase{"-start -stop", stop},
                      CommandLineCase{"start", none}, CommandLineCase{"-starting", none},
                      CommandLineCase{"-st art", none}, CommandLineCase{"-sta rt", none},
                      CommandLineCase{"-echo", echoOnly},
                      CommandLineCase{"-start -echo", startEcho},
                      CommandLineCase{"-echo -stop", stopEcho},
                      // A "-" ends a token even without a blank before it.
                      CommandLineCase{"-start-echo", startEcho},
                      // Text after a blank is dropped up to the next "-".
                      CommandLineCase{"-start now", start}, CommandLineCase{"-stop x-start", start},
                      CommandLineCase{"   -start   ", start}, CommandLineCase{"-", none},
                      CommandLineCase{"--start", start},
                      CommandLineCase{"-\xC3\x89"
                                      "cho",
                                      none}));

TEST(CommandLineText, JoinsArgumentsSoTheyTokeniseAsOneLine) {
    EXPECT_EQ(commandLineText({}), "");
    EXPECT_EQ(commandLineText({"-st", "art"}), "-st art");
    EXPECT_EQ(parseCommandLine(commandLineText({"-st", "art"})), none);
    EXPECT_EQ(parseCommandLine(commandLineText({"-start", "-echo"})), startEcho);
    EXPECT_EQ(parseCommandLine(commandLineText({"-start", "stop"})), start);
}

} // namespace
} // namespace orvane::launcher
