#include "FakeDocumentFrame.h"
#include "LegendTestSupport.h"
#include "orvane/app/DMUI_COleDataSource.h"
#include "orvane/app/DMUI_COleDropSource.h"
#include "orvane/app/DMUI_COleDropTarget.h"
#include "orvane/app/DMUI_COvPersonDoc.h"
#include "orvane/app/DragFileFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <orvane/xml/NounXml.h>
#include <sstream>
#include <sys/stat.h>
#include <vestrel/ReleasePool.h>
#include <vestrel/TextEncoding.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::app {
namespace {

using testing::CollectingReporter;
using testing::FakeDocumentFrame;
using testing::makeMessage;
using testing::makePerson;

NounVector plain(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
    NounVector result;
    for (const auto& noun : nouns) {
        result.push_back(noun.get());
    }
    return result;
}

std::vector<std::u16string> namesOf(std::string_view nounVectorText) {
    NounVector read;
    EXPECT_EQ(xmlTextToNouns(nounVectorText, read), nullptr);
    std::vector<std::u16string> names;
    for (BaseNoun* noun : read) {
        names.push_back(noun->getName());
    }
    BaseNoun::releaseAll(read);
    return names;
}

struct DragFixture : ::testing::Test {
    vestrel::ReleasePool pool;
    CollectingReporter reporter;
    FakeDocumentFrame frame;
    DMUI_COvPersonDoc document{frame};
};

using DataSourceTest = DragFixture;

TEST_F(DataSourceTest, TwoMessagesGiveTheNounAndTextFormatsButNoFiles) {
    const auto nouns = std::vector{makeMessage(u"a"), makeMessage(u"b")};
    DMUI_COleDataSource source(plain(nouns), true, document);
    ASSERT_TRUE(source.hasNounData());
    EXPECT_EQ(namesOf(source.nounData()), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(source.namesText(), "a\nb");
    EXPECT_FALSE(source.offersFiles());
    EXPECT_EQ(source.fileCount(), 0u);
    EXPECT_EQ(document.nouns(), plain(nouns)) << "the person document holds the dragged nouns";
}

TEST_F(DataSourceTest, APersonGivesOneFileWithACleanedNameHoldingThatPersonAlone) {
    const auto nouns = std::vector{makePerson(u"a/b:c", u"abc@example.com"), makePerson(u"d")};
    DMUI_COleDataSource source(plain(nouns), true, document);
    ASSERT_EQ(source.fileCount(), 2u);
    EXPECT_EQ(source.fileName(0), u"abc.psn");
    std::string contents;
    ASSERT_EQ(source.fileContents(0, contents), nullptr);
    EXPECT_EQ(namesOf(contents), std::vector<std::u16string>{u"a/b:c"});
    EXPECT_NE(source.fileContents(2, contents), nullptr);
    EXPECT_TRUE(contents.empty());

    DMUI_COleDataSource withoutFiles(plain(nouns), false, document);
    EXPECT_EQ(withoutFiles.fileCount(), 0u);
    DMUI_COleDataSource none(NounVector{}, true, document);
    EXPECT_EQ(none.fileCount(), 0u);
    EXPECT_EQ(none.namesText(), "");
}

TEST(PersonFileNameTest, NamesLoseWhatNoFileNameMayHold) {
    const std::u16string longName(300, u'\u00e9'); // two bytes each in UTF-8
    std::u16string pairs;
    for (int i = 0; i < 70; ++i) {
        pairs += u"\U0001F600"; // four bytes each, a surrogate pair in UTF-16
    }
    struct Case {
        std::u16string name;
        std::u16string expected; // empty: only the checks below
    };
    const Case cases[] = {
        {u"a/b:c", u"abc.psn"},
        {u":*?<>\"|/\\", u".psn"},
        {std::u16string(u"x\0y\n\tz\x7f", 7), u"xyz.psn"},
        {u"..", u"...psn"},
        {u"Ann Smith", u"Ann Smith.psn"},
        {longName, u""},
        {pairs, u""},
    };
    for (const Case& c : cases) {
        const auto name = personFileName(c.name);
        ASSERT_TRUE(name.has_value());
        const std::string bytes = vestrel::toNarrow(*name, vestrel::kEncodingUtf8);
        EXPECT_LE(bytes.size(), 255u);
        EXPECT_TRUE(name->ends_with(u".psn"));
        EXPECT_EQ(bytes.find(char(0xEF)), std::string::npos) << "no half characters";
        if (!c.expected.empty()) {
            EXPECT_EQ(*name, c.expected);
        }
    }
}

TEST(DragFileFolderTest, EachFileLivesInItsOwnNewFolderUntilTheFolderGoes) {
    vestrel::ReleasePool pool;
    vestrel::testing::TempFolder parent;
    std::filesystem::path root;
    {
        vestrel::BaseError* error = nullptr;
        auto folder = DragFileFolder::create(error, parent.path());
        ASSERT_NE(folder, nullptr);
        root = folder->path();
        struct stat info {};
        ASSERT_EQ(::stat(root.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        std::filesystem::path first;
        std::filesystem::path second;
        ASSERT_EQ(folder->writeFile(0, u"Ann.psn", "one", first), nullptr);
        ASSERT_EQ(folder->writeFile(1, u"Ann.psn", "two", second), nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(first.filename(), "Ann.psn");
        EXPECT_EQ(first.parent_path().parent_path(), root);
        std::ifstream in(second);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "two");

        std::filesystem::path unused;
        for (const char16_t* bad : {u"", u".", u"..", u"../escape.psn", u"a/b.psn"}) {
            EXPECT_NE(folder->writeFile(2, bad, "x", unused), nullptr);
        }
        EXPECT_NE(folder->writeFile(0, u"again.psn", "x", unused), nullptr)
            << "a used number is never written into again";
        EXPECT_FALSE(std::filesystem::exists(parent.path() / "escape.psn"));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(DropSourceTest, ThePictureShowsOnlyInsideTheFrameAndTenPixelsSideways) {
    DMUI_COleDropSource source;
    source.start({100, 100});
    const Rect frame{0, 0, 500, 400};
    using Change = DMUI_COleDropSource::ImageChange;
    struct Step {
        Point pointer;
        Change change;
        bool shown;
    };
    const Step steps[] = {
        {{109, 300}, Change::none, false}, // far down but not sideways
        {{91, 100}, Change::none, false},
        {{110, 100}, Change::enter, true},
        {{130, 120}, Change::move, true},
        {{499, 120}, Change::move, true}, // the right edge is inside
        {{500, 120}, Change::leave, false},
        {{600, 120}, Change::none, false},
        {{200, 0}, Change::none, false},   // the top edge is outside
        {{200, 399}, Change::none, false}, // so is the bottom one
        {{0, 200}, Change::none, false},   // and the left one
        {{1, 1}, Change::enter, true},
        {{104, 50}, Change::none, true}, // back near the start: unchanged
    };
    EXPECT_FALSE(source.moved());
    for (const Step& step : steps) {
        EXPECT_EQ(source.giveFeedback(step.pointer, frame), step.change)
            << step.pointer.x << "," << step.pointer.y;
        EXPECT_EQ(source.imageShown(), step.shown) << step.pointer.x << "," << step.pointer.y;
    }
    EXPECT_TRUE(source.moved());
    source.start({0, 0});
    EXPECT_FALSE(source.moved());
    EXPECT_FALSE(source.imageShown());
}

struct DropTargetTest : DragFixture {
    std::string payload(const std::vector<vestrel::Ref<BaseNoun>>& nouns) {
        std::string text;
        EXPECT_EQ(nounsToXmlText(plain(nouns), text), nullptr);
        return text;
    }

    int beeps = 0;
    DMUI_COleDropTarget target{document, [this] { ++beeps; }};
};

TEST_F(DropTargetTest, EnteringTheComboGivesCopyWithCtrlAndMoveWithoutAListNothing) {
    EXPECT_EQ(target.dragEnter(true, true), DropEffect::copy);
    EXPECT_EQ(target.dragEnter(true, false), DropEffect::move);
    EXPECT_EQ(target.dragEnter(false, true), DropEffect::none);
    EXPECT_EQ(target.dragEnter(false, false), DropEffect::none);
}

TEST_F(DropTargetTest, OneNounOverTheComboMaysDropAndBecomesActive) {
    const std::string one = payload({makeMessage(u"Budget")});
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(false, one), DropEffect::none) << "a list takes no nouns";
    EXPECT_EQ(target.dragOver(true, one), DropEffect::move);
    EXPECT_EQ(target.dragged().size(), 1u);
    EXPECT_TRUE(frame.activations.empty()) << "passing over activates nothing";

    EXPECT_FALSE(target.drop(false, one)) << "a drop on a list does nothing";
    EXPECT_TRUE(frame.activations.empty());
    EXPECT_TRUE(target.drop(true, one + std::string(16, '\0')));
    ASSERT_EQ(frame.activations.size(), 1u);
    EXPECT_EQ(frame.activations[0].noun->getName(), u"Budget");
    EXPECT_TRUE(frame.activations[0].showInCombo);
    EXPECT_EQ(beeps, 0);
}

TEST_F(DropTargetTest, TwoNounsAreRefusedAndOnlyFillThePersonDocument) {
    const std::string two = payload({makeMessage(u"a"), makeMessage(u"b")});
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(true, two), DropEffect::none);
    EXPECT_TRUE(target.drop(true, two));
    EXPECT_TRUE(frame.activations.empty());
    EXPECT_EQ(document.getNounNames(), u"a\nb");

    // The next drag starts afresh.
    const std::string one = payload({makeMessage(u"c")});
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(true, one), DropEffect::move);
}

TEST_F(DropTargetTest, ForeignOversizedOrDamagedDataIsRefused) {
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(true, std::nullopt), DropEffect::none);
    EXPECT_FALSE(target.drop(true, std::nullopt));
    EXPECT_EQ(beeps, 1) << "data without the program's format beeps";

    const std::string one = payload({makeMessage(u"a")});
    const std::string huge = one + std::string(kMaxDragPayloadBytes, ' ');
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(true, huge), DropEffect::none);
    EXPECT_FALSE(target.drop(true, huge));
    EXPECT_EQ(beeps, 2);

    const std::string damaged = one.substr(0, one.size() / 2);
    target.dragEnter(true, false);
    EXPECT_EQ(target.dragOver(true, damaged), DropEffect::none);
    EXPECT_TRUE(reporter.errors.empty()) << "passing over reports nothing";
    EXPECT_FALSE(target.drop(true, damaged));
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0]->getId(), u"Error_32842");
    EXPECT_TRUE(frame.activations.empty());
}

} // namespace
} // namespace orvane::app
