// What another program's dialog shows on the accessibility bus: its name
// field, the names of its selected files and the fields of the tab page it
// shows, as UTF-8 texts of any bytes, read as the bus reader reads them and
// turned by the hooks into batches of names and field texts. Every batch is
// a first name, further names and its end, and every field text stands
// alone; each is a text the watcher can read.
#include "BusTexts.h"
#include "orvane/hooks/WindowHooks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <orvane/platform/desktop/AccessibilityBusModel.h>
#include <orvane/platform/desktop/AccessibleDesktop.h>
#include <orvane/platform/desktop/DesktopModel.h>
#include <orvane/platform/desktop/X11Properties.h>
#include <orvane/watchrecords/CopyDataRecords.h>
#include <span>
#include <vector>

namespace {

using namespace orvane;
using platform::desktop::windowSpec;

constexpr std::uint32_t kProgram = 40;

// Checks each batch as the watcher would take it.
struct BatchChecker : hooks::HookSender {
    void post(hooks::Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override {}
    bool send(hooks::Hwnd, std::uint64_t, std::uint32_t kind,
              std::span<const std::byte> block) override {
        if (kind == 0x10) {
            const auto text = watcher::decodeTextBlock(block);
            if (open || !text || text->size() > 259) {
                __builtin_trap();
            }
            return true;
        }
        if (kind == 6) {
            if (!open || !block.empty()) {
                __builtin_trap();
            }
            open = false;
            return true;
        }
        if ((kind != 5 && kind != 4) || (kind == 4) != open) {
            __builtin_trap();
        }
        const auto text = watcher::decodeTextBlock(block);
        if (!text || text->size() > 2047) {
            __builtin_trap();
        }
        open = true;
        return true;
    }
    bool open = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    // The texts, each ended by a zero byte: the name field's, then the rows'.
    const auto texts = busTexts(std::span(data + 1, size - 1));
    platform::desktop::DialogWidgets shown;
    if ((flags & 1) != 0 && !texts.empty()) {
        shown.nameField = texts.front();
    }
    shown.hasFileList = (flags & 2) != 0;
    if (shown.hasFileList) {
        for (std::size_t n = 1; n < texts.size(); ++n) {
            shown.selectedRows.emplace_back(static_cast<int>(n) * 2, texts[n]);
        }
        shown.rowCount = static_cast<int>(texts.size()) * 2;
    }

    if ((flags & 8) != 0) {
        shown.pageFields.assign(texts.begin(),
                                texts.begin() + std::min<std::size_t>(texts.size(), 3));
    }

    platform::desktop::DesktopModel windows;
    platform::desktop::AccessibilityBusModel bus;
    platform::desktop::AccessibleDesktop desktop(windows, &bus, nullptr);
    hooks::HookSharedState state{};
    BatchChecker sender;
    hooks::WindowHooks hooks(
        state, desktop, sender, kProgram, [] { return 0u; }, [] { return std::uint64_t{0}; });
    hooks.setHook(0x7777);
    desktop.attachProcess(kProgram, &hooks);
    const auto frame = windows.create(windowSpec(u"Gedit", u"notes.txt - gedit", 0, kProgram));
    windows.activate(frame);
    bus.show(kProgram, u"Save As", shown);
    auto spec = windowSpec(u"Gedit", u"Save As", frame, kProgram);
    spec.style = platform::desktop::kStyleDialogFrame;
    const auto dialog = windows.create(spec);
    windows.activate(dialog);
    const auto widgets = desktop.children(dialog);
    hooks.setActiveDialogHook(dialog, widgets.empty() ? frame : widgets.front());
    windows.focus(dialog);
    hooks.foregroundIdle();
    if ((flags & 4) != 0) {
        shown.nameField = u"changed";
        bus.show(kProgram, u"Save As", shown);
        desktop.readDialogInFront();
    }
    windows.destroy(dialog);
    desktop.detachProcess(kProgram);
    if (sender.open) {
        __builtin_trap();
    }
    return 0;
}
