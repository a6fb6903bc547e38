// The hooks' shared section as another process may have left it: every
// field is taken as it stands while the hooks run over a small desktop.
#include "orvane/hooks/WindowHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <orvane/platform/desktop/DesktopModel.h>

namespace {

using namespace orvane;
using platform::desktop::windowSpec;

// Counts what would be sent; the watcher is not there.
struct NullSender : hooks::HookSender {
    void post(hooks::Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override {}
    bool send(hooks::Hwnd, std::uint64_t, std::uint32_t, std::span<const std::byte>) override {
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hooks::HookSharedState state{};
    std::memcpy(&state, data, std::min(size, sizeof(state)));
    platform::desktop::DesktopModel desktop;
    const auto progman = desktop.create(windowSpec(u"Progman", u"", 0, 7));
    auto icons = windowSpec(u"SysListView32", u"", progman);
    icons.rows = {{u"Report", true}};
    desktop.create(icons);
    const auto dialog = desktop.create(windowSpec(u"#32770", u"Save As", 0, 7));
    const auto edit = desktop.create(windowSpec(u"Edit", u"\"a\" b", dialog));
    auto tab = windowSpec(u"SysTabControl32", u"", dialog);
    tab.controlId = 2008;
    desktop.create(tab);

    NullSender sender;
    std::uint32_t ticks = 0;
    hooks::WindowHooks process(
        state, desktop, sender, 7, [&] { return ticks += 300; }, [] { return std::uint64_t{1}; });
    desktop.attachProcess(7, &process);
    desktop.idle();
    desktop.focus(edit);
    desktop.activate(dialog);
    desktop.idle();
    desktop.activate(progman);
    desktop.idle();
    desktop.idle();
    desktop.destroy(dialog);
    desktop.idle();
    desktop.detachProcess(7);
    return 0;
}
