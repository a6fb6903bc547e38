#include "orvane/model/LegendData.h"

#include "orvane/model/LegendDataProcessor.h"
#include "orvane/model/Person.h"
#include "orvane/model/TaskStatus.h"
#include "vestrel/LocalizedError.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

class Legend : public ::testing::Test {
protected:
    vestrel::Ref<Person> person() { return vestrel::Ref<Person>::adopt(new Person()); }
    // Adds a reference for the list, as the fetch does.
    static void add(LegendNounList& list, BaseNoun* noun) {
        noun->addReference();
        list.nouns().push_back(noun);
    }

    vestrel::ReleasePool pool;
};

TEST_F(Legend, NewRecordIsEmpty) {
    LegendData data;
    EXPECT_EQ(data.getActiveNoun(), nullptr);
    EXPECT_TRUE(data.continuation.empty());
    for (const LegendNounList& list : data.lists) {
        EXPECT_EQ(list.level, 0.0f);
        EXPECT_EQ(list.count, 0);
        EXPECT_TRUE(list.nouns().empty());
    }
}

TEST_F(Legend, SetActiveNoun) {
    auto active = person();
    LegendData data;
    data.setActiveNoun(active.get());
    EXPECT_EQ(active->referenceCount(), 2);
    data.setActiveNoun(active.get());
    EXPECT_EQ(active->referenceCount(), 2);
    data.setActiveNoun(nullptr);
    EXPECT_EQ(active->referenceCount(), 1);
}

TEST_F(Legend, DestroyingReleasesEveryListedNoun) {
    auto active = person();
    auto a = person();
    auto b = person();
    auto c = person();
    {
        LegendData data;
        data.setActiveNoun(active.get());
        add(data.lists[kMessageLegend], a.get());
        add(data.lists[kMessageLegend], b.get());
        add(data.lists[kPeopleLegend], c.get());
        LegendData copy = data;
        EXPECT_EQ(a->referenceCount(), 3);
        EXPECT_EQ(active->referenceCount(), 3);
    }
    for (auto* noun : {active.get(), a.get(), b.get(), c.get()}) {
        EXPECT_EQ(noun->referenceCount(), 1);
    }
}

TEST_F(Legend, ReleaseAndEraseRange) {
    std::vector<vestrel::Ref<Person>> held = {person(), person(), person(), person()};
    NounVector nouns;
    for (auto& noun : held) {
        noun->addReference();
        nouns.push_back(noun.get());
    }
    releaseAndEraseRange(nouns, 1, 3);
    EXPECT_EQ(nouns, (NounVector{held[0].get(), held[3].get()}));
    EXPECT_EQ(held[1]->referenceCount(), 1);
    EXPECT_EQ(held[2]->referenceCount(), 1);
    EXPECT_EQ(held[0]->referenceCount(), 2);
    // Out-of-range bounds are clipped, never followed.
    releaseAndEraseRange(nouns, -3, 99);
    EXPECT_TRUE(nouns.empty());
    EXPECT_EQ(held[3]->referenceCount(), 1);
}

TEST_F(Legend, DefaultProcessorLetsAFetchRunToItsEnd) {
    LegendDataProcessor processor;
    LegendData data;
    bool stop = true;
    EXPECT_EQ(processor.processLegendData(stop, data), nullptr);
    EXPECT_FALSE(stop);
    stop = true;
    EXPECT_EQ(processor.processMoreLegendData(stop, data), nullptr);
    EXPECT_FALSE(stop);
    EXPECT_EQ(processor.finishLegendData(), nullptr);
    processor.legendDataDone(vestrel::makeNotImplementedError());
}

TaskStatus statusWith(std::initializer_list<vestrel::PropertyValue> values) {
    TaskStatus status;
    for (const vestrel::PropertyValue& value : values) {
        status.append(value);
    }
    return status;
}

vestrel::PropertyValue named(const char16_t* name, auto setter) {
    vestrel::PropertyValue value;
    value.setName(name);
    setter(value);
    return value;
}

TEST(TaskStatusFields, MissingOrMistypedFieldsGiveDefaults) {
    const TaskStatus status = statusWith({
        named(u"CurItemCount", [](auto& v) { v.setInt64(12); }),
        named(u"MaxItemCount", [](auto& v) { v.setString(u"12"); }),
        named(u"Cancelable", [](auto& v) { v.setInt64(1); }),
        named(u"TaskName", [](auto& v) { v.setString(u"troll"); }),
        named(u"ItemName", [](auto& v) { v.setInt64(3); }),
    });
    EXPECT_EQ(status.getCurItemCount(), 12);
    EXPECT_EQ(status.getMaxItemCount(), -1);
    EXPECT_EQ(status.getTimeRemaining(), -1);
    EXPECT_FALSE(status.isCancelable());
    EXPECT_EQ(status.getTaskName(), u"troll");
    EXPECT_EQ(status.getItemName(), u"");
    EXPECT_EQ(status.getAgentUrl(), u"");
    EXPECT_FALSE(status.hasError());

    const TaskStatus cancelable =
        statusWith({named(u"Cancelable", [](auto& v) { v.setBool(true); })});
    EXPECT_TRUE(cancelable.isCancelable());
}

TEST(TaskStatusFields, ErrorIsRebuiltFromItsFields) {
    vestrel::ReleasePool pool;
    struct Case {
        const char* name;
        vestrel::PropertyValue severity;
        int expected;
    };
    const Case cases[] = {
        {"int 3", named(u"ErrorSeverity", [](auto& v) { v.setInt64(3); }), 3},
        {"int 0", named(u"ErrorSeverity", [](auto& v) { v.setInt64(0); }), 0},
        {"int 9", named(u"ErrorSeverity", [](auto& v) { v.setInt64(9); }), 5},
        {"negative", named(u"ErrorSeverity", [](auto& v) { v.setInt64(-1); }), 5},
        {"beyond 32 bits", named(u"ErrorSeverity", [](auto& v) { v.setInt64(1LL << 32 | 3); }), 5},
        {"string", named(u"ErrorSeverity", [](auto& v) { v.setString(u"3"); }), 5},
        {"missing", named(u"Other", [](auto& v) { v.setInt64(3); }), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskStatus status = statusWith({
            named(u"ErrorId", [](auto& v) { v.setString(u"errCrawl"); }),
            named(u"ErrorPackage", [](auto& v) { v.setString(u"com.vestrel.outlook"); }),
            named(u"ErrorMessage", [](auto& v) { v.setString(u"The crawl failed."); }),
            c.severity,
        });
        EXPECT_TRUE(status.hasError());
        vestrel::BaseError* error = status.getError();
        EXPECT_EQ(error->getCode(), u"com.vestrel.outlook:errCrawl");
        EXPECT_EQ(error->getDefaultText(), u"The crawl failed.");
        EXPECT_EQ(error->getSeverity(), c.expected);
        EXPECT_EQ(error->getPreviousError(), nullptr);
    }
}

TEST(TaskStatusFields, ListGivesAnEmptyStatusForABadIndex) {
    TaskStatusList list;
    list.append(statusWith({named(u"TaskId", [](auto& v) { v.setString(u"t1"); })}));
    EXPECT_EQ(list.at(0).getTaskId(), u"t1");
    for (int index : {-1, 1}) {
        const TaskStatus& empty = list.at(index);
        EXPECT_EQ(empty.size(), 0);
        EXPECT_EQ(empty.getTaskId(), u"");
        EXPECT_EQ(empty.getCurItemCount(), -1);
        EXPECT_FALSE(empty.isCancelable());
        EXPECT_FALSE(empty.hasError());
    }
}

} // namespace
} // namespace orvane
