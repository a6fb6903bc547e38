// Message-layer datagrams as another process sends them: the header, the
// checks every message from outside passes, and the copy-data payload.
#include "Datagram.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvane::platform::winmsg::Datagram;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    const auto header = Datagram::decode(bytes);
    if (!header) {
        return 0;
    }
    const auto payload = Datagram::payloadOf(bytes);
    if (Datagram::acceptsFromOutside(*header, payload.size())) {
        // An accepted datagram must survive being sent on again unchanged.
        const auto again = Datagram::encode(*header, payload);
        if (!again) {
            __builtin_trap();
        }
    }
    return 0;
}
