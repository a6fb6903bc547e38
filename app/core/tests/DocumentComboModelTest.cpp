#include "orvane/app/DocumentComboModel.h"

#include "RegistryScope.h"
#include "orvane/app/DMUI_CErrorReporter.h"
#include "orvane/app/FrameCommands.h"
#include "orvane/app/KVRX_CRegistry.h"
#include "orvane/app/NounText.h"

#include <gtest/gtest.h>
#include <orvane/app/ComboFrame.h>
#include <orvane/model/FileInstance.h>
#include <orvane/model/LegendData.h>
#include <orvane/model/Message.h>
#include <orvane/model/Person.h>
#include <orvane/model/Project.h>
#include <span>
#include <string>
#include <vector>
#include <vestrel/BaseError.h>
#include <vestrel/NumberText.h>
#include <vestrel/ReleasePool.h>

namespace orvane::app {
namespace {

struct FakeComboFrame : ComboFrame {
    bool activateNoun(BaseNoun* noun, bool showInCombo) override {
        activated.push_back({noun->getClassName(), noun->getName(), showInCombo,
                             noun->getBoolProperty("IsUserEntered")});
        return true;
    }
    bool hasRelatedNouns() override { return related; }
    int shownLegend() const override { return legend; }

    struct Activation {
        std::u16string className;
        std::u16string name;
        bool showInCombo;
        bool userEntered;
    };
    std::vector<Activation> activated;
    bool related = true;
    int legend = kMessageLegend;
};

struct CollectingReporter : vestrel::BaseErrorReporter {
    bool report(vestrel::BaseError* error) override {
        ids.push_back(error->getId());
        return true;
    }
    std::vector<std::u16string> ids;
};

template <class Kind> vestrel::Ref<BaseNoun> make(const std::u16string& name) {
    auto noun = vestrel::Ref<BaseNoun>::adopt(new Kind());
    noun->setName(name);
    return noun;
}

std::vector<std::uint8_t> textOf(BaseNoun& noun) {
    std::string text;
    std::size_t length = 0;
    EXPECT_EQ(writeNounText(noun, text, length), nullptr);
    return std::vector<std::uint8_t>(text.begin(), text.begin() + length);
}

class DocumentComboModelTest : public ::testing::Test {
protected:
    DocumentComboModelTest() { vestrel::setErrorReporter(&reporter); }
    ~DocumentComboModelTest() override { vestrel::setErrorReporter(nullptr); }

    static void storeValue(int n, const std::vector<std::uint8_t>& bytes) {
        KVRX_CRegistry registry;
        ASSERT_TRUE(registry.open(DocumentComboModel::kRegistryKey, DocumentComboModel::kCompany));
        ASSERT_TRUE(registry.writeStringBytes(u"Document" + std::u16string(1, u'0' + n), bytes));
    }
    static std::optional<std::vector<std::uint8_t>> storedValue(int n) {
        KVRX_CRegistry registry;
        EXPECT_TRUE(registry.open(DocumentComboModel::kRegistryKey, DocumentComboModel::kCompany));
        return registry.readBytes(u"Document" + std::u16string(1, u'0' + n));
    }
    static std::vector<std::u16string> names(const DocumentComboModel& history) {
        std::vector<std::u16string> list;
        for (int i = 0; i < history.count(); ++i) {
            list.push_back(history.nounAt(i)->getName());
        }
        return list;
    }

