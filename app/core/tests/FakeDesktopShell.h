#pragma once

// A desktop that tests set up and inspect: a 1024x768 screen with a
// 30-pixel panel at the bottom, a clock that moves only when told, and a
// record of what was raised, made topmost and beeped.

#include "orvane/app/AppBarService.h"
#include "orvane/app/DesktopShell.h"

#include <map>
#include <vector>

namespace orvane::app::testing {

class FakeDesktopShell : public DesktopShell {
public:
    Rect screenRect() const override { return screen; }
    Rect workArea() const override { return work; }
    ShellMetrics metrics() const override { return shellMetrics; }
    FrameMargins frameMargins(WindowId window) const override {
        auto it = margins.find(window);
        return it == margins.end() ? FrameMargins{} : it->second;
    }
    Point cursorPos() const override { return cursor; }
    bool isCtrlDown() const override { return ctrlDown; }
    bool isPrimaryButtonDown() const override { return primaryDown; }
    std::uint32_t tickCount() const override { return ticks; }
    WindowId foregroundWindow() const override { return foreground; }
    WindowId ownerOf(WindowId window) const override {
        auto it = owners.find(window);
        return it == owners.end() ? 0 : it->second;
    }
    bool bringToForeground(WindowId window) override {
        raised.push_back(window);
        if (refuseForeground) {
            return false;
        }
        foreground = window;
        return true;
    }
    void setTopmost(WindowId window, bool on) override { topmost[window] = on; }
    bool showsFullWindowDrag() const override { return fullWindowDrag; }
    void beep() override { ++beeps; }
    AppBarService& appBars() override { return bars; }

    void advance(std::uint32_t ms) { ticks += ms; }
    bool isTopmost(WindowId window) const {
        auto it = topmost.find(window);
        return it != topmost.end() && it->second;
    }

    Rect screen{0, 0, 1024, 768};
    Rect work{0, 0, 1024, 738};
    ShellMetrics shellMetrics;
    std::map<WindowId, FrameMargins> margins;
    Point cursor;
    bool ctrlDown = false;
    bool primaryDown = false;
    std::uint32_t ticks = 100000;
    WindowId foreground = 0;
    std::map<WindowId, WindowId> owners;
    bool refuseForeground = false;
    bool fullWindowDrag = true;
    std::vector<WindowId> raised;
    std::map<WindowId, bool> topmost;
    int beeps = 0;
    AppBarService bars;
};

} // namespace orvane::app::testing
