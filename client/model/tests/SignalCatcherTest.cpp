#include "orvane/model/FileInstance.h"
#include "orvane/model/HasRendition.h"
#include "orvane/model/HasRevision.h"
#include "orvane/model/SaveSync.h"
#include "orvane/model/VovavAroziSignalCatcher.h"
#include "vestrel/Ref.h"
#include "vestrel/ReleasePool.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane {
namespace {

using Calls = std::vector<std::string>;

class RecordingObserver : public VovavAroziObserver {
public:
    RecordingObserver(std::string name, Calls& calls) : name_(std::move(name)), calls_(calls) {}

    void onSignal(int kind) override {
        calls_.push_back(name_ + ".onSignal(" + std::to_string(kind) + ")");
        if (onFirstCall) {
            std::exchange(onFirstCall, nullptr)();
        }
    }
    void onSignal1() override { calls_.push_back(name_ + ".onSignal1"); }
    void onSignal2() override { calls_.push_back(name_ + ".onSignal2"); }
    void onSignal3() override { calls_.push_back(name_ + ".onSignal3"); }
    void onSignal4() override { calls_.push_back(name_ + ".onSignal4"); }

    std::function<void()> onFirstCall;

private:
    std::string name_;
    Calls& calls_;
};

class TestCatcher : public VovavAroziSignalCatcher {
public:
    vestrel::BaseError* prepareCatcher() override { return nullptr; }
    vestrel::BaseError* releaseCatcher() override { return nullptr; }
};

class SignalCatcher : public ::testing::Test {
protected:
    vestrel::Ref<RecordingObserver> observer(const char* name) {
        return vestrel::Ref<RecordingObserver>::adopt(new RecordingObserver(name, calls));
    }

    vestrel::ReleasePool pool;
    Calls calls;
    TestCatcher catcher;
};

TEST_F(SignalCatcher, DispatchCallsEachObserverInOrder) {
    auto first = observer("first");
    auto second = observer("second");
    catcher.addObserver(first.get());
    catcher.addObserver(second.get());
    struct Case {
        int kind;
        Calls expected;
    };
    const Case cases[] = {
        {1, {"first.onSignal(1)", "first.onSignal1", "second.onSignal(1)", "second.onSignal1"}},
        {4, {"first.onSignal(4)", "first.onSignal4", "second.onSignal(4)", "second.onSignal4"}},
        {7, {"first.onSignal(7)", "second.onSignal(7)"}},
        {0, {"first.onSignal(0)", "second.onSignal(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        calls.clear();
        EXPECT_EQ(catcher.dispatchSignal(c.kind), nullptr);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(SignalCatcher, EmptyCatcherDispatchesWithoutError) {
    EXPECT_EQ(catcher.dispatchSignal(1), nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SignalCatcher, RemovingRestoresTheCountAndASecondRemovalFails) {
    auto watcher = observer("w");
    catcher.addObserver(watcher.get());
    EXPECT_EQ(watcher->referenceCount(), 2);
    EXPECT_EQ(catcher.removeObserver(watcher.get()), nullptr);
    EXPECT_EQ(watcher->referenceCount(), 1);
    vestrel::BaseError* error = catcher.removeObserver(watcher.get());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getCode(), u"com.vestrel.orvane.vovavaroziproxy:errNoSignalCatcher");
    EXPECT_EQ(error->getMessageWithSolution(), u"There is no signal catcher.");
}

TEST_F(SignalCatcher, DestroyingTheCatcherReleasesItsObservers) {
    auto watcher = observer("w");
    {
        TestCatcher shortLived;
        shortLived.addObserver(watcher.get());
        shortLived.addObserver(watcher.get());
        EXPECT_EQ(watcher->referenceCount(), 3);
    }
    EXPECT_EQ(watcher->referenceCount(), 1);
}

TEST_F(SignalCatcher, ObserverAddedTwiceIsCalledTwice) {
    auto watcher = observer("w");
    catcher.addObserver(watcher.get());
    catcher.addObserver(watcher.get());
    catcher.dispatchSignal(9);
    EXPECT_EQ(calls, (Calls{"w.onSignal(9)", "w.onSignal(9)"}));
}

TEST_F(SignalCatcher, ObserverMayRemoveItselfOrAddAnotherDuringDispatch) {
    auto* leaving = new RecordingObserver("leaving", calls);
    auto next = observer("next");
    auto late = observer("late");
    catcher.addObserver(leaving);
    catcher.addObserver(next.get());
    // The catcher's reference is the only one left: removal would destroy
    // the observer in the middle of its own dispatch.
    leaving->dropReference();
    leaving->onFirstCall = [&] {
        catcher.removeObserver(leaving);
        catcher.addObserver(late.get());
    };
    catcher.dispatchSignal(1);
    EXPECT_EQ(calls, (Calls{"leaving.onSignal(1)", "leaving.onSignal1", "late.onSignal(1)",
                            "late.onSignal1"}));
    EXPECT_EQ(catcher.observerCount(), 2);
}

TEST_F(SignalCatcher, CatcherCarriesItsNameAndProperties) {
    catcher.setAgentName(u"com.vestrel.xmlrpc.FlarepostThrower");
    ASSERT_EQ(catcher.setLongProperty("MessageID", 1026), nullptr);
    EXPECT_EQ(catcher.getAgentName(), u"com.vestrel.xmlrpc.FlarepostThrower");
    std::int64_t id = 0;
    EXPECT_EQ(catcher.getInt64Property("MessageID", id), nullptr);
    EXPECT_EQ(id, 1026);
}

TEST(Relations, KindsNameTheirTypeAndHoldBothNouns) {
    vestrel::ReleasePool pool;
    auto source = vestrel::Ref<FileInstance>::adopt(new FileInstance());
    auto destination = vestrel::Ref<FileInstance>::adopt(new FileInstance());
    struct Case {
        std::function<BaseRelation*()> make;
        const char16_t* type;
    };
    const Case cases[] = {
        {[&] { return new BaseRelation(source.get(), destination.get()); }, u""},
        {[&] { return new HasRevision(source.get(), destination.get()); }, u"Revision"},
        {[&] { return new HasRendition(source.get(), destination.get()); }, u"Rendition"},
        {[&] { return new SaveSync(source.get(), destination.get()); }, u"SaveSync"},
    };
    for (const Case& c : cases) {
        BaseRelation* relation = c.make();
        EXPECT_EQ(relation->getType(), c.type);
        EXPECT_EQ(relation->getSource(), source.get());
        EXPECT_EQ(relation->getDestination(), destination.get());
        EXPECT_EQ(source->referenceCount(), 2);
        EXPECT_EQ(destination->referenceCount(), 2);
        relation->dropReference();
        EXPECT_EQ(source->referenceCount(), 1);
        EXPECT_EQ(destination->referenceCount(), 1);
    }
    BaseRelation* withoutSource = new SaveSync(nullptr, destination.get());
    EXPECT_EQ(withoutSource->getSource(), nullptr);
    withoutSource->dropReference();
    EXPECT_EQ(destination->referenceCount(), 1);
}

} // namespace
} // namespace orvane
