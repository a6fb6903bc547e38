// Where a Maildir folder's messages lie: a message keeps its unique name
// through new flags and a move from new/ to cur/, and the places stay right
// however each is written after its neighbour and however often their
// blocks are written again, split or emptied.

#include "FolderFiles.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace orvane::platform::mapi::testing {
namespace {

using maildir::FolderFiles;

TEST(FolderFilesTest, AMessageIsFoundByItsUniqueNameWhateverItsFlagsAndFolder) {
    FolderFiles files(std::vector<std::string>{"cur/b:2,S", "new/a", "cur/c.x:1,", "new/b"});
    // Of two places of one message the later listed is kept.
    EXPECT_EQ(files.places(), (std::vector<std::string>{"new/a", "new/b", "cur/c.x:1,"}));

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
              (std::vector<std::string>{"new/0", "cur/a:2,RS", "cur/c.x:1,", "cur/odd:name"}));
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

TEST(FolderFilesTest, EveryPlaceComesBackWhateverItSharesWithItsNeighbours) {
    // Names that are the start or the end of their neighbours, that share
    // more than a byte can tell, and Maildir's usual time-stamped ones.
    const std::string longStart(300, 'L');
    std::vector<std::string> uniques = {"a",
                                        "aa",
                                        "aaa",
                                        "ab",
                                        "b",
                                        "xb",
                                        "xab",
                                        longStart,
                                        longStart + "1",
                                        longStart + "1" + longStart,
                                        longStart + "2" + longStart,
                                        "1" + longStart,
                                        "2" + longStart};
    for (int i = 0; i < 300; ++i) {
        uniques.push_back("17672" + std::to_string(39100 + 300 * i) + ".M" +
                          std::to_string(99999 - i) + "P1.large");
    }
    const std::vector<std::string> ends = {"", ":2,", ":2,S", ":2,RS", ":2," + longStart};

    std::mt19937 random(58);
    std::map<std::string, std::string> model;
    FolderFiles files;
    for (int step = 0; step < 4000; ++step) {
        const std::string& unique = uniques[random() % uniques.size()];
        const auto known = model.find(unique);
        if (known != model.end() && random() % 3 == 0) {
            ASSERT_FALSE(files.erase("new/" + unique + ":2,other")) << step;
            ASSERT_TRUE(files.erase(known->second)) << step;
            model.erase(known);
        } else {
            const std::string place =
                (random() % 2 == 0 ? "new/" : "cur/") + unique + ends[random() % ends.size()];
            ASSERT_EQ(files.put(place), known == model.end() ? "" : known->second) << step;
            model[unique] = place;
        }
        ASSERT_EQ(files.size(), model.size()) << step;
    }
    ASSERT_GT(model.size(), 200u); // so that blocks were split
    std::vector<std::string> expected;
    for (const auto& [unique, place] : model) {
        expected.push_back(place);
    }
    EXPECT_EQ(files.places(), expected);
    for (const std::string& unique : uniques) {
        const auto known = model.find(unique);
        EXPECT_EQ(files.find(unique), known == model.end() ? "" : known->second) << unique;
    }
    // Listed at once, the same places.
    EXPECT_EQ(FolderFiles(expected).places(), expected);
}

} // namespace
} // namespace orvane::platform::mapi::testing
