#pragma once

// The desktop as an in-memory window tree. Tests (and a program run without
// a real desktop) build windows in it and drive what a person does:
// activating a window, moving the focus, closing a window, the foreground
// program going idle. Each such act calls the hooks of the process that owns
// the window, on the calling thread and outside the model's lock, so the
// hooks may read the model while they run.

#include "orvane/platform/desktop/Desktop.h"
#include "orvane/platform/desktop/DesktopHooks.h"
#include "orvane/platform/desktop/HookTable.h"

#include <map>
#include <mutex>

namespace orvane::platform::desktop {

struct ListRow {
    std::u16string text;
    bool selected = false;
};

struct WindowSpec {
    std::u16string className;
    std::u16string title;
    Hwnd parent = 0;
    std::uint32_t process = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int controlId = 0;
    bool visible = true;
    bool password = false;
    std::vector<ListRow> rows;
};

inline WindowSpec windowSpec(std::u16string className, std::u16string title = {}, Hwnd parent = 0,
                             std::uint32_t process = 0) {
    WindowSpec spec;
    spec.className = std::move(className);
    spec.title = std::move(title);
    spec.parent = parent;
    spec.process = process;
    return spec;
}

class DesktopModel : public Desktop {
public:
    DesktopModel() = default;

    void attachProcess(std::uint32_t process, DesktopHooks* hooks) override;
    void detachProcess(std::uint32_t process) override;

    // Makes a window (a child when spec.parent is set; the process defaults
    // to the parent's) and reports its creation.
    Hwnd create(WindowSpec spec);
    // Makes the window the foreground window (its top-level window) and
    // reports the activation with the window active before.
    void activate(Hwnd window);
    void focus(Hwnd window);
    // Reports the destruction, then removes the window and its descendants.
    void destroy(Hwnd window);
    // The foreground program waits for input.
    void idle();

    void setTitle(Hwnd window, std::u16string title);
    void setRows(Hwnd listView, std::vector<ListRow> rows);
    void select(Hwnd listView, std::vector<int> selected);
    Hwnd focused() const;

    bool isWindow(Hwnd window) const override;
    std::u16string className(Hwnd window) const override;
    std::u16string windowText(Hwnd window) const override;
    Hwnd parent(Hwnd window) const override;
    std::vector<Hwnd> children(Hwnd window) const override;
    std::vector<Hwnd> descendants(Hwnd window) const override;
    std::uint32_t processOf(Hwnd window) const override;
    std::uint32_t style(Hwnd window) const override;
    std::uint32_t exStyle(Hwnd window) const override;
    bool isVisible(Hwnd window) const override;
    void show(Hwnd window) override;
    bool isPassword(Hwnd window) const override;
    Hwnd dialogItem(Hwnd dialog, int id) const override;
    Hwnd foreground() const override;
    Hwnd findWindow(std::u16string_view className) const override;
    int itemCount(Hwnd listView) const override;
    int selectedCount(Hwnd listView) const override;
    bool itemSelected(Hwnd listView, int index) const override;
    std::optional<std::u16string> itemText(Hwnd listView, int index) const override;

private:
    struct Node {
        WindowSpec spec;
        std::vector<Hwnd> children;
    };

    const Node* find(Hwnd window) const;
    // A field of the window, or the value for a window that does not exist.
    template <class T, class Field> T read(Hwnd window, T otherwise, Field field) const {
        std::lock_guard lock(mutex_);
        const auto* node = find(window);
        return node == nullptr ? otherwise : T(field(*node));
    }
    DesktopHooks* hooksOf(Hwnd window) const;
    void collect(Hwnd window, std::vector<Hwnd>& out) const;

    mutable std::recursive_mutex mutex_;
    // Handles begin well away from 0 so a stale 0 never names a window.
    Hwnd next_ = 0x10010;
    std::map<Hwnd, Node> windows_;
    std::vector<Hwnd> topLevel_;
    HookTable hooks_;
    Hwnd foreground_ = 0;
    Hwnd focus_ = 0;
};

} // namespace orvane::platform::desktop
