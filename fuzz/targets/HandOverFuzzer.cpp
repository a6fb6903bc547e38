// The block a second instance hands over by copy-data: its bytes and the
// length the message claims for them, which need not agree.
#include "orvane/app/HandOver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> whole(reinterpret_cast<const std::byte*>(data), size);
    orvane::app::decodeHandOver(whole, static_cast<long long>(size));
    // The first eight bytes as the claimed length, the rest as the block.
    if (size >= sizeof(long long)) {
        long long claimed = 0;
        std::memcpy(&claimed, data, sizeof(claimed));
        orvane::app::decodeHandOver(whole.subspan(sizeof(claimed)), claimed);
    }
    return 0;
}
