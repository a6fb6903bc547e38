#include "orvane/app/PathFunctions.h"

#include <gtest/gtest.h>
#include <string>

namespace orvane::app {
namespace {

TEST(PathFunctionsTest, TakePathsApart) {
    struct Case {
        std::u16string path, directory, fileName, extension;
    };
    const Case cases[] = {
        {u"/home/a/report.ovn", u"/home/a/", u"report.ovn", u"ovn"},
        {u"/home/a.b/report", u"/home/a.b/", u"report", u""},
        {u"/home/a/archive.tar.gz", u"/home/a/", u"archive.tar.gz", u"gz"},
        {u"bare.psn", u"", u"bare.psn", u"psn"},
        {u"bare", u"", u"bare", u""},
        {u"/home/a/", u"/home/a/", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getPathDirectory(c.path), c.directory);
        EXPECT_EQ(getPathFileName(c.path), c.fileName);
        EXPECT_EQ(getPathExtension(c.path), c.extension);
    }
    EXPECT_EQ(joinFileExtension(u"report", u"ovn"), u"report.ovn");
    EXPECT_EQ(joinFileExtension(u"report", u""), u"report.");
}

TEST(PathFunctionsTest, ModulePathIsThisProgram) {
    const std::u16string path = getModulePath();
    EXPECT_EQ(getPathFileName(path), u"orvane_app_core_tests");
    EXPECT_EQ(path.front(), u'/');
}

} // namespace
} // namespace orvane::app
