#include "orvane/jni/javaenv/HostFacts.h"

#include <gtest/gtest.h>

namespace orvane::jni {
namespace {

TEST(HostFacts, ResidentSizeComesFromTheSecondStatmField) {
    struct Case {
        const char* statm;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"2000 300 100 10 0 500 0\n", 300 * 4096},
        {"2000 0 0 0 0 0 0", 0},
        {"", 0},
        {"2000", 0},
        {"2000 x 1", 0},
        {"1 99999999999999999999 0", 0}, // does not fit: no size rather than a wrong one
    };
    for (const auto& c : cases) {
        EXPECT_EQ(residentBytesFromStatm(c.statm, 4096), c.bytes) << c.statm;
    }
}

TEST(HostFacts, ThisProcessHasAResidentSize) {
    EXPECT_GT(currentProcessSize(), 0u);
}

TEST(HostFacts, LoopbackIsReportedOnlyWhenNothingElseIsUp) {
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> addresses;
        std::vector<std::string> reported;
    };
    const Case cases[] = {
        {"others only, in order",
         {{"127.0.0.1", true, true}, {"10.0.0.2", true, false}, {"192.168.1.5", true, false}},
         {"10.0.0.2", "192.168.1.5"}},
        {"down interfaces are left out",
         {{"127.0.0.1", true, true}, {"10.0.0.2", false, false}},
         {"127.0.0.1"}},
        {"loopback alone", {{"127.0.0.1", true, true}}, {"127.0.0.1"}},
        {"nothing up", {{"10.0.0.2", false, false}}, {}},
        {"no interfaces", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reportableAddresses(c.addresses), c.reported) << c.name;
    }
}

TEST(HostFacts, AddressesAreJoinedWithinTheTextLimit) {
    // 20 addresses of 15 characters: 15 + 19 * 16 = 319 characters unlimited.
    std::vector<std::string> twenty(20, "192.168.100.200");
    std::string joined = joinAddresses(twenty);

    // 18 addresses fill 15 + 17 * 16 = 287 characters; the 19th gets a
    // blank and 11 of its characters.
    std::string expected;
    for (int i = 0; i < 18; ++i) {
        expected += (i == 0 ? "" : " ") + twenty[0];
    }
    expected += " " + twenty[0].substr(0, 11);
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(joined.size(), kAddressTextLimit);

    // When the limit falls just after a blank, the text ends with that blank.
    std::vector<std::string> exact = {std::string(298, '1'), "2.2.2.2"};
    EXPECT_EQ(joinAddresses(exact), std::string(298, '1') + " ");

    EXPECT_EQ(joinAddresses({"10.1.2.3"}), "10.1.2.3");
    EXPECT_EQ(joinAddresses({"10.1.2.3", "10.1.2.4"}), "10.1.2.3 10.1.2.4");
    EXPECT_EQ(joinAddresses({}), "");
}

} // namespace
} // namespace orvane::jni
