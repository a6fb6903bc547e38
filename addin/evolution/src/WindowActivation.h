#pragma once

// Tells an explorer's or inspector's sink that its window came to the
// front or left it; nothing when the add-in follows no such window.

namespace orvane::addin::evolution {

template <class Sink> void tellActivation(Sink* sink, bool active) {
    if (sink == nullptr) {
        return;
    }
    if (active) {
        sink->activate();
    } else {
        sink->deactivate();
    }
}

} // namespace orvane::addin::evolution
