#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

// The path of a document that a second instance hands to the first, as the
// payload of thread message 1029: UTF-16LE with its terminating NUL, so
// (characters + 1) * 2 bytes; the message's lParam is that length.
inline constexpr unsigned kOpenFromOtherInstanceMessage = 1029;
// The receiver reads at most this much: 1023 characters and the NUL.
inline constexpr std::size_t kMaxHandOverBytes = 2048;

std::vector<std::byte> encodeHandOver(std::u16string_view path);

// The path inside a received block: read within the given length, the
// block's size and kMaxHandOverBytes, up to the first NUL. Nothing when no
// NUL lies within that range.
std::optional<std::u16string> decodeHandOver(std::span<const std::byte> block,
                                             long long byteLength);

} // namespace orvane::app
