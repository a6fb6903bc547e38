// What file managers, browsers and the desktop show on the accessibility
// bus: a folder's path, the names selected in it, a page's address and the
// desktop's selected icons, as UTF-8 texts of any bytes, read as the bus
// reader reads them. The shell-window reader turns the window's view into
// an active file or page, every text one the watcher can hand on; the
// hooks send the one selected icon as a block the watcher can read.
#include "BusTexts.h"
#include "orvane/hooks/WindowHooks.h"

#include <cstddef>
#include <cstdint>
#include <orvane/platform/desktop/DesktopModel.h>
#include <orvane/platform/desktop/ShellDesktop.h>
#include <orvane/platform/desktop/X11Properties.h>
#include <orvane/watcher/BusShellWindows.h>
#include <orvane/watcher/EventHookObserver.h>
#include <orvane/watcher/EventRecords.h>
#include <orvane/watcher/SHWindows.h>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <span>
#include <string_view>
#include <vector>

namespace {

using namespace orvane;
using platform::desktop::windowSpec;

constexpr std::uint32_t kProgram = 40;
constexpr std::uint32_t kDesktopItem = 0x40;

struct Shown : platform::desktop::ShellViews {
    std::optional<platform::desktop::ShellView> readWindow(std::uint32_t,
                                                           std::u16string_view) override {
        return view;
    }
    std::optional<std::vector<std::u16string>> desktopSelection(std::uint32_t) override {
        return icons;
    }
    platform::desktop::ShellView view;
    std::vector<std::u16string> icons;
};

// Every announced text is whole: NUL-free within its length and no longer
// than the texts it came from.
struct Announcements : watcher::EventHookObserver {
    void onEvent(const watcher::EventHookMsg* message) override {
        const char16_t* text = nullptr;
        if (message->code == watcher::EventHookCode::fileActive ||
            message->code == watcher::EventHookCode::documentNamed) {
            text = message->dataText();
        } else if (message->code == watcher::EventHookCode::fileRecordActive) {
            text = message->dataAs<watcher::DocumentFileRecord>()->location;
        } else {
            return;
        }
        if (text == nullptr || std::u16string_view(text).size() > limit) {
            __builtin_trap();
        }
    }
    std::size_t limit = 0;
};

// The desktop's icon reaches the watcher as one text of at most 259
// characters.
struct IconChecker : hooks::HookSender {
    void post(hooks::Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override {}
    bool send(hooks::Hwnd, std::uint64_t, std::uint32_t kind,
              std::span<const std::byte> block) override {
        const auto text = watcher::decodeTextBlock(block);
        if (kind != kDesktopItem || !text || text->size() > 259) {
            __builtin_trap();
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    // The texts, each ended by a zero byte: the folder's or the page's,
    // then the names selected.
    const auto texts = busTexts(std::span(data + 1, size - 1));
    Shown shown;
    ((flags & 1) != 0 ? shown.view.page : shown.view.folder) = texts.front();
    shown.view.loading = (flags & 2) != 0;
    shown.view.selected.assign(texts.begin() + 1, texts.end());
    shown.icons = shown.view.selected;

    platform::desktop::DesktopModel windows;
    platform::desktop::ShellDesktop desktop(windows, &shown, nullptr);
    const auto browser = windows.create(windowSpec(u"Pcmanfm", u"Folder", 0, kProgram));
    const auto icons = windows.create(windowSpec(u"Progman", u"", 0, kProgram));
    windows.activate(browser);

    watcher::EventHookManager hub;
    Announcements announced;
    for (const auto& text : texts) {
        announced.limit += text.size() + 1;
    }
    announced.limit += 16; // a scheme or separator added
    hub.attach(&announced);
    std::uint32_t now = 0;
    {
        watcher::SHWindows shellWindows(
            &hub, [&] { return std::make_shared<watcher::BusShellWindows>(desktop, shown); }, {},
            [&] { return now; });
        shellWindows.track(browser);
        for (int scan = 0; scan < 3; ++scan) {
            now += watcher::SHWindows::kScanInterval + 1;
            shellWindows.scan();
            shown.view.selected.resize(shown.view.selected.size() / 2);
        }
    }
    hub.detach(&announced);

    hooks::HookSharedState state{};
    IconChecker sender;
    std::uint32_t ticks = 0;
    hooks::WindowHooks hooks(
        state, desktop, sender, kProgram, [&] { return ticks += 1000; },
        [] { return std::uint64_t{0}; });
    hooks.setHook(0x7777);
    desktop.attachProcess(kProgram, &hooks);
    windows.activate(icons);
    windows.idle();
    shown.icons.resize(1);
    windows.idle();
    desktop.detachProcess(kProgram);
    return 0;
}
