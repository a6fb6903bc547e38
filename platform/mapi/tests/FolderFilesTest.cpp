// Where a Maildir folder's messages lie: a message keeps its unique name
// through new flags and a move from new/ to cur/, and the places stay right
// however often the buffer they share is written again.

#include "FolderFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::platform::mapi::testing {
namespace {

using maildir::FolderFiles;

TEST(FolderFilesTest, AMessageIsFoundByItsUniqueNameWhateverItsFlagsAndFolder) {
    FolderFiles files(std::vector<std::string>{"cur/b:2,S", "new/a", "cur/c.x:1,", "new/b"});
    // Of two places of one message the later listed is kept.
    EXPECT_EQ(files.places(), (std::vector<std::string_view>{"new/a", "new/b", "cur/c.x:1,"}));

    struct Step {
        const char* put;
        const char* before; // what put answers
    };
    for (const Step& step :
         {Step{"cur/a:2,S", "new/a"}, Step{"cur/a:2,S", "cur/a:2,S"},
          Step{"cur/a:2,RS", "cur/a:2,S"}, Step{"new/0", ""}, Step{"cur/odd:name", ""}}) {
        EXPECT_EQ(files.put(step.put), step.before) << step.put;
        EXPECT_EQ(files.find(FolderFiles::uniqueOf(std::string(step.put).substr(4))), step.put);
    }
    EXPECT_EQ(files.find("odd"), "");
    EXPECT_EQ(files.find("c.x"), "cur/c.x:1,");

    // Only the place the message lies at takes it out.
    EXPECT_FALSE(files.erase("new/b:2,S"));
    EXPECT_FALSE(files.erase("new/zz"));
    EXPECT_TRUE(files.erase("new/b"));
    EXPECT_EQ(files.find("b"), "");
    EXPECT_EQ(files.places(),
              (std::vector<std::string_view>{"new/0", "cur/a:2,RS", "cur/c.x:1,", "cur/odd:name"}));
}

TEST(FolderFilesTest, PlacesStayRightThroughManyChanges) {
    std::vector<std::string> listed;
    for (int i = 0; i < 200; ++i) {
        listed.push_back("new/m" + std::to_string(i));
    }
    FolderFiles files(listed);
    // Each message read, then flagged: twice the text of the folder taken
    // out, so its buffer is written again on the way.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i) {
            const std::string unique = "m" + std::to_string(i);
            const std::string place = "cur/" + unique + (round == 0 ? ":2,S" : ":2,FS");
            files.put(place);
            ASSERT_EQ(files.find(unique), place);
        }
    }
    for (int i = 0; i < 200; i += 2) {
        ASSERT_TRUE(files.erase("cur/m" + std::to_string(i) + ":2,FS"));
    }
    EXPECT_EQ(files.size(), 100u);
    for (int i = 0; i < 200; ++i) {
        const std::string unique = "m" + std::to_string(i);
        EXPECT_EQ(files.find(unique), i % 2 == 0 ? "" : "cur/" + unique + ":2,FS");
    }
}

} // namespace
} // namespace orvane::platform::mapi::testing
