#include "orvane/app/AppBarState.h"

#include <algorithm>
#include <cstring>

namespace orvane::app {

namespace {

void put(std::uint8_t* out, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

std::int32_t get(const std::uint8_t* in) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace

std::array<std::uint8_t, AppBarState::kRecordSize> AppBarState::encode() const {
    std::array<std::uint8_t, kRecordSize> out{};
    const std::int32_t values[] = {size,
                                   edge,
                                   autoHide,
                                   topmost,
                                   pinned,
                                   floatingRect.left,
                                   floatingRect.top,
                                   floatingRect.right,
                                   floatingRect.bottom};
    for (int i = 0; i < 9; ++i) {
        put(out.data() + 4 * i, values[i]);
    }
    return out;
}

std::optional<AppBarState> AppBarState::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kRecordSize) {
        return std::nullopt;
    }
    const std::uint8_t* in = bytes.data();
    AppBarState s;
    s.size = get(in);
    s.edge = get(in + 4);
    s.autoHide = get(in + 8);
    s.topmost = get(in + 12);
    s.pinned = get(in + 16);
    s.floatingRect = Rect{get(in + 20), get(in + 24), get(in + 28), get(in + 32)};
    return s;
}

void AppBarState::overlay(const AppBarState& other) {
    auto mine = encode();
    auto theirs = other.encode();
    auto count = static_cast<std::size_t>(std::clamp(other.size, 0, kRecordSize));
    std::memcpy(mine.data(), theirs.data(), count);
    *this = *decode(mine);
    size = kRecordSize;
}

} // namespace orvane::app
