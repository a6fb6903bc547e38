#pragma once

#include <cstdint>
#include <optional>
#include <orvane/platform/winmsg/Types.h>
#include <span>
#include <vector>

namespace orvane::platform::winmsg {

enum class DatagramType : std::uint16_t { post = 1, send = 2, reply = 3, thread = 4 };

// The fixed header in front of every datagram between processes. Both ends
// run on the same machine, but the layout is still written field by field,
// little-endian, so it does not depend on struct padding.
struct DatagramHeader {
    DatagramType type = DatagramType::post;
    std::uint32_t sequence = 0;
    Hwnd target = 0;
    Uint message = 0;
    std::uint32_t kind = 0;
    WParam wParam = 0;
    LParam lParam = 0;          // the result in a reply
    std::uint64_t nameHash = 0; // registered messages only
};

class Datagram {
public:
    static constexpr std::size_t kHeaderSize = 56;
    static constexpr std::size_t kMaxPayload = kMaxDatagramSize - kHeaderSize;

    // Empty when the payload does not fit (the caller reports EMSGSIZE).
    static std::optional<std::vector<std::byte>> encode(const DatagramHeader& header,
                                                        std::span<const std::byte> payload);
    // The header of a frame whose payload of payloadSize bytes follows it;
    // allocates nothing, for writers that may not (the preload shim's report).
    static void writeHeader(const DatagramHeader& header, std::size_t payloadSize,
                            std::span<std::byte, kHeaderSize> out);

    // Checks the frame: size, magic, version, type, payload length. Says
    // nothing about whether the message is welcome; see acceptsFromOutside().
    static std::optional<DatagramHeader> decode(std::span<const std::byte> bytes);

    static std::span<const std::byte> payloadOf(std::span<const std::byte> bytes) {
        return bytes.subspan(kHeaderSize);
    }

    // The message numbers another process may deliver: WM_USER and up to the
    // end of the registered range, and WM_COPYDATA as a sent message only.
    // Only copy-data and thread messages carry a payload.
    static bool acceptsFromOutside(const DatagramHeader& header, std::size_t payloadSize);
};

} // namespace orvane::platform::winmsg
