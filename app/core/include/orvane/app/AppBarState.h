#pragma once

// The application bar's saved state: nine little-endian signed 32-bit
// values, 36 bytes, as the frame keeps them in the registry.

#include "orvane/app/AppBarService.h"
#include "orvane/app/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace orvane::app {

struct AppBarState {
    static constexpr int kRecordSize = 36;

    std::int32_t size = kRecordSize;
    std::int32_t edge = kEdgeBottom;
    std::int32_t autoHide = 0;
    std::int32_t topmost = 0;
    std::int32_t pinned = 0;
    Rect floatingRect;

    std::array<std::uint8_t, kRecordSize> encode() const;
    // Nothing unless the bytes are exactly one record.
    static std::optional<AppBarState> decode(std::span<const std::uint8_t> bytes);

    // Takes the first `other.size` bytes of the other record (none when its
    // size is negative, all 36 when it is larger), so an older, shorter
    // record leaves the later fields as they are; size becomes 36.
    void overlay(const AppBarState& other);

    bool operator==(const AppBarState&) const = default;
};

} // namespace orvane::app
