#pragma once

// The application bar's state record: where the frame docks or floats. The
// frame keeps it in the registry as "WindowState", nine little-endian signed
// 32-bit values (36 bytes).

#include "orvane/app/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::app {

// Screen edges of the bar.
enum AppBarEdge : std::int32_t {
    kEdgeNone = -1,
    kEdgeFloating = -2,
    kEdgeLeft = 0,
    kEdgeTop = 1,
    kEdgeRight = 2,
    kEdgeBottom = 3,
};

struct AppBarState {
    static constexpr std::int32_t kRecordSize = 36;

    std::int32_t size = kRecordSize;
    std::int32_t edge = kEdgeBottom;
    std::int32_t autoHide = 0;
    std::int32_t topmost = 0;
    std::int32_t pinned = 0;
    // The window rectangle while floating, in screen coordinates.
    Rect floatingRect;

    bool operator==(const AppBarState&) const = default;
};

std::array<std::uint8_t, AppBarState::kRecordSize> encodeAppBarState(const AppBarState& state);
// Nothing unless there are exactly 36 bytes.
std::optional<AppBarState> decodeAppBarState(std::span<const std::uint8_t> bytes);

} // namespace orvane::app
