// The model's window tree and which process's hooks hear of each act.

#include <gtest/gtest.h>
#include <orvane/platform/desktop/DesktopHooks.h>
#include <orvane/platform/desktop/DesktopModel.h>

namespace orvane::platform::desktop {
namespace {

struct Heard : DesktopHooks {
    std::vector<std::string> events;
    void processAttached() override { events.push_back("attach"); }
    void processDetached() override { events.push_back("detach"); }
    void cbt(int code, Hwnd, Hwnd) override { events.push_back("cbt" + std::to_string(code)); }
    void foregroundIdle() override { events.push_back("idle"); }
};

TEST(DesktopModelTest, TheTreeIsWalkedDepthFirstAndDestroyedWithItsDescendants) {
    DesktopModel desktop;
    const Hwnd top = desktop.create(windowSpec(u"Frame", u"Top", 0, 5));
    const Hwnd a = desktop.create(windowSpec(u"A", u"", top));
    const Hwnd a1 = desktop.create(windowSpec(u"A1", u"", a));
    const Hwnd b = desktop.create(windowSpec(u"B", u"", top));
    EXPECT_EQ(desktop.descendants(top), (std::vector<Hwnd>{a, a1, b}));
    EXPECT_EQ(desktop.children(top), (std::vector<Hwnd>{a, b}));
    EXPECT_EQ(desktop.processOf(a1), 5u); // a child belongs to its parent's process
    EXPECT_EQ(desktop.topLevelOf(a1), top);
    EXPECT_EQ(desktop.findWindow(u"Frame"), top);
    EXPECT_EQ(desktop.findWindow(u"A"), 0u); // not top-level

    desktop.destroy(a);
    EXPECT_FALSE(desktop.isWindow(a1));
    EXPECT_EQ(desktop.children(top), std::vector<Hwnd>{b});
    EXPECT_EQ(desktop.className(a), u"");
}

TEST(DesktopModelTest, EachActReachesTheHooksOfTheOwningProcessOnly) {
    DesktopModel desktop;
    Heard five, six;
    desktop.attachProcess(5, &five);
    desktop.attachProcess(6, &six);
    const Hwnd mine = desktop.create(windowSpec(u"Frame", u"", 0, 5));
    const Hwnd theirs = desktop.create(windowSpec(u"Frame", u"", 0, 6));
    desktop.activate(mine);
    desktop.focus(mine);
    desktop.idle();
    desktop.activate(theirs);
    desktop.destroy(mine);
    desktop.detachProcess(5);
    desktop.idle();
    EXPECT_EQ(five.events, (std::vector<std::string>{"attach", "cbt3", "cbt5", "cbt9", "idle",
                                                     "cbt4", "detach"}));
    EXPECT_EQ(six.events, (std::vector<std::string>{"attach", "cbt3", "cbt5", "idle"}));
}

} // namespace
} // namespace orvane::platform::desktop
