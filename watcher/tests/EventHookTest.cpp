#include "RecordingObserver.h"
#include "orvane/watcher/EventHookCode.h"
#include "orvane/watcher/EventHookManager.h"
#include "orvane/watcher/EventHookMsg.h"
#include "orvane/watcher/EventHookObserver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::watcher {
namespace {

using testing::RecordingObserver;

// Notes its name for every event it gets.
class NamedObserver : public EventHookObserver {
public:
    NamedObserver(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void onEvent(const EventHookMsg* message) override {
        log_.push_back(name_ + ":" + std::to_string(static_cast<int>(message->code)));
        if (react) {
            react(*message);
        }
    }
    std::function<void(const EventHookMsg&)> react;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(EventHook, DeliversInAttachOrderWithTheRaisersWords) {
    EventHookManager hub;
    hub.notify(EventHookCode::serverReady, std::uintptr_t{0}, std::uintptr_t{0}); // nobody listens

    std::vector<std::string> log;
    NamedObserver first("first", log);
    NamedObserver second("second", log);
    RecordingObserver recorder;
    hub.attach(&first);
    hub.attach(&second);
    hub.attach(&recorder);
    hub.notify(EventHookCode::windowActivated, std::uintptr_t{0x1234}, std::uintptr_t{0x99});

    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1"}));
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].data, 0x1234u);
    EXPECT_EQ(recorder.seen[0].value, 0x99u);
}

TEST(EventHook, AttachingTwiceDeliversTwiceAndDetachRemovesOneEntry) {
    EventHookManager hub;
    std::vector<std::string> log;
    NamedObserver a("a", log);
    NamedObserver b("b", log);
    hub.detach(&a); // not attached: nothing changes
    hub.attach(&a);
    hub.attach(&b);
    hub.attach(&a);
    hub.notify(EventHookCode::windowCreated, std::uintptr_t{0}, std::uintptr_t{0});
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2", "a:2"}));

    log.clear();
    hub.detach(&a);
    hub.notify(EventHookCode::windowCreated, std::uintptr_t{0}, std::uintptr_t{0});
    EXPECT_EQ(log, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST(EventHook, NestedEventsCompleteBeforeTheOuterDeliveryGoesOn) {
    EventHookManager hub;
    std::vector<std::string> log;
    NamedObserver watcher("watcher", log);
    NamedObserver bridge("bridge", log);
    NamedObserver shell("shell", log);
    // The first observer raises a further event while it handles one.
    watcher.react = [&](const EventHookMsg& message) {
        if (message.code == EventHookCode::windowActivated) {
            hub.notify(EventHookCode::fileActive, std::uintptr_t{0}, std::uintptr_t{0});
        }
    };
    hub.attach(&watcher);
    hub.attach(&bridge);
    hub.attach(&shell);
    hub.notify(EventHookCode::windowActivated, std::uintptr_t{0}, std::uintptr_t{0});
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:1", "watcher:1029", "bridge:1029",
                                             "shell:1029", "bridge:1", "shell:1"}));
}

TEST(EventHook, AnObserverMayDetachItselfDuringDelivery) {
    EventHookManager hub;
    std::vector<std::string> log;
    NamedObserver once("once", log);
    NamedObserver other("other", log);
    once.react = [&](const EventHookMsg&) { hub.detach(&once); };
    hub.attach(&once);
    hub.attach(&other);
    hub.notify(EventHookCode::windowCreated, std::uintptr_t{0}, std::uintptr_t{0});
    hub.notify(EventHookCode::windowCreated, std::uintptr_t{0}, std::uintptr_t{0});
    // The observer that moved into its place still gets the first event.
    EXPECT_EQ(log, (std::vector<std::string>{"once:2", "other:2", "other:2"}));
}

} // namespace
} // namespace orvane::watcher
