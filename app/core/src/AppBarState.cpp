#include "orvane/app/AppBarState.h"

namespace orvane::app {
namespace {

constexpr std::size_t kValueCount = AppBarState::kRecordSize / 4;

std::array<std::int32_t, kValueCount> valuesOf(const AppBarState& state) {
    const Rect& r = state.floatingRect;
    return {state.size, state.edge, state.autoHide, state.topmost, state.pinned,
            r.left,     r.top,      r.right,        r.bottom};
}

} // namespace

std::array<std::uint8_t, AppBarState::kRecordSize> encodeAppBarState(const AppBarState& state) {
    std::array<std::uint8_t, AppBarState::kRecordSize> bytes{};
    const auto values = valuesOf(state);
    for (std::size_t i = 0; i < kValueCount; ++i) {
        const auto value = static_cast<std::uint32_t>(values[i]);
        for (std::size_t b = 0; b < 4; ++b) {
            bytes[i * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    }
    return bytes;
}

std::optional<AppBarState> decodeAppBarState(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != AppBarState::kRecordSize) {
        return std::nullopt;
    }
    std::array<std::int32_t, kValueCount> values{};
    for (std::size_t i = 0; i < kValueCount; ++i) {
        std::uint32_t value = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            value |= static_cast<std::uint32_t>(bytes[i * 4 + b]) << (8 * b);
        }
        values[i] = static_cast<std::int32_t>(value);
    }
    AppBarState state;
    state.size = values[0];
    state.edge = values[1];
    state.autoHide = values[2];
    state.topmost = values[3];
    state.pinned = values[4];
    state.floatingRect = Rect{values[5], values[6], values[7], values[8]};
    return state;
}

} // namespace orvane::app
