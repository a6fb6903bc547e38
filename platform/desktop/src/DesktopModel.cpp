#include "orvane/platform/desktop/DesktopModel.h"

#include <algorithm>
#include <orvane/platform/desktop/DesktopHooks.h>

namespace orvane::platform::desktop {

Hwnd Desktop::topLevelOf(Hwnd window) const {
    // Bounded so a damaged tree cannot loop.
    for (int depth = 0; depth < 1000; ++depth) {
        const Hwnd up = parent(window);
        if (up == 0) {
            return window;
        }
        window = up;
    }
    return window;
}

void DesktopModel::attachProcess(std::uint32_t process, DesktopHooks* hooks) {
    hooks_.attach(process, hooks);
}

void DesktopModel::detachProcess(std::uint32_t process) {
    hooks_.detach(process);
}

Hwnd DesktopModel::create(WindowSpec spec) {
    Hwnd window = 0;
    {
        std::lock_guard lock(mutex_);
        if (spec.parent != 0) {
            const auto it = windows_.find(spec.parent);
            if (it == windows_.end()) {
                return 0;
            }
            if (spec.process == 0) {
                spec.process = it->second.spec.process;
            }
            it->second.children.push_back(next_);
        } else {
            topLevel_.push_back(next_);
        }
        window = next_++;
        windows_[window] = Node{std::move(spec), {}};
    }
    if (auto* hooks = hooksOf(window)) {
        hooks->cbt(kHookCreateWindow, window, processOf(window));
    }
    return window;
}

void DesktopModel::activate(Hwnd window) {
    Hwnd previous = 0;
    {
        std::lock_guard lock(mutex_);
        if (windows_.count(window) == 0) {
            return;
        }
        previous = foreground_;
    }
    // The hook runs before the activation takes effect, as it may veto it.
    if (auto* hooks = hooksOf(window)) {
        hooks->cbt(kHookActivate, window, previous);
    }
    std::lock_guard lock(mutex_);
    foreground_ = window;
}

void DesktopModel::focus(Hwnd window) {
    Hwnd previous = 0;
    {
        std::lock_guard lock(mutex_);
        if (windows_.count(window) == 0) {
            return;
        }
        previous = focus_;
    }
    if (auto* hooks = hooksOf(window)) {
        hooks->cbt(kHookSetFocus, window, previous);
    }
    std::lock_guard lock(mutex_);
    focus_ = window;
}

void DesktopModel::destroy(Hwnd window) {
    if (!isWindow(window)) {
        return;
    }
    if (auto* hooks = hooksOf(window)) {
        hooks->cbt(kHookDestroyWindow, window, 0);
    }
    std::lock_guard lock(mutex_);
    std::vector<Hwnd> gone{window};
    collect(window, gone);
    const Hwnd up = windows_[window].spec.parent;
    if (up != 0 && windows_.count(up) != 0) {
        std::erase(windows_[up].children, window);
    }
    std::erase(topLevel_, window);
    for (const Hwnd each : gone) {
        windows_.erase(each);
        if (foreground_ == each) {
            foreground_ = 0;
        }
        if (focus_ == each) {
            focus_ = 0;
        }
    }
}

void DesktopModel::idle() {
    const Hwnd window = foreground();
    if (auto* hooks = hooksOf(window)) {
        hooks->foregroundIdle();
    }
}

void DesktopModel::setTitle(Hwnd window, std::u16string title) {
    std::lock_guard lock(mutex_);
    if (const auto it = windows_.find(window); it != windows_.end()) {
        it->second.spec.title = std::move(title);
    }
}

void DesktopModel::setRows(Hwnd listView, std::vector<ListRow> rows) {
    std::lock_guard lock(mutex_);
    if (const auto it = windows_.find(listView); it != windows_.end()) {
        it->second.spec.rows = std::move(rows);
    }
}

void DesktopModel::select(Hwnd listView, std::vector<int> selected) {
    std::lock_guard lock(mutex_);
    if (const auto it = windows_.find(listView); it != windows_.end()) {
        auto& rows = it->second.spec.rows;
        for (std::size_t n = 0; n < rows.size(); ++n) {
            rows[n].selected =
                std::find(selected.begin(), selected.end(), static_cast<int>(n)) != selected.end();
        }
    }
}

Hwnd DesktopModel::focused() const {
    std::lock_guard lock(mutex_);
    return focus_;
}

const DesktopModel::Node* DesktopModel::find(Hwnd window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

DesktopHooks* DesktopModel::hooksOf(Hwnd window) const {
    std::lock_guard lock(mutex_);
    const auto* node = find(window);
    if (node == nullptr) {
        return nullptr;
    }
    return hooks_.find(node->spec.process);
}

void DesktopModel::collect(Hwnd window, std::vector<Hwnd>& out) const {
    if (const auto* node = find(window)) {
        for (const Hwnd child : node->children) {
            out.push_back(child);
            collect(child, out);
        }
    }
}

bool DesktopModel::isWindow(Hwnd window) const {
    std::lock_guard lock(mutex_);
    return find(window) != nullptr;
}

std::u16string DesktopModel::className(Hwnd window) const {
    return read(window, std::u16string(), [](const Node& node) { return node.spec.className; });
}

std::u16string DesktopModel::windowText(Hwnd window) const {
    return read(window, std::u16string(), [](const Node& node) { return node.spec.title; });
}

Hwnd DesktopModel::parent(Hwnd window) const {
    return read(window, Hwnd{0}, [](const Node& node) { return node.spec.parent; });
}

std::vector<Hwnd> DesktopModel::children(Hwnd window) const {
    return read(window, std::vector<Hwnd>(), [](const Node& node) { return node.children; });
}

std::uint32_t DesktopModel::processOf(Hwnd window) const {
    return read(window, 0u, [](const Node& node) { return node.spec.process; });
}

std::uint32_t DesktopModel::style(Hwnd window) const {
    return read(window, 0u, [](const Node& node) { return node.spec.style; });
}

std::uint32_t DesktopModel::exStyle(Hwnd window) const {
    return read(window, 0u, [](const Node& node) { return node.spec.exStyle; });
}

bool DesktopModel::isVisible(Hwnd window) const {
    return read(window, false, [](const Node& node) { return node.spec.visible; });
}

bool DesktopModel::isPassword(Hwnd window) const {
    return read(window, false, [](const Node& node) { return node.spec.password; });
}

int DesktopModel::itemCount(Hwnd listView) const {
    return read(listView, 0,
                [](const Node& node) { return static_cast<int>(node.spec.rows.size()); });
}

std::vector<Hwnd> DesktopModel::descendants(Hwnd window) const {
    std::lock_guard lock(mutex_);
    std::vector<Hwnd> out;
    collect(window, out);
    return out;
}

void DesktopModel::show(Hwnd window) {
    std::lock_guard lock(mutex_);
    if (const auto it = windows_.find(window); it != windows_.end()) {
        it->second.spec.visible = true;
    }
}

Hwnd DesktopModel::dialogItem(Hwnd dialog, int id) const {
    std::lock_guard lock(mutex_);
    if (const auto* node = find(dialog)) {
        for (const Hwnd child : node->children) {
            if (find(child)->spec.controlId == id) {
                return child;
            }
        }
    }
    return 0;
}

Hwnd DesktopModel::foreground() const {
    std::lock_guard lock(mutex_);
    return foreground_;
}

Hwnd DesktopModel::findWindow(std::u16string_view className) const {
    std::lock_guard lock(mutex_);
    for (const Hwnd window : topLevel_) {
        if (find(window)->spec.className == className) {
            return window;
        }
    }
    return 0;
}

int DesktopModel::selectedCount(Hwnd listView) const {
    std::lock_guard lock(mutex_);
    const auto* node = find(listView);
    if (node == nullptr) {
        return 0;
    }
    return static_cast<int>(std::count_if(node->spec.rows.begin(), node->spec.rows.end(),
                                          [](const ListRow& row) { return row.selected; }));
}

bool DesktopModel::itemSelected(Hwnd listView, int index) const {
    std::lock_guard lock(mutex_);
    const auto* node = find(listView);
    return node != nullptr && index >= 0 && index < static_cast<int>(node->spec.rows.size()) &&
           node->spec.rows[index].selected;
}

std::optional<std::u16string> DesktopModel::itemText(Hwnd listView, int index) const {
    std::lock_guard lock(mutex_);
    const auto* node = find(listView);
    if (node == nullptr || index < 0 || index >= static_cast<int>(node->spec.rows.size())) {
        return std::nullopt;
    }
    return node->spec.rows[index].text;
}

} // namespace orvane::platform::desktop
