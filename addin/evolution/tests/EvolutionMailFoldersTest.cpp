// A message selected in any Maildir++ folder Evolution shows is the one the
// crawler gathered from that folder, whatever Evolution names the folder.

#include "EvolutionAddInTest.h"

namespace orvane::addin::evolution {
namespace {

// Each folder on disk, and the name Evolution gives it in its folder URI
// (Evolution's full name, percent-escaped): a name in UTF-8, one in IMAP's
// modified UTF-7 (which Evolution shows as it stands), a dot inside a name
// written "_2E" (which Evolution shows as it stands too, for a Maildir of
// the user's), a folder below another and one below the inbox.
struct FolderCase {
    const char* dir;
    const char* uri;
};
constexpr FolderCase kFolders[] = {
    {".Entw\xC3\xBCrfe", "Entw%C3%BCrfe"},
    {".\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\xD1\x8B",
     "%D0%9F%D1%80%D0%BE%D0%B5%D0%BA%D1%82%D1%8B"},
    {".Entw&APw-rfe", "Entw%26APw-rfe"},
    {".v1_2E2", "v1_2E2"},
    {".Work.Q1", "Work/Q1"},
    {"..Sub", "Inbox/Sub"},
};

TEST_F(EvolutionAddInTest, AMessageOfAFolderNamedOutsideAsciiIsTheGatheredOne) {
    int minute = 3;
    for (const auto& folder : kFolders) {
        writeMessage(store() / folder.dir, "17000000" + std::to_string(minute) + ".M9P1.host",
                     std::string("In ") + folder.dir, minute % 10);
        ++minute;
    }
    const auto window = startEvolution("orvane-gathered");
    ASSERT_NE(window, 0u) << "Evolution showed no Inbox";
    ASSERT_TRUE(selects(window, "Home", first));

    minute = 3;
    for (const auto& folder : kFolders) {
        SCOPED_TRACE(folder.dir);
        const std::string unique = "17000000" + std::to_string(minute++) + ".M9P1.host";
        ASSERT_TRUE(askEvolution(std::string("folder://orvane-gathered/") + folder.uri))
            << "Evolution was not asked for the folder";
        EXPECT_TRUE(selects(window, "Home", gatheredUrl(store(), unique, folder.dir)));
        if (folder.dir == kFolders[1].dir) {
            screenshot("evolution-folder-names");
        }
    }
}

} // namespace
} // namespace orvane::addin::evolution
