#include "orvane/platform/shell/RecentlyUsed.h"

#include <gtest/gtest.h>

namespace orvane::platform::shell {
namespace {

struct Entry {
    std::string uri;
    std::string modified;
    std::string applications; // bookmark:application elements
};

const std::string kGedit = "<bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
                           "modified=\"2026-01-01T10:00:00Z\" count=\"1\"/>";
const std::string kMousepad =
    "<bookmark:application name=\"Mousepad\" exec=\"&apos;/usr/bin/mousepad %u&apos;\" "
    "modified=\"2026-01-01T10:00:00Z\" count=\"1\"/>";

std::string xbel(const std::vector<Entry>& entries) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<xbel version=\"1.0\" "
                       "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
                       "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& entry : entries) {
        text += "<bookmark href=\"" + entry.uri + "\" added=\"" + entry.modified +
                "\" modified=\"" + entry.modified + "\" visited=\"" + entry.modified +
                "\"><info><metadata owner=\"http://freedesktop.org\">"
                "<mime:mime-type type=\"text/plain\"/><bookmark:applications>" +
                entry.applications + "</bookmark:applications></metadata></info></bookmark>\n";
    }
    return text + "</xbel>\n";
}

std::vector<std::string> pathsOf(const std::vector<RecentFile>& files) {
    std::vector<std::string> paths;
    for (const auto& file : files) {
        paths.push_back(file.path);
    }
    return paths;
}

TEST(RecentlyUsed, LocalFilesComeMostRecentlyChangedFirstAndOtherInputIsRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::vector<std::string>> paths;
    };
    const Case cases[] = {
        {"newest first; a tie keeps the list's order",
         xbel({{"file:///d/old.txt", "2026-01-01T10:00:00Z", kGedit},
               {"file:///d/new.txt", "2026-03-01T10:00:00Z", kGedit},
               {"file:///d/same1.txt", "2026-02-01T10:00:00Z", kGedit},
               {"file:///d/same2.txt", "2026-02-01T10:00:00Z", kGedit}}),
         std::vector<std::string>{"/d/new.txt", "/d/same1.txt", "/d/same2.txt", "/d/old.txt"}},
        {"escapes give the path's exact bytes",
         xbel({{"file:///d/Caf%C3%A9%20Plan.odt", "2026-01-01T10:00:00Z", kGedit},
               {"file:///d/raw%FF.txt", "2026-01-01T10:00:00Z", kGedit}}),
         std::vector<std::string>{"/d/Caf\xc3\xa9 Plan.odt", "/d/raw\xff.txt"}},
        {"other schemes and other hosts are left out",
         xbel({{"https://example.org/a.txt", "2026-01-01T10:00:00Z", kGedit},
               {"file://elsewhere/d/b.txt", "2026-01-01T10:00:00Z", kGedit},
               {"file://localhost/d/c.txt", "2026-01-01T10:00:00Z", kGedit}}),
         std::vector<std::string>{"/d/c.txt"}},
        {"empty list", xbel({}), std::vector<std::string>{}},
        {"not XML", "recently used", std::nullopt},
        {"cut short", xbel({{"file:///d/a.txt", "2026-01-01T10:00:00Z", kGedit}}).substr(0, 300),
         std::nullopt},
        {"another root", "<?xml version=\"1.0\"?><html><body/></html>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto files = parseRecentlyUsed(c.bytes, &error);
        EXPECT_EQ(files.has_value(), c.paths.has_value());
        if (files && c.paths) {
            EXPECT_EQ(pathsOf(*files), *c.paths);
        }
        EXPECT_EQ(error.empty(), c.paths.has_value()) << error;
    }
}

// Each entry tells which programs used its file, by the name they gave the
// list and by the program their command starts, so a document's own program
// can be told from the others.
TEST(RecentlyUsed, EachFileNamesTheProgramsThatUsedIt) {
    const auto files = parseRecentlyUsed(
        xbel({{"file:///d/a.txt", "2026-01-01T10:00:00Z", kMousepad + kGedit},
              {"file:///d/b.txt", "2026-01-01T09:00:00Z", ""},
              {"file:///d/c.txt", "2026-01-01T08:00:00Z",
               "<bookmark:application name=\"odd\" exec=\"&apos;unclosed\" "
               "modified=\"2026-01-01T10:00:00Z\" count=\"1\"/>"},
              {"file:///d/d.txt", "2026-01-01T07:00:00Z",
               "<bookmark:application name=\"\" exec=\"&apos;/usr/bin/xed %u&apos;\" "
               "modified=\"2026-01-01T07:00:00Z\" count=\"1\"/>"}}));
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 4u);
    EXPECT_EQ((*files)[0].programs,
              (std::vector<std::string>{"Mousepad", "mousepad", "gedit", "gedit"}));
    EXPECT_EQ((*files)[0].modified, 1767261600);
    EXPECT_TRUE((*files)[1].programs.empty());
    // A command that cannot be read leaves the name alone.
    EXPECT_EQ((*files)[2].programs, std::vector<std::string>{"odd"});
    // A blank name names no program; the command still does.
    EXPECT_EQ((*files)[3].programs, std::vector<std::string>{"xed"});
}

} // namespace
} // namespace orvane::platform::shell
