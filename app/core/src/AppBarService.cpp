#include "orvane/app/AppBarService.h"

#include <algorithm>
#include <utility>

namespace orvane::app {

bool AppBarService::add(WindowId bar, Notify notify) {
    if (bar == 0 || find(bar) != nullptr) {
        return false;
    }
    Entry entry;
    entry.bar = bar;
    entry.notify = std::move(notify);
    entries_.push_back(std::move(entry));
    return true;
}

bool AppBarService::remove(WindowId bar) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [bar](const Entry& e) { return e.bar == bar; });
    if (it == entries_.end()) {
        return false;
    }
    bool reservedSpace = !it->reserved.isEmpty();
    entries_.erase(it);
    if (reservedSpace) {
        broadcast(kBarPositionsChanged, 0, 0);
    }
    return true;
}

bool AppBarService::contains(WindowId bar) const {
    return find(bar) != nullptr;
}

Rect AppBarService::queryPosition(WindowId bar, int edge, Rect proposed) const {
    for (const Entry& other : entries_) {
        if (other.bar == bar || other.edge != edge || other.reserved.isEmpty()) {
            continue;
        }
        const Rect& r = other.reserved;
        switch (edge) {
        case kEdgeLeft:
            proposed.left = std::max(proposed.left, r.right);
            break;
        case kEdgeTop:
            proposed.top = std::max(proposed.top, r.bottom);
            break;
        case kEdgeRight:
            proposed.right = std::min(proposed.right, r.left);
            break;
        case kEdgeBottom:
            proposed.bottom = std::min(proposed.bottom, r.top);
            break;
        default:
            break;
        }
    }
    return proposed;
}

Rect AppBarService::setPosition(WindowId bar, int edge, Rect proposed) {
    Entry* entry = find(bar);
    if (entry == nullptr) {
        return proposed;
    }
    Rect granted = proposed.isEmpty() ? Rect{} : queryPosition(bar, edge, proposed);
    bool spaceChanged = !(entry->reserved == granted);
    entry->edge = edge;
    entry->reserved = granted;
    if (spaceChanged) {
        broadcast(kBarPositionsChanged, 0, bar);
    }
    return proposed.isEmpty() ? proposed : granted;
}

Rect AppBarService::reserved(WindowId bar) const {
    const Entry* entry = find(bar);
    return entry != nullptr ? entry->reserved : Rect{};
}

WindowId AppBarService::autoHideBar(int edge) const {
    for (const Entry& e : entries_) {
        if (e.autoHideEdge == edge) {
            return e.bar;
        }
    }
    return 0;
}

bool AppBarService::setAutoHideBar(WindowId bar, int edge, bool autoHide) {
    Entry* entry = find(bar);
    if (entry == nullptr || edge < kEdgeLeft || edge > kEdgeBottom) {
        return false;
    }
    WindowId holder = autoHideBar(edge);
    if (autoHide) {
        if (holder != 0 && holder != bar) {
            return false;
        }
        entry->autoHideEdge = edge;
        return true;
    }
    if (holder != bar) {
        return false;
    }
    entry->autoHideEdge = kEdgeNone;
    return true;
}

void AppBarService::reportFullScreenApp(bool opened) {
    broadcast(kFullScreenApp, opened ? 1 : 0, 0);
}

void AppBarService::reportWindowArrange(bool starting) {
    broadcast(kWindowArrange, starting ? 1 : 0, 0);
}

AppBarService::Entry* AppBarService::find(WindowId bar) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [bar](const Entry& e) { return e.bar == bar; });
    return it == entries_.end() ? nullptr : &*it;
}

const AppBarService::Entry* AppBarService::find(WindowId bar) const {
    return const_cast<AppBarService*>(this)->find(bar);
}

void AppBarService::broadcast(int code, std::intptr_t argument, WindowId except) {
    // A bar may change the table while it handles the news, so the
    // receivers are taken first and looked up again one by one.
    std::vector<WindowId> receivers;
    for (const Entry& e : entries_) {
        if (e.bar != except) {
            receivers.push_back(e.bar);
        }
    }
    for (WindowId bar : receivers) {
        Entry* entry = find(bar);
        if (entry != nullptr && entry->notify) {
            Notify notify = entry->notify;
            notify(code, argument);
        }
    }
}

} // namespace orvane::app
