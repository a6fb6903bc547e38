#pragma once

// The shapes of the window-message world that the system's programs were
// written against: 32-bit window handles, 32-bit message numbers, and
// fixed-width message parameters.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane::platform::winmsg {

// A window handle travels through XML-RPC and Java ints, so it stays 32 bits.
using Hwnd = std::uint32_t;
using Uint = std::uint32_t;
// Wide enough to carry a pointer for messages a process posts to itself.
using WParam = std::uint64_t;
using LParam = std::int64_t;
using LResult = std::int64_t;

inline constexpr Uint WM_COPYDATA = 0x004A;
inline constexpr Uint WM_TIMER = 0x0113;
inline constexpr Uint WM_USER = 0x0400;
inline constexpr Uint kFirstRegisteredMessage = 0xC000;
inline constexpr Uint kLastRegisteredMessage = 0xFFFF;

// Largest datagram, header included, that a window accepts from another process.
inline constexpr std::size_t kMaxDatagramSize = 64 * 1024;

// A timeout a sender can afford to wait for a hung receiver.
inline constexpr int kDefaultSendTimeoutMs = 2000;

// One message as a window procedure or a thread sees it. `data` is only valid
// while the message is being handled; a receiver that keeps it copies it.
struct Message {
    Hwnd hwnd = 0; // 0 for a thread message
    Uint message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::uint32_t kind = 0;            // copy-data kind (WM_COPYDATA only)
    std::span<const std::byte> data{}; // copy-data bytes or a thread message's payload
    bool sent = false;                 // the sender waits for the result
};

// The outcome of a call: `error` is 0 or an errno value.
struct [[nodiscard]] Status {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

template <class T> struct [[nodiscard]] Result {
    int error = 0;
    T value{};
    explicit operator bool() const { return error == 0; }
};

} // namespace orvane::platform::winmsg