    testing::RegistryScope registry;
    vestrel::ReleasePool pool;
    CollectingReporter reporter;
    FakeComboFrame frame;
};

TEST_F(DocumentComboModelTest, RememberedNounsGoOnTopUpToNine) {
    DocumentComboModel history(frame);
    for (int i = 1; i <= 10; ++i) {
        history.setCurrentNoun(make<FileInstance>(u"f" + vestrel::wideFromInt64(i)).get(), true);
    }
    EXPECT_EQ(names(history), (std::vector<std::u16string>{u"f10", u"f9", u"f8", u"f7", u"f6",
                                                           u"f5", u"f4", u"f3", u"f2"}));
    EXPECT_EQ(history.selected(), 0);
    EXPECT_EQ(history.editText(), u"f10");

    // A listed noun is selected where it stands; choosing keeps the order.
    history.setCurrentNoun(make<FileInstance>(u"f5").get(), true);
    EXPECT_EQ(history.selected(), 5);
    EXPECT_EQ(history.nounAt(0)->getName(), u"f10");
    history.chooseEntry(7);
    EXPECT_EQ(history.selected(), 7);
    EXPECT_EQ(names(history)[7], u"f3");
    ASSERT_EQ(frame.activated.size(), 1u);
    EXPECT_EQ(frame.activated[0].name, u"f3");
    EXPECT_FALSE(frame.activated[0].showInCombo);
}

TEST_F(DocumentComboModelTest, NounsAreTheSameByKindAndName) {
    DocumentComboModel history(frame);
    history.setCurrentNoun(make<Message>(u"Plan").get(), true);
    history.setCurrentNoun(make<FileInstance>(u"Plan").get(), true);
    history.setCurrentNoun(make<FileInstance>(u"Plan").get(), true);
    history.setCurrentNoun(make<Project>(u"Plan").get(), true);
    history.setCurrentNoun(make<Person>(u"Plan").get(), true);
    history.setCurrentNoun(make<Person>(u"plan").get(), true);
    EXPECT_EQ(history.count(), 5) << "a message and a file are two entries, two files one";
    EXPECT_EQ(history.findNoun(make<FileInstance>(u"Plan").get()), 3);
    EXPECT_EQ(history.findNoun(make<FileInstance>(u"PLAN").get()), -1);
    auto plain = vestrel::Ref<BaseNoun>::adopt(new BaseNoun());
    plain->setName(u"Plan");
    EXPECT_EQ(history.findNoun(plain.get()), -1) << "a noun of no listed kind matches nothing";
}

TEST_F(DocumentComboModelTest, NounsNotWorthRememberingAreShownButNotListed) {
    DocumentComboModel history(frame);
    history.setCurrentNoun(make<Message>(u"kept").get(), true);
    frame.related = false;
    history.setCurrentNoun(make<Message>(u"lonely").get(), true);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(history.selected(), -1);
    EXPECT_EQ(history.editText(), u"lonely");
    ASSERT_NE(history.shownNoun(), nullptr);
    EXPECT_EQ(history.shownNoun()->getName(), u"lonely");

    frame.related = true;
    history.setCurrentNoun(make<Message>(u"asked").get(), false);
    EXPECT_EQ(history.count(), 1) << "only remembered when asked to";
    EXPECT_EQ(history.currentNoun()->getName(), u"asked");
    history.setCurrentNoun(make<Message>(u"kept").get(), false);
    EXPECT_EQ(history.selected(), 0);
    EXPECT_EQ(history.shownNoun()->getName(), u"kept");
}

TEST_F(DocumentComboModelTest, EnterMakesANounOfTheShownLegend) {
    DocumentComboModel history(frame);
    struct Case {
        int legend;
        std::u16string text;
        std::u16string className;
        bool userEntered;
    };
    const Case cases[] = {
        {kPeopleLegend, u"", Person::kClassName, false},
        {kFileLegend, u"notes.txt", FileInstance::kClassName, false},
        {kMessageLegend, u"Budget", Message::kClassName, true},
    };
    for (const Case& c : cases) {
        frame.legend = c.legend;
        history.createFromText(c.text);
        ASSERT_FALSE(frame.activated.empty());
        EXPECT_EQ(frame.activated.back().className, c.className);
        EXPECT_EQ(frame.activated.back().name, c.text);
        EXPECT_TRUE(frame.activated.back().showInCombo);
        EXPECT_EQ(frame.activated.back().userEntered, c.userEntered);
    }
    frame.legend = kNoLegend;
    history.createFromText(u"x");
    EXPECT_EQ(frame.activated.size(), 3u) << "no legend shown, no noun";
}

TEST_F(DocumentComboModelTest, LoadClosesGapsAndSaveLeavesNoStaleValues) {
    auto a = make<Message>(u"a");
    auto b = make<FileInstance>(u"b");
    auto c = make<Person>(u"c");
    storeValue(1, textOf(*a));
    storeValue(3, textOf(*b));
    storeValue(4, textOf(*c));
    storeValue(6, textOf(*b)); // an old copy that would come back as a duplicate
    const std::string broken = "<noun><type>";
    storeValue(7, std::vector<std::uint8_t>(broken.begin(), broken.end()));

    DocumentComboModel history(frame);
    EXPECT_TRUE(history.loadHistory());
    EXPECT_EQ(names(history), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_TRUE(history.nounAt(1)->isFileInstance());
    EXPECT_EQ(reporter.ids, (std::vector<std::u16string>{u"Error_32821"}));

    EXPECT_TRUE(history.saveHistory());
    EXPECT_EQ(storedValue(1), textOf(*a));
    EXPECT_EQ(storedValue(2), textOf(*b));
    EXPECT_EQ(storedValue(3), textOf(*c));
    for (int n = 4; n <= 9; ++n) {
        EXPECT_FALSE(storedValue(n)) << "Document" << n;
    }

    DocumentComboModel again(frame);
    again.loadHistory();
    EXPECT_EQ(names(again), (std::vector<std::u16string>{u"a", u"b", u"c"}));
}

TEST_F(DocumentComboModelTest, SavedHistoryComesBackInOrder) {
    DocumentComboModel history(frame);
    for (int i = 1; i <= 9; ++i) {
        history.setCurrentNoun(make<Person>(u"p" + vestrel::wideFromInt64(i)).get(), true);
    }
    history.setCurrentNoun(make<Person>(u"unlisted").get(), false);
    history.saveHistory();
    DocumentComboModel again(frame);
    again.loadHistory();
    EXPECT_EQ(names(again), names(history));
    EXPECT_EQ(again.selected(), -1);
}

} // namespace
} // namespace orvane::app
