#include "orvane/watcher/AppTitle.h"

namespace orvane::watcher {

AppTitle::AppTitle(const Desktop& desktop, std::uint32_t processId, Hwnd window)
    : className(readClassName(desktop, window)), appId(classifyTopLevel(desktop, window)),
      processId(processId) {}

void AppTitle::update(const Desktop& desktop, Hwnd window) {
    if (desktop.processOf(window) != processId) {
        return;
    }
    className = readClassName(desktop, window);
    appId = classifyTopLevel(desktop, window);
}

} // namespace orvane::watcher
