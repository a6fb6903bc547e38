#include <algorithm>
#include <gtest/gtest.h>
#include <orvane/launcher/JavaHomeFinder.h>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::launcher {
namespace {

struct Installed {
    std::u16string version;
    std::u16string javaHome;
};

struct VersionCase {
    const char* name;
    std::vector<Installed> installed;
    JavaVersions versions;
    std::u16string expected;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

std::u16string search(JavaHomeFinder& finder, const std::vector<Installed>& installed) {
    for (const auto& runtime : installed) {
        if (finder.consider(runtime.version, runtime.javaHome)) {
            break;
        }
    }
    return finder.javaHome();
}

class VersionChoiceTest : public ::testing::TestWithParam<VersionCase> {};

// Every order of enumeration must choose the same runtime.
TEST_P(VersionChoiceTest, ChoosesTheSameHomeInEveryOrder) {
    auto installed = GetParam().installed;
    std::sort(installed.begin(), installed.end(),
              [](const Installed& a, const Installed& b) { return a.version < b.version; });
    do {
        JavaHomeFinder finder(GetParam().versions);
        EXPECT_EQ(search(finder, installed), GetParam().expected);
    } while (std::next_permutation(
        installed.begin(), installed.end(),
        [](const Installed& a, const Installed& b) { return a.version < b.version; }));
}

const JavaVersions standard{};
const JavaVersions nonePreferred{.minimum = u"1.3.1", .preferred = u""};

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionChoiceTest,
    ::testing::Values(
        VersionCase{"PreferredWins",
                    {{u"1.3.0", u"/j130"}, {u"1.4.0", u"/j140"}, {u"1.3.1", u"/j131"}},
                    standard,
                    u"/j131"},
        VersionCase{"HighestWithoutPreferred",
                    {{u"1.4.0", u"/j140"}, {u"1.4.1", u"/j141"}},
                    standard,
                    u"/j141"},
        VersionCase{"BelowMinimumOnly", {{u"1.3.0", u"/j130"}}, standard, u""},
        VersionCase{"NothingInstalled", {}, standard, u""},
        VersionCase{"ComparedAsTextNotNumbers",
                    {{u"1.10.0", u"/j1100"}, {u"1.9.0", u"/j190"}},
                    standard,
                    u"/j190"},
        VersionCase{"TextBelowMinimum", {{u"1.10.0", u"/j1100"}}, standard, u""},
        VersionCase{"TodaysVersionNames",
                    {{u"11", u"/j11"}, {u"17.0.9", u"/j17"}, {u"1.8.0_392", u"/j8"}},
                    standard,
                    u"/j17"},
        VersionCase{"PreferredInOtherCase",
                    {{u"1.4.2-BETA", u"/beta"}, {u"1.5.0", u"/j150"}},
                    JavaVersions{.minimum = u"1.3.1", .preferred = u"1.4.2-Beta"},
                    u"/beta"},
        VersionCase{"NoPreferredTakesHighest",
                    {{u"1.3.1", u"/j131"}, {u"1.5.0", u"/j150"}},
                    nonePreferred,
                    u"/j150"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JavaHomeFinder, KeepsTheBestVersionAcrossKeys) {
    // The machine key's best version stays the one to beat in the user key.
    JavaHomeFinder finder(nonePreferred);
    EXPECT_FALSE(finder.consider(u"1.5.0", u"/machine150"));
    EXPECT_FALSE(finder.consider(u"1.4.0", u"/user140"));
    EXPECT_EQ(finder.javaHome(), u"/machine150");
    EXPECT_FALSE(finder.consider(u"1.6.0", u"/user160"));
    EXPECT_EQ(finder.javaHome(), u"/user160");
}

TEST(JavaHomeFinder, OnlyThePreferredVersionEndsTheSearch) {
    JavaHomeFinder finder;
    EXPECT_FALSE(finder.consider(u"1.4.0", u"/j140"));
    EXPECT_TRUE(finder.consider(u"1.3.1", u"/j131"));
    EXPECT_EQ(finder.javaHome(), u"/j131");
}

} // namespace
} // namespace orvane::launcher
