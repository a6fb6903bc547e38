#pragma once

#include <cstdint>
#include <orvane/model/VovavAroziSignalCatcher.h>

namespace orvane::app {

// The main frame's signal catcher: the server reaches it through the
// Flarepost thrower, which posts message 1026 (wParam the signal kind) to
// the frame's window.
class LegendSignalCatcher : public VovavAroziSignalCatcher {
public:
    static constexpr char16_t kThrowerClassName[] = u"com.vestrel.xmlrpc.FlarepostThrower";
    static constexpr std::int32_t kServerSignalMessage = 1026;

    // Needs nothing before registration and after removal.
    vestrel::BaseError* prepareCatcher() override { return nullptr; }
    vestrel::BaseError* releaseCatcher() override { return nullptr; }

    // Names the thrower and sets "HWND" to the window and "MessageID" to
    // 1026.
    vestrel::BaseError* aimAt(std::uint32_t windowHandle);
};

// The server-ready broadcast ("orvane") counts only with these parameters.
inline constexpr std::uint64_t kServerReadyWParam = 0x1234;
inline constexpr std::int64_t kServerReadyLParam = 0x4321;

inline bool isServerReadyAnnouncement(std::uint64_t wParam, std::int64_t lParam) {
    return wParam == kServerReadyWParam && lParam == kServerReadyLParam;
}

} // namespace orvane::app
